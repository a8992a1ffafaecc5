#include "engine/SetBundleArchive.h"

#include "core/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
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

la_ssize_t writeToDevice(archive *a, void *client, const void *buffer, size_t length)
{
    const qint64 written = static_cast<QIODevice *>(client)->write(static_cast<const char *>(buffer), qint64(length));
    if (written != qint64(length)) {
        archive_set_error(a, EIO, "%s", static_cast<QIODevice *>(client)->errorString().toUtf8().constData());
        return -1;
    }
    return la_ssize_t(length);
}

// The bundle file as libarchive reads it, counting the bytes handed over so
// that what an entry expands to can be set against what it came from.
struct Source {
    QFile file;
    QByteArray buffer = QByteArray(16 * 1024, '\0');
    qint64 delivered = 0;
};

la_ssize_t readSource(archive *a, void *client, const void **out)
{
    auto *s = static_cast<Source *>(client);
    const qint64 n = s->file.read(s->buffer.data(), s->buffer.size());
    if (n < 0) {
        archive_set_error(a, EIO, "%s", s->file.errorString().toUtf8().constData());
        return -1;
    }
    s->delivered += n;
    *out = s->buffer.constData();
    return la_ssize_t(n);
}

la_int64_t seekSource(archive *, void *client, la_int64_t offset, int whence)
{
    auto *s = static_cast<Source *>(client);
    const qint64 base = whence == SEEK_CUR ? s->file.pos() : whence == SEEK_END ? s->file.size() : 0;
    const qint64 target = base + offset;
    if (target < 0 || !s->file.seek(target))
        return ARCHIVE_FATAL;
    return target;
}

la_int64_t skipSource(archive *, void *client, la_int64_t request)
{
    auto *s = static_cast<Source *>(client);
    const qint64 target = qMin(s->file.size(), s->file.pos() + qMax<qint64>(0, request));
    const qint64 skipped = target - s->file.pos();
    return s->file.seek(target) ? skipped : 0;
}

// Later entries of a name replace earlier ones where they stand.
void putEntry(QList<SetBundleArchive::Entry> &entries, SetBundleArchive::Entry entry)
{
    for (SetBundleArchive::Entry &e : entries) {
        if (e.name == entry.name) {
            e = std::move(entry);
            return;
        }
    }
    entries.append(std::move(entry));
}

QString tooLarge(const QString &name, qint64 limit)
{
    return QStringLiteral("the entry \"%1\" is larger than %2 bytes").arg(name).arg(limit);
}

QString totalTooLarge(qint64 limit)
{
    return QStringLiteral("its contents are larger than %1 bytes").arg(limit);
}

// Walks the entries of a bundle, one header at a time.
class Reader {
public:
    Reader(const QString &path, const SetBundleLimits &limits) : m_limits(limits)
    {
        m_source.file.setFileName(path);
    }

    bool open()
    {
        if (!QFileInfo(m_source.file.fileName()).isFile())
            return fail(QStringLiteral("the file does not exist"));
        if (!m_source.file.open(QIODevice::ReadOnly))
            return fail(m_source.file.errorString());
        // The seekable reader goes by the central directory, so a bundle cut
        // short is refused whole instead of yielding the entries before the cut.
        archive_read_support_format_zip_seekable(m_a.get());
        archive_read_set_callback_data(m_a.get(), &m_source);
        archive_read_set_read_callback(m_a.get(), readSource);
        archive_read_set_seek_callback(m_a.get(), seekSource);
        archive_read_set_skip_callback(m_a.get(), skipSource);
        if (archive_read_open1(m_a.get()) != ARCHIVE_OK)
            return fail(archiveError(m_a.get()));
        return true;
    }

