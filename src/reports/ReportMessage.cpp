#include "reports/ReportMessage.h"

#include <QRandomGenerator>
#include <QUrl>

#include <cmath>
#include <cstring>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct ContentType {
    const char *extension;
    const char *type;
};

// Tested in this order; extensions compare without regard to case.
constexpr ContentType kContentTypes[] = {
    {"pict", "image/x-pict"},        {"png", "image/x-png"},          {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},          {"tif", "image/tiff"},           {"tiff", "image/tiff"},
    {"gif", "image/gif"},            {"bmp", "image/x-ms-bmp"},       {"txt", "text/plain"},
    {"rtf", "text/rtf"},             {"htm", "text/html"},            {"html", "text/html"},
    {"xml", "text/xml"},             {"css", "text/css"},             {"au", "audio/basic"},
    {"snd", "audio/basic"},          {"aif", "audio/x-aiff"},         {"aiff", "audio/x-aiff"},
    {"aifc", "audio/x-aiff"},        {"wav", "audio/x-wav"},          {"mpa", "audio/x-mpeg"},
    {"abs", "audio/x-mpeg"},         {"mpega", "audio/x-mpeg"},       {"mp2a", "audio/x-mpeg-2"},
    {"mpa2", "audio/x-mpeg-2"},      {"mid", "x-music/x-midi"},       {"mp3", "audio/mpeg"},
    {"m4a", "audio/mpeg"},           {"mpeg", "video/mpeg"},          {"mpg", "video/mpeg"},
    {"mpe", "video/mpeg"},           {"mpv2", "video/mpeg-2"},        {"mp2v", "video/mpeg-2"},
    {"mp2", "video/mpeg-2"},         {"mp4", "video/mpeg-4"},         {"mov", "video/quicktime"},
    {"avi", "video/x-msvideo"},      {"wmv", "video/x-smvideo"},      {"zip", "application/zip"},
    {"PDF", "application/pdf"},      {"doc", "application/msword"},   {"xls", "application/ms-excel"},
    {"ppt", "application/ms-powerpoint"}, {"sit", "application/x-stufit"}, {"sitx", "application/x-stufit"},
    {"sea", "application/x-stufit"}, {"hqx", "application/mac-binhex40"}, {"tar", "application/x-tar"},
    {"gtar", "application/x-gtar"},
};

struct SizeRow {
    double threshold;
    int decimals;
    const char *unit;
};
constexpr SizeRow kSizeRows[] = {
    {1.0, 0, " bytes"},
    {1024.0, 0, " KB"},
    {1048576.0, 1, " MB"},
    {1073741824.0, 1, " GB"},
    {1099511627776.0, 1, " TB"},
};

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// A header value with no character that could end the line.
QString oneLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!isControl(c))
            out += c;
    return out;
}

bool plainAscii(const QString &text, const char *specials)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E || std::strchr(specials, char(c.unicode())))
            return false;
    }
    return true;
}

// A display name that is not plain ASCII travels as one encoded word.
QString encodedName(const QString &name)
{
    if (plainAscii(name, "\"<>"))
        return name;
    return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(name.toUtf8().toBase64()) + QStringLiteral("?=");
}

// A file-name parameter: quoted as it stands when that is safe, else in its
// UTF-8 percent-encoded form.
QString fileParameter(const char *parameter, const QString &fileName)
{
    const QString name = QLatin1String(parameter);
    if (plainAscii(fileName, "\"\\"))
        return name + QStringLiteral("=\"") + fileName + QLatin1Char('"');
    return name + QStringLiteral("*=UTF-8''") + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

QString grouped(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    QString digits = QString::number(std::floor(rounded), 'f', 0);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    if (decimals > 0) {
        const double fraction = std::round((rounded - std::floor(rounded)) * scale);
        digits += QLatin1Char('.') + QString::number(qint64(fraction)).rightJustified(decimals, QLatin1Char('0'));
    }
    return digits;
}

} // namespace

QString ReportMessage::FromLine(const QString &typedName, const QString &typedAddress)
{
    QString name = typedName, address = typedAddress;
    if (!address.contains(QLatin1Char('@')) && name.contains(QLatin1Char('@')))
        std::swap(name, address);
    if (!name.isEmpty() && !address.isEmpty())
        return QStringLiteral("From: ") + encodedName(oneLine(name)) + QStringLiteral(" <") + oneLine(address) + QLatin1Char('>');
    if (!address.isEmpty())
        return QStringLiteral("From: <") + oneLine(address) + QLatin1Char('>');
    if (!name.isEmpty())
        return QStringLiteral("From: ") + encodedName(oneLine(name)) + QStringLiteral(" <undisclosed>");
    return QStringLiteral("From: Anonymous <undisclosed>");
}

