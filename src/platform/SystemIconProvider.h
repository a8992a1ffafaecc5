#pragma once

#include <QIcon>
#include <QString>

// Where the system's icons come from: by creator and type code, by MIME type, by
// file-name extension, and the icon the file manager shows for an item. The
// default answers from the desktop's icon theme and the MIME database; the widget
// layer installs one that adds the file manager's and the style's own icons.
// Tests install a fake. A null icon means there is none.
class SystemIconProvider {
public:
    virtual ~SystemIconProvider() = default;
    virtual QIcon codeIcon(const QString &creator, const QString &type);
    virtual QIcon mimeTypeIcon(const QString &mimeType);
    virtual QIcon extensionIcon(const QString &extension);
    virtual QIcon fileIcon(const QString &path);

    // The theme icon names that stand for a four-character icon type code.
    static QStringList themeNamesForType(const QString &type);
    // The application's own icon: the window icon when one is set, else the theme's.
    static QIcon applicationIcon();
};

class SystemIcons {
public:
    static SystemIconProvider *provider();                               // never none
    static SystemIconProvider *setProvider(SystemIconProvider *provider); // returns the previous; not owned
};

class ScopedSystemIconProvider {
public:
    explicit ScopedSystemIconProvider(SystemIconProvider *p) : m_previous(SystemIcons::setProvider(p)) {}
    ~ScopedSystemIconProvider() { SystemIcons::setProvider(m_previous); }
    ScopedSystemIconProvider(const ScopedSystemIconProvider &) = delete;
    ScopedSystemIconProvider &operator=(const ScopedSystemIconProvider &) = delete;

private:
    SystemIconProvider *m_previous;
};
