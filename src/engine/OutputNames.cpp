#include "engine/OutputNames.h"

const OutputFormatInfo *outputFormat(int code)
{
    for (const OutputFormatInfo &f : kOutputFormats)
        if (f.code == code)
            return &f;
    return nullptr;
}

namespace OutputNames {

namespace {
QString fourDigits(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}
} // namespace

QString ExtensionText(int format, const QString &sourceName)
{
    const OutputFormatInfo *f = outputFormat(format);
    if (!f)
        return QStringLiteral(".");
    QString ext = QStringLiteral(".") + QString::fromLatin1(f->extension);
    if (!sourceName.isEmpty()) {
        const QChar last = sourceName.back();
        if (last >= u'A' && last <= u'Z')
            ext = ext.toUpper();
    }
    return ext;
}

QString BaseName(const QString &sourceName, const QString &prefix, const QString &suffix)
{
    const qsizetype dot = sourceName.lastIndexOf(u'.');
    const QString base = dot < 0 ? sourceName : sourceName.left(dot);
    return prefix.trimmed() + base + suffix.trimmed();
}

QString SequentialName(const QString &base, int n, const QString &extension)
{
    return base + fourDigits(n) + extension;
}

QString NumberedName(const QString &pattern, int n)
{
    static const QString kHashes = QStringLiteral("####");
    const qsizetype at = pattern.indexOf(kHashes);
    if (at < 0)
        return pattern + QString::number(n);
    QString name = pattern;
    name.replace(at, kHashes.size(), fourDigits(n));
    return name;
}

QString WithLetter(const QString &fileName, QChar letter)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0)
        return fileName + letter;
    return fileName.left(dot) + letter + fileName.mid(dot);
}

} // namespace OutputNames
