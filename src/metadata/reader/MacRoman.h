#pragma once

#include <QByteArray>
#include <QString>

// Mac Roman text, the encoding of JPEG comments as this program reads them. The
// mapping is one-to-one, so bytes survive a decode and encode unchanged.
namespace MacRoman {
QString decode(const QByteArray &bytes);
// Characters outside Mac Roman become '?'.
QByteArray encode(const QString &text);
} // namespace MacRoman
