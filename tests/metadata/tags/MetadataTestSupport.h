#pragma once

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <ostream>

// Readable failure messages for Qt texts and bytes.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << "bytes " << b.toHex(' ').toStdString();
}

// Bytes written out as numbers: bytes({0, 10, 255}).
inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}
