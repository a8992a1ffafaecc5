#pragma once

#include <QByteArray>
#include <QString>

// What one report message is made of, as the report window hands it over.
struct ReportFields {
    QString AppName;
    QString applicationID;
    QString GeneratorID;
    QString MIERTERRORHASH;
    QString systemInfo;          // the MIERTSYSTEMINFO tag
    bool feedback = false;
    int major = 0, minor = 0, bug = 0, nonRelease = 0;
    QString problemText;         // the problem and system information
    QString userInformation;
    QString description;         // what the user wrote
    QString name;
    QString address;
};

struct ReportAttachment {
    QString fileName;
    QString contentType;
    QByteArray bytes;
};

// Composing the report: the From line, the header block, the plain or
// multipart body and the URL-encoded form. Texts typed by the user go into
// headers only in encoded form, so they cannot add header lines; the form's
// values are percent-encoded whole, so they cannot add fields.
namespace ReportMessage {

QString FromLine(const QString &name, const QString &address);
// The header lines, each ending in CR LF; a boundary adds the multipart line.
QString HeaderBlock(const ReportFields &fields, const QString &boundary = QString());
// The problem text, the user information, the marker line and the description.
QString BodyText(const ReportFields &fields);
// A new boundary that does not occur in the text it will enclose.
QString Boundary(const QString &enclosedText);
QByteArray MultipartBody(const QString &bodyText, const QString &boundary, const ReportAttachment &attachment);
QString Subject(const QString &appName, bool feedback, const QString &uniqueID);
// The form's four fields in the order subject, message, headers, ApplicationID.
QByteArray FormData(const QString &subject, const QByteArray &message, const QString &headers, const QString &applicationID);

// Sixteen random capital-letter codes in hexadecimal, grouped 8-4-4-8-8.
QString UniqueID();
QString escapeCharacter(QString text);
// The media type of a file by the extension of its name.
QString internetFileType(const QString &fileName);
// A byte count as the attachment label shows it: "1,023 bytes", "1 KB", "4.8 MB".
QString fileSize(double bytes);
// "##0%": the share as a whole percentage.
QString percentText(qint64 sent, qint64 left);

} // namespace ReportMessage
