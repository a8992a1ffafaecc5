#include "core/PartsOfQRX.h"

#include <QRandomGenerator>

namespace {
constexpr int kBase64LineLength = 76;
}

QString PartsOfQRX::FolderitemSave(const FolderItem &item)
{
    if (item.isNull())
        return QString();
    const QString base64 = QString::fromLatin1(item.saveInfo().toBase64());
    QString wrapped;
    for (qsizetype i = 0; i < base64.size(); i += kBase64LineLength) {
        if (i > 0)
            wrapped += QLatin1Char('\n');
        wrapped += base64.mid(i, kBase64LineLength);
    }
    return wrapped;
}

FolderItem PartsOfQRX::FolderitemLoad(const QString &text)
{
    if (text.isEmpty())
        return FolderItem();
    QByteArray base64 = text.toLatin1();
    base64.replace('\r', QByteArray()).replace('\n', QByteArray());
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return FolderItem();
    return FolderItem::fromSaveInfo(*decoded);
}

QString PartsOfQRX::BFModGenerateUniqueFileID()
{
    QString id;
    for (int piece = 1; piece <= 16; ++piece) {
        const double r = QRandomGenerator::global()->generateDouble();
        const int value = int(65.0 + 24.0 * r); // the fraction is dropped: pairs 41 to 58
        id += QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        if (piece == 4 || piece == 6 || piece == 8 || piece == 12)
            id += QLatin1Char('-');
    }
    return id;
}
