/*
 * Makes fontconfig, for one object's lifetime, use a configuration made of the system's own file
 * plus two aliases that point at the first family fontconfig lists. The constructor finds that
 * family, writes the configuration as XML, then parses and builds it before swapping it in. It
 * keeps a reference to the configuration that was current, and the destructor restores and
 * releases it. Any failure on the way leaves the system configuration current and ok() false.
 */
#include "FontAlias.h"

#include <fontconfig/fontconfig.h>

namespace {

// An empty pattern matches every font, so this asks for all families. It returns the first one in
// fontconfig's listing order, or empty when nothing is listed or the listing fails.
QString firstInstalledFamily()
{
    FcPattern *all = FcPatternCreate();
    FcObjectSet *family = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *fonts = FcFontList(nullptr, all, family);
    QString found;
    FcChar8 *name = nullptr;
    for (int i = 0; fonts && i < fonts->nfont && found.isEmpty(); ++i)
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
            found = QString::fromUtf8(reinterpret_cast<const char *>(name));
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(family);
    FcPatternDestroy(all);
    return found;
}

} // namespace

ScopedFontAlias::ScopedFontAlias(const QString &equivalent, const QString &fallback)
{
    // If fontconfig cannot start, nothing changes and m_ok stays false.
    if (!FcInit())
        return;
    m_target = firstInstalledFamily();
    FcChar8 *systemFile = FcConfigFilename(nullptr);
    if (m_target.isEmpty() || !systemFile)
        return;
    // %1 includes the system file, so its fonts and rules stay in force. The equivalent name binds
    // like the family itself ("same"), while the fallback name is only preferred.
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\"?><fontconfig><include ignore_missing=\"yes\">%1</include>"
        "<alias binding=\"same\"><family>%2</family><accept><family>%4</family></accept></alias>"
        "<alias><family>%3</family><prefer><family>%4</family></prefer></alias></fontconfig>")
                            .arg(QString::fromUtf8(reinterpret_cast<const char *>(systemFile)), equivalent, fallback, m_target);
    FcStrFree(systemFile);
    FcConfig *config = FcConfigCreate();
    const QByteArray bytes = xml.toUtf8();
    // Fonts are built before the swap, so a configuration that failed to build never becomes
    // current.
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(bytes.constData()), FcTrue)
        || !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return;
    }
    // Takes a reference to the current configuration so it stays alive until the destructor puts
    // it back.
    m_previous = FcConfigReference(nullptr);
    m_ok = FcConfigSetCurrent(config);
    FcConfigDestroy(config);   // the current configuration holds it now
}

ScopedFontAlias::~ScopedFontAlias()
{
    // Null when the constructor returned early, so there is nothing to restore.
    if (!m_previous)
        return;
    FcConfigSetCurrent(static_cast<FcConfig *>(m_previous));
    FcConfigDestroy(static_cast<FcConfig *>(m_previous));
}
