#include "reports/ReportMessage.h"

#include "FormFields.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

ReportFields sampleFields()
{
    ReportFields f;
    f.AppName = "Glimmerlay";
    f.applicationID = "Glimmerlay";
    f.GeneratorID = "41424344-4546-4748-494A4B4C-4D4E4F50";
    f.systemInfo = "MAC/PPC/12.0.0";
    f.major = 3;
    f.minor = 0;
    f.bug = 2;
    f.nonRelease = 7;
    f.problemText = "Command: Glimmerlay\n";
    f.description = "It broke.";
    f.name = "Ann";
    f.address = "ann@example.com";
    return f;
}

} // namespace

TEST(ReportMessage, FromLineExchangesAndFillsTheBlanks)
{
    const struct {
        const char *name, *address, *line;
    } cases[] = {
        {"Ann", "ann@example.com", "From: Ann <ann@example.com>"},
        {"ann@example.com", "Ann", "From: Ann <ann@example.com>"},
        {"a@b", "c@d", "From: a@b <c@d>"},
        {"", "ann@example.com", "From: <ann@example.com>"},
        {"Ann", "", "From: Ann <undisclosed>"},
        {"", "", "From: Anonymous <undisclosed>"},
        {"ann@example.com", "", "From: <ann@example.com>"},
        {"Ann", "   ", "From: Ann <   >"},
        // Typed text can never start a header line of its own.
        {"Ann\r\nBcc: x@y", "ann@example.com", "From: AnnBcc: x@y <ann@example.com>"},
        {"\"Ann\" <a@b>", "ann@example.com", "From: =?UTF-8?B?IkFubiIgPGFAYj4=?= <ann@example.com>"},
        {"Ann", "ann@example.com\r\nBcc: x@y", "From: Ann <ann@example.comBcc: x@y>"},
        {"Zoë", "z@example.com", "From: =?UTF-8?B?Wm/Dqw==?= <z@example.com>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReportMessage::FromLine(QString::fromUtf8(c.name), QString::fromUtf8(c.address)), QString::fromUtf8(c.line))
            << c.name << " / " << c.address;
}

TEST(ReportMessage, HeaderBlockHasNineLinesOrTenWithAnAttachment)
{
    ReportFields f = sampleFields();
    const QString plain = ReportMessage::HeaderBlock(f);
    EXPECT_EQ(plain,
              "From: Ann <ann@example.com>\r\n"
              "MIME-version: 1.0 (Error Reporter v2.003)\r\n"
              "X-Mailer: Glimmerlay (3.0)\r\n"
              "applicationID: Glimmerlay\r\n"
              "GeneratorID: 41424344-4546-4748-494A4B4C-4D4E4F50\r\n"
              "MIERTERRORHASH: \r\n"
              "MIERTSYSTEMINFO: MAC/PPC/12.0.0\r\n"
              "MIERTTYPE: errorReport\r\n"
              "applicationVer: 3.0.2.7\r\n");
    f.feedback = true;
    f.GeneratorID = "id\nInjected: yes";
    const QString multi = ReportMessage::HeaderBlock(f, "B-1");
    EXPECT_EQ(multi.count("\r\n"), 10);
    EXPECT_TRUE(multi.contains("MIERTTYPE: feedback\r\n"));
    EXPECT_TRUE(multi.contains("GeneratorID: idInjected: yes\r\n"));
    EXPECT_TRUE(multi.endsWith("Content-Type: multipart/mixed; boundary=B-1\r\n"));
}

TEST(ReportMessage, BodiesPlainAndMultipart)
{
    const ReportFields f = sampleFields();
    const QString text = ReportMessage::BodyText(f);
    EXPECT_EQ(text, "Command: Glimmerlay\n :: User added the following :: \r\nIt broke.");

    const QString boundary = ReportMessage::Boundary(text);
    EXPECT_TRUE(QRegularExpression("^TOBIN-VESSLER-ERROR-REPORTER-2-[1-9]\\d{8}$").match(boundary).hasMatch()) << qPrintable(boundary);
    // A boundary that the text already holds is never drawn.
    const QString trap = text + "\r\n--" + boundary + "\r\n";
    EXPECT_NE(ReportMessage::Boundary(trap), boundary);

    const QByteArray body = ReportMessage::MultipartBody(text, "B", {"crash.log", "application/octet-stream", QByteArray(100, 'x')});
    const QByteArray expectedHead = "\r\n--B\r\nContent-Transfer-Encoding: 8bit\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n"
                                    + text.toUtf8() + "\r\n\r\n--B\r\nContent-Transfer-Encoding: base64\r\n"
                                    "Content-Type: application/octet-stream;\r\n\tname=\"crash.log\"\r\n"
                                    "Content-Disposition: inline;\r\n\tfilename=\"crash.log\"\r\n\r\n";
    ASSERT_TRUE(body.startsWith(expectedHead));
    const QList<QByteArray> base64 = body.mid(expectedHead.size()).split('\n');
    EXPECT_EQ(base64[0].size(), 77);   // 76 characters and the CR
    EXPECT_TRUE(body.endsWith("\r\n\r\n--B--\r\n\r\n"));

    // An empty file still has its part; a name that is not plain travels encoded.
    const QByteArray empty = ReportMessage::MultipartBody(text, "B", {"Grüße \"1\".txt", "text/plain", {}});
    EXPECT_TRUE(empty.contains("\tname*=UTF-8''Gr%C3%BC%C3%9Fe%20%221%22.txt\r\n"));
    EXPECT_TRUE(empty.contains("\r\n\r\n\r\n\r\n--B--\r\n\r\n"));
}

TEST(ReportMessage, FormValuesAreEncodedWhole)
{
    const QByteArray form = ReportMessage::FormData("A+B [id:1]", QString("x=1&subject=evil 100%").toUtf8(), "H: v\r\n", "App");
    EXPECT_EQ(form.count('&'), 3);
    EXPECT_FALSE(form.contains('+'));
    EXPECT_FALSE(form.contains(' '));
    const auto fields = formFields(form);
    EXPECT_EQ(fields.keys(), (QStringList{"ApplicationID", "headers", "message", "subject"}));
    EXPECT_EQ(fields["subject"], "A+B [id:1]");
    EXPECT_EQ(fields["message"], "x=1&subject=evil 100%");
    EXPECT_EQ(fields["headers"], "H: v\r\n");
    EXPECT_EQ(ReportMessage::Subject("Glimmerlay", true, "X"), "Glimmerlay Feedback [id:X]");
    EXPECT_EQ(ReportMessage::Subject("Glimmerlay", false, "X"), "Glimmerlay Error Report [id:X]");
}

TEST(ReportMessage, UniqueIdsAreCapitalLetterCodesInGroups)
{
    const QRegularExpression shape("^([0-9A-F]{2}){4}-([0-9A-F]{2}){2}-([0-9A-F]{2}){2}-([0-9A-F]{2}){4}-([0-9A-F]{2}){4}$");
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString id = ReportMessage::UniqueID();
        ASSERT_EQ(id.size(), 36);
        ASSERT_TRUE(shape.match(id).hasMatch()) << qPrintable(id);
        const QString digits = QString(id).remove('-');
        for (qsizetype at = 0; at < digits.size(); at += 2) {
            const int code = digits.mid(at, 2).toInt(nullptr, 16);
            EXPECT_TRUE(code >= 0x41 && code <= 0x59) << qPrintable(id);
        }
        seen.insert(id);
    }
    EXPECT_GT(seen.size(), 45);
    EXPECT_EQ(ReportMessage::escapeCharacter("a b/\"c\""), "a%20b%2F%22c%22");
}

TEST(ReportMessage, ContentTypesByTheLastExtension)
{
    const struct {
        const char *name, *type;
    } cases[] = {
        {"crash.log", "application/octet-stream"}, {"Makefile", "application/octet-stream"},
        {"name.", "application/octet-stream"},     {"archive.tar.gz", "application/octet-stream"},
        {"backup.2008.tar", "application/x-tar"},  {"IMG_0001.JPG", "image/jpeg"},
        {"manual.pdf", "application/pdf"},         {"manual.Pdf", "application/pdf"},
        {"song.m4a", "audio/mpeg"},                {"clip.wmv", "video/x-smvideo"},
        {"old.sea", "application/x-stufit"},       {".profile", "application/octet-stream"},
        {"pic.pict", "image/x-pict"},              {"a.gtar", "application/x-gtar"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReportMessage::internetFileType(c.name), c.type) << c.name;
}

TEST(ReportMessage, SizesAndPercentages)
{
    const struct {
        double bytes;
        const char *text;
    } sizes[] = {
        {0, "0 bytes"},          {512, "512 bytes"},     {1000, "1,000 bytes"},  {1023, "1,023 bytes"},
        {1024, "1 KB"},          {2048, "2 KB"},         {1048575, "1,024 KB"},  {1048576, "1.0 MB"},
        {5000000, "4.8 MB"},     {1073741824.0 * 3.25, "3.3 GB"}, {1099511627776.0, "1.0 TB"}, {-2048, "-2 KB"},
    };
    for (const auto &s : sizes)
        EXPECT_EQ(ReportMessage::fileSize(s.bytes), s.text) << s.bytes;

    EXPECT_EQ(ReportMessage::percentText(0, 100), "0%");
    EXPECT_EQ(ReportMessage::percentText(50, 50), "50%");
    EXPECT_EQ(ReportMessage::percentText(2, 1), "67%");
}
