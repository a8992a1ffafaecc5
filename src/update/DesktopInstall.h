#pragma once

#include <QString>
#include <QStringList>

// The running application folder put in place for one user, under a prefix
// (~/.local), file for file as the install rules and scripts/install.sh put it:
// the folder in lib/glimmerlay/Glimmerlay.app, bin/glimmerlay linking to its
// executable, the launcher, the icons, the file types and a manifest of it all
// in lib/glimmerlay/install-manifest.txt, the desktop's databases refreshed.
// It never writes over a file that an install of ours did not put there, and
// an earlier install of ours goes first, by its manifest.
class DesktopInstall {
public:
    // `executable` is the running executable inside its application folder.
    DesktopInstall(const QString &executable, const QString &prefix);

    static QString userPrefix();   // ~/.local

    // The prefix with the symbolic links of its existing part resolved.
    QString prefix() const { return m_prefix; }
    QString libFolder() const;             // <prefix>/lib/glimmerlay
    QString appFolder() const;             // <prefix>/lib/glimmerlay/Glimmerlay.app
    QString installedExecutable() const;   // appFolder()/Glimmerlay
    QString manifestPath() const;

    // The files an earlier install of ours put in place, by its manifest.
    QStringList ownFiles() const;
    // Whether appFolder() holds files of an earlier install of ours.
    bool holdsOwnInstall() const;
    // The files the install would put in place that are there and were not
    // put there by an install of ours; none at or under `setAside`, an item
    // that is moved away first.
    QStringList conflicts(const QString &setAside = QString()) const;

    // Puts everything in place; empty on success, else the reason. A failed
    // install takes back what it had put in place.
    QString install();

    static constexpr const char *kDesktopId = "com.brightfen.Glimmerlay";

private:
    struct Entry {
        QString target;
        QString source;       // a file to copy, or
        QByteArray bytes;     // the content to write, or
        QString link;         // the target of a symbolic link
        bool executable = false;
    };
    QList<Entry> entries(QString *error) const;
    QStringList targets() const;
    void removeOwnInstall() const;
    QStringList generatedPaths() const;
    void refreshDatabases(bool onlyExisting) const;
    QByteArray launcher() const;

    QString m_executable;
    QString m_prefix;
};
