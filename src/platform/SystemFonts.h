#pragma once

#include <QString>

// What the font system (fontconfig) makes of a family name.
class SystemFonts {
public:
    // True when text asked for in the family is drawn in that family or in the
    // font system's own equivalent of it: a metric-compatible alias bound as
    // strongly as the name itself (Helvetica → Nimbus Sans, Arial → Liberation
    // Sans). A general fallback face (the default sans-serif) does not count.
    static bool hasFamily(const QString &family);
};
