#include "update/UpdateFeed.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <limits>

namespace {

// Value elements whose text is kept; containers are skipped whole.
constexpr const char *kTextValueElements[] = {
    "string", "integer", "real", "date", "true", "false", "null", "data", "file", "color",
};

bool isTextValue(QStringView name)
{
    for (const char *element : kTextValueElements)
        if (name == QLatin1String(element))
            return true;
    return false;
}

// The publisher's feeds carry these two HTML leftovers; they are not XML.
QByteArray cleanedDocument(QByteArray document)
{
    document.replace("<br />", "");
    document.replace(" & ", " and ");
    return document;
}

// Reads key/value pairs up to the end of the current element.
bool readDictionary(QXmlStreamReader &xml, UpdateFeed &feed)
{
    QString pendingKey;
    bool haveKey = false;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == QLatin1String("key")) {
            pendingKey = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            haveKey = true;
        } else if (haveKey && isTextValue(name)) {
            feed.values.insert(pendingKey, xml.readElementText(QXmlStreamReader::IncludeChildElements));
            haveKey = false;
        } else {
            xml.skipCurrentElement();
            haveKey = false;
        }
    }
    return !xml.hasError();
}

// A document type line as property-list writers put it (a name and an
// external identifier) is accepted; its DTD is never fetched. An internal
// subset, which is where entities are declared, and any entity reference that
// is left unresolved are refused: only the five predefined entities and
// character references are read.
bool declaresEntities(const QByteArray &document)
{
    QXmlStreamReader xml(document);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            if (!xml.entityDeclarations().isEmpty() || !xml.notationDeclarations().isEmpty() || xml.text().contains(u'['))
                return true;
            break;
        case QXmlStreamReader::EntityReference:
            return true;
        default:
            break;
        }
    }
    return false;
}

double versionAttribute(const QXmlStreamReader &xml)
{
    const QStringView text = xml.attributes().value(QLatin1String("version"));
    return text.isEmpty() ? 0.0 : text.toDouble();
}

// The leading whole number of a version field; anything else reads as 0.
int versionField(const QString &field)
{
    const QString text = field.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return int(negative ? -value : value);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

FeedParseResult parseUpdateFeed(const QByteArray &document)
{
    FeedParseResult result;
    if (document.size() > kMaxFeedBytes) {
        result.error = QStringLiteral("The update information is larger than 1 MB.");
        return result;
    }
    const QByteArray cleaned = cleanedDocument(document);
    if (declaresEntities(cleaned)) {
        result.error = QStringLiteral("The update information declares or uses entities, which is not accepted.");
        return result;
    }
    QXmlStreamReader xml(cleaned);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement())
            break;
    }
    if (xml.hasError() || !xml.isStartElement()) {
        result.error = QStringLiteral("The update information is not readable XML (line %1).").arg(xml.lineNumber());
        return result;
    }
    bool read = false;
    if (xml.name() == QLatin1String("plist")) {
        if (versionAttribute(xml) <= 1.0 && xml.readNextStartElement() && xml.name() == QLatin1String("dict"))
            read = readDictionary(xml, result.feed);
    } else if (versionAttribute(xml) <= 1.1) {
        read = readDictionary(xml, result.feed);
    }
    // The rest of the document must be well-formed too.
    while (read && !xml.atEnd())
        xml.readNext();
    if (!read || xml.hasError()) {
        result.error = xml.hasError()
                           ? QStringLiteral("The update information is not readable XML (line %1).").arg(xml.lineNumber())
                           : QStringLiteral("The update information is not an update feed.");
        result.feed = {};
        return result;
    }
    result.ok = true;
    return result;
}

bool isNewerVersion(const QString &feedVersion, RunningVersion running)
{
    const QStringList fields = feedVersion.split(u'.');
    const auto field = [&](int i) { return i < fields.size() ? versionField(fields[i]) : 0; };
    const int f1 = field(0), f2 = field(1), f3 = field(2);
    if (f1 != running.major)
        return f1 > running.major;
    if (f2 != running.minor)
        return f2 > running.minor;
    return f3 > running.bug;
}

QByteArray decodeQuotedPrintable(const QByteArray &encoded)
{
    QByteArray out;
    out.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c != '=') {
            out.append(c);
            continue;
        }
        // Soft line break: "=" at the end of a line, maybe with trailing blanks.
        qsizetype j = i + 1;
        while (j < encoded.size() && (encoded[j] == ' ' || encoded[j] == '\t'))
            ++j;
        if (j < encoded.size() && (encoded[j] == '\r' || encoded[j] == '\n')) {
            if (encoded[j] == '\r' && j + 1 < encoded.size() && encoded[j + 1] == '\n')
                ++j;
            i = j;
            continue;
        }
        if (j == encoded.size()) {
            i = j;
            continue;
        }
        const int high = i + 1 < encoded.size() ? hexDigit(encoded[i + 1]) : -1;
        const int low = i + 2 < encoded.size() ? hexDigit(encoded[i + 2]) : -1;
        if (high < 0 || low < 0) {
            out.append(c); // not an escape: kept as written
            continue;
        }
        out.append(char(high * 16 + low));
        i += 2;
    }
    return out;
}