    // The next regular entry's stored name; false at the end or on a failure (error() tells).
    bool next(QString &stored)
    {
        for (;;) {
            m_entryStart = m_source.delivered;
            archive_entry *header = nullptr;
            const int r = archive_read_next_header(m_a.get(), &header);
            if (r == ARCHIVE_EOF)
                return false;
            if (r < ARCHIVE_WARN)
                return fail(archiveError(m_a.get()));
            if (++m_count > m_limits.maxEntries)
                return fail(QStringLiteral("it holds more than %1 entries").arg(m_limits.maxEntries));
            ++m_index;
            if (archive_entry_filetype(header) != AE_IFREG) {
                archive_read_data_skip(m_a.get());
                continue;
            }
            const char *utf8 = archive_entry_pathname_utf8(header);
            stored = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(header));
            return true;
        }
    }

    int index() const { return m_index; }

    // Hands the current entry's data to `sink` piece by piece. The size in the
    // header may be missing or wrong: what arrives is counted.
    bool readData(const QString &stored, const std::function<bool(const char *, qint64)> &sink)
    {
        char buffer[64 * 1024];
        qint64 produced = 0;
        for (;;) {
            const la_ssize_t n = archive_read_data(m_a.get(), buffer, sizeof buffer);
            if (n == 0)
                return true;
            if (n < 0)
                return fail(archiveError(m_a.get()));
            produced += n;
            if (produced > m_limits.maxEntrySize)
                return fail(tooLarge(stored, m_limits.maxEntrySize));
            m_total += n;
            if (m_total > m_limits.maxTotalSize)
                return fail(totalTooLarge(m_limits.maxTotalSize));
            const qint64 consumed = qMax<qint64>(1, m_source.delivered - m_entryStart);
            if (produced > m_limits.ratioFloor && produced / consumed > m_limits.maxRatio)
                return fail(QStringLiteral("the entry \"%1\" expands more than %2 times: it is no picture or set")
                                .arg(stored)
                                .arg(m_limits.maxRatio));
            if (!sink(buffer, n))
                return false;
        }
    }

    bool fail(const QString &why)
    {
        m_error = why;
        return false;
    }
    const QString &error() const { return m_error; }

private:
    SetBundleLimits m_limits;
    Source m_source;
    ArchivePtr m_a{archive_read_new()};
    qint64 m_entryStart = 0;
    qint64 m_total = 0;
    int m_count = 0;
    int m_index = -1;
    QString m_error;
};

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

