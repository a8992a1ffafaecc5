#pragma once

#include "sets/StyledTextExtensions.h"

#include <QString>

// Reads the tagged markup in which older sets kept their text ("<b>bold</b>",
// "<ff:'Times'fs:'18'fc:'#0000FF'>", "<nl>", "<c>" ...) into a new styled text.
// Nothing writes this markup any more.
class LegacyStyledTextMarkup {
public:
    static StyledTextPtr convertStyledTextBFtoStyledText(const QString &markup);
};
