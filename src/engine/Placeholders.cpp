#include "engine/Placeholders.h"

#include "metadata/tags/TiffDataCoreClass.h"

namespace Placeholders {

namespace {

const QString kLtEscaped = QStringLiteral("&lt;");
const QString kGtEscaped = QStringLiteral("&gt;");

bool startsAt(const QString &text, qsizetype pos, QStringView token)
{
    return QStringView(text).mid(pos).startsWith(token, Qt::CaseInsensitive);
}

QString stripLeadingZeros(const QString &code)
{
    qsizetype i = 0;
    while (i < code.size() && code.at(i) == u'0')
        ++i;
    return code.mid(i);
}

// A "<PREFIX" + n characters + ">" token at pos: its key, or a null text.
QString tokenKey(const QString &text, qsizetype pos, QStringView prefix, qsizetype keyLength)
{
    if (!startsAt(text, pos, prefix))
        return QString();
    const qsizetype keyAt = pos + prefix.size();
    if (keyAt + keyLength >= text.size() || text.at(keyAt + keyLength) != u'>')
        return QString();
    QString key = text.mid(keyAt, keyLength);
    if (key.contains(u'>') || key.contains(u'<'))
        return QString();
    return key;
}

} // namespace

bool IsImageSpecific(const QString &plainText)
{
    return plainText.contains(u'<') || plainText.contains(kLtEscaped, Qt::CaseInsensitive);
}

QString FirstValueText(const TiffDataCoreClass &store, const QString &key)
{
    const TagValue v = store.Lookup(key, TagValue(QString()), 1);
    if (v.isRational())
        return v.rational()->StringValue();
    return v.toText();
}

QString Resolve(const QString &input, const PlaceholderSource &source)
{
    // The escaped brackets belong to the set's own text, so they are decoded
    // before the scan; values inserted by the scan are never decoded.
    QString text = input;
    if (text.contains(kLtEscaped, Qt::CaseInsensitive) || text.contains(kGtEscaped, Qt::CaseInsensitive)) {
        text.replace(kLtEscaped, QStringLiteral("<"), Qt::CaseInsensitive);
        text.replace(kGtEscaped, QStringLiteral(">"), Qt::CaseInsensitive);
    }

    static const QString kFileName = QStringLiteral("<filename>");
    static const QString kFileNameNoExt = QStringLiteral("<filenameNoExtension>");
    static const QString kYear = QStringLiteral("<EXIFYEARONLY>");
    static const QString kCreation = QStringLiteral("<creationdate>");

    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype lt = text.indexOf(u'<', i);
        if (lt < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, lt - i);
        i = lt;

        if (startsAt(text, i, kFileName)) {
            out += source.fileName;
            i += kFileName.size();
        } else if (startsAt(text, i, kFileNameNoExt)) {
            const qsizetype dot = source.fileName.indexOf(u'.');
            out += dot < 0 ? source.fileName : source.fileName.left(dot);
            i += kFileNameNoExt.size();
        } else if (startsAt(text, i, kYear)) {
            out += QStringLiteral("%1").arg(source.imageDate.date().year(), 4, 10, QLatin1Char('0'));
            i += kYear.size();
        } else if (startsAt(text, i, kCreation)) {
            out += source.imageDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            i += kCreation.size();
        } else if (const QString key = tokenKey(text, i, u"<EXIF", 4); !key.isNull() && source.exif) {
            // A tag stored without a value counts as absent.
            const TiffDataCoreClass *store = source.exif->ValueCount(key) > 0 ? source.exif
                                           : (source.tiff && source.tiff->ValueCount(key) > 0) ? source.tiff
                                                                                               : nullptr;
            if (store) {
                out += FirstValueText(*store, key);
                i += 5 + 4 + 1; // "<EXIF", the key, ">"
            } else {
                out += u'<';
                ++i;
            }
        } else if (const QString code = tokenKey(text, i, u"<IPTC", 3);
                   !code.isNull() && source.iptc && source.iptc->ValueCount(stripLeadingZeros(code)) > 0) {
            out += FirstValueText(*source.iptc, stripLeadingZeros(code));
            i += 5 + 3 + 1; // "<IPTC", the code, ">"
        } else {
            out += u'<';
            ++i;
        }
    }
    return out;
}

} // namespace Placeholders
