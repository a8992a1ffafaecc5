#pragma once

#include <QLoggingCategory>

// The diagnostic log of the icon and media classes: lines for the console, never shown.
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