bool SetBundleArchive::write(const QString &path, const QList<Entry> &entries, QString *error, const Limits &limits)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QList<Entry> flat;
    for (const Entry &e : entries) {
        Entry copy = e;
        copy.name = flatName(e.name);
        if (copy.name.isEmpty())
            copy.name = QStringLiteral("_");
        putEntry(flat, std::move(copy));
    }

    // What the reader would refuse is refused before a byte is written.
    if (flat.size() > limits.maxEntries)
        return fail(QStringLiteral("it would hold more than %1 entries").arg(limits.maxEntries));
    qint64 total = 0;
    for (const Entry &e : flat) {
        const qint64 size = e.file.isEmpty() ? e.data.size() : QFileInfo(e.file).size();
        if (size > limits.maxEntrySize)
            return fail(tooLarge(e.name, limits.maxEntrySize));
        total += size;
        if (total > limits.maxTotalSize)
            return fail(totalTooLarge(limits.maxTotalSize));
    }

    QString why;
    const bool written = SafeFile::write(
        path,
        [&](QIODevice &out) {
            ArchivePtr a(archive_write_new());
            // No padding to a block size: the file ends where the zip ends.
            archive_write_set_bytes_in_last_block(a.get(), 1);
            if (archive_write_set_format_zip(a.get()) != ARCHIVE_OK
                || archive_write_zip_set_compression_store(a.get()) != ARCHIVE_OK
                || archive_write_open(a.get(), &out, nullptr, writeToDevice, nullptr) != ARCHIVE_OK) {
                why = archiveError(a.get());
                return false;
            }
            qint64 sum = 0;
            for (const Entry &e : flat) {
                // One picture in memory at a time; a file that grew since the
                // check is held to the same limits.
                QByteArray fromFile;
                if (!e.file.isEmpty()) {
                    QFile in(e.file);
                    if (!in.open(QIODevice::ReadOnly)) {
                        why = QStringLiteral("the file \"%1\" cannot be read: %2").arg(e.file, in.errorString());
                        return false;
                    }
                    fromFile = in.read(limits.maxEntrySize + 1);
                }
                const QByteArray &data = e.file.isEmpty() ? e.data : fromFile;
                sum += data.size();
                if (data.size() > limits.maxEntrySize || sum > limits.maxTotalSize) {
                    why = data.size() > limits.maxEntrySize ? tooLarge(e.name, limits.maxEntrySize)
                                                            : totalTooLarge(limits.maxTotalSize);
                    return false;
                }
                std::unique_ptr<archive_entry, void (*)(archive_entry *)> entry(archive_entry_new(), archive_entry_free);
                archive_entry_set_pathname_utf8(entry.get(), e.name.toUtf8().constData());
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_perm(entry.get(), 0644);
                archive_entry_set_size(entry.get(), data.size());
                if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK
                    || (!data.isEmpty()
                        && archive_write_data(a.get(), data.constData(), size_t(data.size())) != data.size())) {
                    why = archiveError(a.get());
                    return false;
                }
            }
            if (archive_write_close(a.get()) != ARCHIVE_OK) {
                why = archiveError(a.get());
                return false;
            }
            return true;
        },
        error);
    if (!written && !why.isEmpty() && error)
        *error = why;
    return written;
}

std::optional<QList<SetBundleArchive::Entry>> SetBundleArchive::read(const QString &path, QString *error,
                                                                      const Limits &limits,
                                                                      const std::function<bool(const QString &)> &keep)
{
    Reader reader(path, limits);
    const auto fail = [&]() -> std::optional<QList<Entry>> {
        if (error)
            *error = reader.error();
        return std::nullopt;
    };
    if (!reader.open())
        return fail();
    QList<Entry> entries;
    QString stored;
    while (reader.next(stored)) {
        const QString name = flatName(stored);
        const bool hold = !name.isEmpty() && (!keep || keep(name));
        QByteArray data;
        // Every entry is read through, so that a bundle passing a limit is refused whole.
        if (!reader.readData(stored, [&](const char *bytes, qint64 n) {
                if (hold)
                    data.append(bytes, qsizetype(n));
                return true;
            }))
            return fail();
        if (!name.isEmpty())
            putEntry(entries, Entry{name, std::move(data), QString(), reader.index()});
    }
    if (!reader.error().isEmpty())
        return fail();
    return entries;
}

bool SetBundleArchive::extract(const QString &path, const std::function<QIODevice *(int index)> &target,
                               QString *error, const Limits &limits)
{
    Reader reader(path, limits);
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!reader.open())
        return fail(reader.error());
    QString stored;
    while (reader.next(stored)) {
        QIODevice *to = target(reader.index());
        if (!to)
            continue;
        QString writeError;
        if (!reader.readData(stored, [&](const char *bytes, qint64 n) {
                if (to->write(bytes, n) == n)
                    return true;
                writeError = to->errorString();
                return false;
            }))
            return fail(writeError.isEmpty() ? reader.error() : writeError);
    }
    return reader.error().isEmpty() || fail(reader.error());
}

bool SetBundleArchive::sameBytes(const QString &file, QIODevice &content)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || f.size() != content.size() || !f.open(QIODevice::ReadOnly) || !content.seek(0))
        return false;
    for (;;) {
        const QByteArray mine = f.read(64 * 1024);
        const QByteArray theirs = content.read(64 * 1024);
        if (mine != theirs)
            return false;
        if (mine.isEmpty())
            return true;
    }
}
