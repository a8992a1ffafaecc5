#pragma once

#include <QString>

// Localisable constant texts: looked up by "Class.Constant", the English text as
// the default. The table may be empty.
QString Localized(const char *key, const QString &english);
