#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>

// Small JPEG files built byte by byte: the header segments matter here, the
// "image" after them is a fixed tail that must come through unchanged.
namespace fixture {

inline QByteArray segment(uint8_t marker, const QByteArray &payload)
{
    QByteArray s;
    s.append(char(0xFF)).append(char(marker));
    const int length = int(payload.size()) + 2;
    s.append(char(length >> 8)).append(char(length & 0xFF));
    return s + payload;
}

inline QByteArray jfifAPP0()
{
    return segment(0xE0, QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
}

// A quantisation table, a start of scan and some "compressed" bytes that look
// like markers, so a walk past the start of scan would go wrong.
inline QByteArray imageTail()
{
    QByteArray tail = segment(0xDB, QByteArray(65, '\x01'));
    tail += segment(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6));
    tail += QByteArray("\x12\xFF\x00\xFF\xED\x00\x10\x34\xFF\xD9", 10);
    return tail;
}

inline QByteArray jpeg(std::initializer_list<QByteArray> segments, const QByteArray &tail = imageTail())
{
    QByteArray file("\xFF\xD8", 2);
    for (const QByteArray &s : segments)
        file += s;
    return file + tail;
}

inline QByteArray resource(uint16_t id, const QByteArray &data)
{
    QByteArray r("8BIM");
    r.append(char(id >> 8)).append(char(id & 0xFF)).append('\0').append('\0');
    const quint32 n = quint32(data.size());
    r.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    r += data;
    if (n % 2)
        r.append('\0');
    return r;
}

inline QByteArray photoshopAPP13(const QByteArray &resources)
{
    return segment(0xED, QByteArray("Photoshop 3.0\0", 14) + resources);
}

inline QByteArray dataset(uint8_t record, uint8_t number, const QByteArray &data)
{
    QByteArray d;
    d.append(char(0x1C)).append(char(record)).append(char(number));
    d.append(char(data.size() >> 8)).append(char(data.size() & 0xFF));
    return d + data;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return !path.isEmpty() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

} // namespace fixture
