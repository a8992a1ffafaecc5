#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// A dictionary of typed values in the order its entries were added; keys
// compare without regard to letter case.
class PrefsDictionary {
public:
    void set(const QString &key, const QVariant &value);
    bool has(const QString &key) const;
    QVariant value(const QString &key) const;
    int count() const { return int(m_entries.size()); }
    const QList<QPair<QString, QVariant>> &entries() const { return m_entries; }

private:
    QList<QPair<QString, QVariant>> m_entries;
    // Entry index by case-folded key, so a file of many keys loads in linear time.
    QHash<QString, qsizetype> m_index;
};

// The report window's small preferences file: big-endian, "TVBPF", the folder
// and file names it was saved under, then typed key and value items. Strings go
// as UTF-8; one longer than its 16-bit length field is cut at a character.
namespace ReportPrefs {

QByteArray encode(const PrefsDictionary &prefs, const QString &folderName, const QString &prefsName);
// Empty for a file of another folder or name, a foreign or damaged file.
PrefsDictionary decode(const QByteArray &bytes, const QString &folderName, const QString &prefsName);

// Preferences/<folderName>/<prefsName>.prefs
QString filePath(const QString &folderName, const QString &prefsName);
// Writes through a temporary file and a rename; false with a reason on failure.
bool SavePrefs(const PrefsDictionary &prefs, const QString &folderName, const QString &prefsName, QString *error = nullptr);
PrefsDictionary LoadPrefs(const QString &folderName, const QString &prefsName);
// The message the window shows when the file cannot be written.
QString SaveErrorMessage(const QString &prefsName);

} // namespace ReportPrefs