QString ReportMessage::HeaderBlock(const ReportFields &f, const QString &boundary)
{
    const QString version = QString::number(f.major) + QLatin1Char('.') + QString::number(f.minor);
    QString block;
    block += FromLine(f.name, f.address) + kCrLf;
    block += QStringLiteral("MIME-version: 1.0 (Error Reporter v") + QString::number(2.003, 'f', 3) + QLatin1Char(')') + kCrLf;
    block += QStringLiteral("X-Mailer: ") + oneLine(f.AppName) + QStringLiteral(" (") + version + QLatin1Char(')') + kCrLf;
    block += QStringLiteral("applicationID: ") + oneLine(f.applicationID) + kCrLf;
    block += QStringLiteral("GeneratorID: ") + oneLine(f.GeneratorID) + kCrLf;
    block += QStringLiteral("MIERTERRORHASH: ") + oneLine(f.MIERTERRORHASH) + kCrLf;
    block += QStringLiteral("MIERTSYSTEMINFO: ") + oneLine(f.systemInfo) + kCrLf;
    block += QStringLiteral("MIERTTYPE: ") + (f.feedback ? QStringLiteral("feedback") : QStringLiteral("errorReport")) + kCrLf;
    block += QStringLiteral("applicationVer: ") + version + QLatin1Char('.') + QString::number(f.bug) + QLatin1Char('.')
             + QString::number(f.nonRelease) + kCrLf;
    if (!boundary.isEmpty())
        block += QStringLiteral("Content-Type: multipart/mixed; boundary=") + boundary + kCrLf;
    return block;
}

QString ReportMessage::BodyText(const ReportFields &f)
{
    return f.problemText + f.userInformation + QStringLiteral(" :: User added the following :: ") + kCrLf + f.description;
}

QString ReportMessage::Boundary(const QString &enclosedText)
{
    // A boundary line inside the text would end its part early.
    for (;;) {
        const QString boundary = QStringLiteral("TOBIN-VESSLER-ERROR-REPORTER-2-")
                                 + QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(111111111, 1000000000), 9, 10, QLatin1Char('0'));
        if (!enclosedText.contains(boundary))
            return boundary;
    }
}

QByteArray ReportMessage::MultipartBody(const QString &bodyText, const QString &boundary, const ReportAttachment &a)
{
    QString head;
    head += kCrLf;
    head += QStringLiteral("--") + boundary + kCrLf;
    head += QStringLiteral("Content-Transfer-Encoding: 8bit") + kCrLf;
    head += QStringLiteral("Content-Type: text/plain; charset=UTF-8") + kCrLf;
    head += kCrLf;
    head += bodyText + kCrLf;
    head += kCrLf;
    head += QStringLiteral("--") + boundary + kCrLf;
    head += QStringLiteral("Content-Transfer-Encoding: base64") + kCrLf;
    head += QStringLiteral("Content-Type: ") + a.contentType + QLatin1Char(';') + kCrLf;
    head += QLatin1Char('\t') + fileParameter("name", a.fileName) + kCrLf;
    head += QStringLiteral("Content-Disposition: inline;") + kCrLf;
    head += QLatin1Char('\t') + fileParameter("filename", a.fileName) + kCrLf;
    head += kCrLf;

    QByteArray out = head.toUtf8();
    const QByteArray base64 = a.bytes.toBase64();
    for (qsizetype at = 0; at < base64.size(); at += 76) {
        if (at > 0)
            out += "\r\n";
        out += base64.mid(at, 76);
    }
    out += "\r\n";
    out += "\r\n";
    out += "--" + boundary.toLatin1() + "--\r\n";
    out += "\r\n";
    return out;
}

QString ReportMessage::Subject(const QString &appName, bool feedback, const QString &uniqueID)
{
    return appName + (feedback ? QStringLiteral(" Feedback") : QStringLiteral(" Error Report")) + QStringLiteral(" [id:")
           + uniqueID + QLatin1Char(']');
}

QByteArray ReportMessage::FormData(const QString &subject, const QByteArray &message, const QString &headers,
                                   const QString &applicationID)
{
    const std::pair<const char *, QByteArray> fields[] = {
        {"subject", subject.toUtf8()},
        {"message", message},
        {"headers", headers.toUtf8()},
        {"ApplicationID", applicationID.toUtf8()},
    };
    QByteArray out;
    for (const auto &[name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += name;
        out += '=';
        out += QUrl::toPercentEncoding(QString::fromUtf8(value));
    }
    return out;
}

QString ReportMessage::UniqueID()
{
    QString id;
    for (int round = 1; round <= 16; ++round) {
        const int code = int(65 + 24 * QRandomGenerator::global()->generateDouble());
        id += QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
        if (round == 4 || round == 6 || round == 8 || round == 12)
            id += QLatin1Char('-');
    }
    return id;
}

QString ReportMessage::escapeCharacter(QString text)
{
    return text.replace(QLatin1Char(' '), QStringLiteral("%20"))
        .replace(QLatin1Char('/'), QStringLiteral("%2F"))
        .replace(QLatin1Char('"'), QStringLiteral("%22"));
}

QString ReportMessage::internetFileType(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("application/octet-stream");
    const QString extension = fileName.mid(dot + 1);
    for (const ContentType &row : kContentTypes)
        if (extension.compare(QLatin1String(row.extension), Qt::CaseInsensitive) == 0)
            return QLatin1String(row.type);
    return QStringLiteral("application/octet-stream");
}

QString ReportMessage::fileSize(double n)
{
    const double a = std::fabs(n);
    const SizeRow *row = &kSizeRows[0];
    for (const SizeRow &r : kSizeRows)
        if (a >= r.threshold)
            row = &r;
    return (n < 0 ? QStringLiteral("-") : QString()) + grouped(a / row->threshold, row->decimals) + QLatin1String(row->unit);
}

QString ReportMessage::percentText(qint64 sent, qint64 left)
{
    const qint64 total = sent + left;
    const double ratio = total > 0 ? double(sent) / double(total) : 0.0;
    return QString::number(qint64(std::round(ratio * 100))) + QLatin1Char('%');
}
