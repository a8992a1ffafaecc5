#pragma once

#include <QString>

// For the test's lifetime the font system's configuration is the system's own
// plus two made-up family names for an installed family: one declared as its
// metric-compatible equivalent (bound like the name itself), one only preferred
// as a fallback (weakly bound).
class ScopedFontAlias {
public:
    ScopedFontAlias(const QString &equivalent, const QString &fallback);
    ~ScopedFontAlias();
    bool ok() const { return m_ok; }
    // The installed family both names resolve to.
    QString target() const { return m_target; }

private:
    void *m_previous = nullptr;
    QString m_target;
    bool m_ok = false;
};
