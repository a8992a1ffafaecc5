#include "engine/SetBundleArchive.h"

#include "core/SafeFile.h"

#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

struct ArchiveDeleter {
    void operator()(archive *a) const { archive_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveDeleter>;

QString archiveError(archive *a)
{
    const char *text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown archive error");
}

la_ssize_t appendToBuffer(archive *, void *client, const void *buffer, size_t length)
{
    static_cast<QByteArray *>(client)->append(static_cast<const char *>(buffer), qsizetype(length));
    return la_ssize_t(length);
}

// Later entries of a name replace earlier ones where they stand.
void putEntry(QList<SetBundleArchive::Entry> &entries, SetBundleArchive::Entry entry)
{
    for (SetBundleArchive::Entry &e : entries) {
        if (e.name == entry.name) {
            e.data = std::move(entry.data);
            return;
        }
    }
    entries.append(std::move(entry));
}

} // namespace

QString SetBundleArchive::flatName(const QString &storedName)
{
    QString name = storedName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    QString clean;
    for (const QChar c : name)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            clean += c;
    if (clean == QLatin1String(".") || clean == QLatin1String(".."))
        return QString();
    return clean;
}

bool SetBundleArchive::write(const QString &path, const QList<Entry> &entries, QString *error)
{
    QList<Entry> flat;
    for (const Entry &e : entries) {
        QString name = flatName(e.name);
        if (name.isEmpty())
            name = QStringLiteral("_");
        putEntry(flat, Entry{name, e.data});
    }

    QByteArray bytes;
    ArchivePtr a(archive_write_new());
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // No padding to a block size: the file ends where the zip ends.
    archive_write_set_bytes_in_last_block(a.get(), 1);
    if (archive_write_set_format_zip(a.get()) != ARCHIVE_OK
        || archive_write_open(a.get(), &bytes, nullptr, appendToBuffer, nullptr) != ARCHIVE_OK)
        return fail(archiveError(a.get()));
    for (const Entry &e : flat) {
        std::unique_ptr<archive_entry, void (*)(archive_entry *)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), e.name.toUtf8().constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), e.data.size());
        if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK)
            return fail(archiveError(a.get()));
        if (!e.data.isEmpty() && archive_write_data(a.get(), e.data.constData(), size_t(e.data.size())) != e.data.size())
            return fail(archiveError(a.get()));
    }
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        return fail(archiveError(a.get()));
    return SafeFile::writeBytes(path, bytes, error);
}

std::optional<QList<SetBundleArchive::Entry>> SetBundleArchive::read(const QString &path, QString *error,
                                                                      const Limits &limits)
{
    const auto fail = [&](const QString &why) -> std::optional<QList<Entry>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("the file does not exist"));

    ArchivePtr a(archive_read_new());
    // The seekable reader goes by the central directory, so a bundle cut short
    // is refused whole instead of yielding the entries before the cut.
    archive_read_support_format_zip_seekable(a.get());
    if (archive_read_open_filename(a.get(), QFileInfo(path).absoluteFilePath().toLocal8Bit().constData(), 64 * 1024)
        != ARCHIVE_OK)
        return fail(archiveError(a.get()));

    QList<Entry> entries;
    qint64 total = 0;
    int count = 0;
    archive_entry *header = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &header);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN)
            return fail(archiveError(a.get()));
        if (++count > limits.maxEntries)
            return fail(QStringLiteral("it holds more than %1 entries").arg(limits.maxEntries));
        if (archive_entry_filetype(header) != AE_IFREG) {
            archive_read_data_skip(a.get());
            continue;
        }
        const char *utf8 = archive_entry_pathname_utf8(header);
        const QString stored = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(header));

        // The size in the header may be missing or wrong: count what arrives.
        QByteArray data;
        char buffer[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
            if (n == 0)
                break;
            if (n < 0)
                return fail(archiveError(a.get()));
            if (data.size() + n > limits.maxEntrySize)
                return fail(QStringLiteral("the entry \"%1\" is larger than %2 bytes").arg(stored).arg(limits.maxEntrySize));
            total += n;
            if (total > limits.maxTotalSize)
                return fail(QStringLiteral("its contents are larger than %1 bytes").arg(limits.maxTotalSize));
            data.append(buffer, n);
        }
        const QString name = flatName(stored);
        if (!name.isEmpty())
            putEntry(entries, Entry{name, std::move(data)});
    }
    return entries;
}
