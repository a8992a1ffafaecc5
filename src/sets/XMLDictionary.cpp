#include "sets/XMLDictionary.h"

#include "core/ErrorReporter.h"
#include "core/SafeFile.h"
#include "core/XmlEntities.h"
#include "sets/SetsServices.h"

#include <QFile>
#include <QLoggingCategory>
#include <QXmlStreamReader>
#include <cmath>
#include <unordered_set>

Q_LOGGING_CATEGORY(lcXmlDictionary, "glimmerlay.xmldictionary")

namespace {

struct Flavour {
    const char *root;
    const char *version;
    const char *publicId;
    const char *systemId;
};
constexpr Flavour kXmlDict{"xmldict", "1.1", "-//Tildesoft//DTD XMLDICT 1.1//EN", "http://www.tildesoft.com/DTDs/XMLDict-1.1.dtd"};
constexpr Flavour kPropertyList{"plist", "1.0", "-//Apple Computer//DTD PLIST 1.0//EN", "http://www.apple.com/DTDs/PropertyList-1.0.dtd"};

constexpr char kEndOfLine = '\n';
constexpr int kBase64LineLength = 45;

// A container as the writer and reader see it: a dictionary or a collection.
struct Container {
    Dictionary *dictionary = nullptr;
    Collection *collection = nullptr;
    const void *identity() const { return dictionary ? static_cast<const void *>(dictionary) : collection; }
    int count() const { return dictionary ? dictionary->Count() : collection ? collection->Count() : 0; }
};

Container containerOf(const DictValue &v)
{
    return {v.dictionary().get(), v.collection().get()};
}

// ---------------------------------------------------------------------------
// Writing

// XML 1.0 cannot carry most control characters even escaped; a value holding one
// would make the whole file unreadable, so they are left out.
bool xmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

QByteArray escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        if (!xmlChar(c)) continue;
        switch (c) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        default: out += QString::fromUcs4(&c, 1);
        }
    }
    return out.toUtf8();
}

// "-#.0##############": no leading zero, at least one and at most 15 decimals.
QByteArray realText(double v)
{
    if (!std::isfinite(v)) return std::isnan(v) ? QByteArray(".0") : (v < 0 ? "-" : "") + QByteArray("999999999999999999999.0");
    QByteArray t = QByteArray::number(std::fabs(v), 'f', 15);
    while (t.endsWith('0') && !t.endsWith(".0")) t.chop(1);
    if (t.startsWith("0.")) t.remove(0, 1);
    const bool zero = t == ".0";
    return (v < 0 && !zero ? "-" : "") + t;
}

QByteArray colourText(const QColor &c)
{
    return "#" + QByteArray::number(uint(c.red() * 65536 + c.green() * 256 + c.blue()), 16).toUpper();
}

class Writer {
public:
    explicit Writer(bool plist) : m_plist(plist) {}
    QByteArray out;

    void entries(const Container &c, int level)
    {
        // A container met before is not written again: this ends cycles too.
        if (!m_guard.insert(c.identity()).second) return;
        for (int i = 0; i < c.count(); ++i) {
            if (c.dictionary) element("key", escaped(c.dictionary->Key(i)), level);
            value(c.dictionary ? c.dictionary->ValueAt(i) : c.collection->Item(i), level);
        }
    }

private:
    bool m_plist;
    std::unordered_set<const void *> m_guard;

    void indent(int level)
    {
        out += kEndOfLine;
        out += QByteArray(level, '\t');
    }
    void element(const char *name, const QByteArray &content, int level)
    {
        indent(level);
        if (content.isEmpty()) {
            out += "<" + QByteArray(name) + "/>";
            return;
        }
        out += "<" + QByteArray(name) + ">" + content + "</" + QByteArray(name) + ">";
    }
    void open(const char *name, int level)
    {
        indent(level);
        out += "<" + QByteArray(name) + ">";
    }
    void close(const char *name, int level)
    {
        indent(level);
        out += "</" + QByteArray(name) + ">";
    }
    void base64Lines(const char *name, const QByteArray &bytes, int level)
    {
        open(name, level);
        const QByteArray b64 = bytes.toBase64();
        for (qsizetype i = 0; i < b64.size(); i += kBase64LineLength) {
            indent(level);
            out += b64.mid(i, kBase64LineLength);
        }
        close(name, level);
    }
    // What the property list cannot say is written as false.
    void unsupported(int level) { element(m_plist ? "false" : "null", {}, level); }

    void value(const DictValue &v, int level)
    {
        switch (v.kind()) {
        case DictValue::Kind::Integer: element("integer", QByteArray::number(v.toInteger()), level); break;
        case DictValue::Kind::Double: element("real", realText(v.toDouble()), level); break;
        case DictValue::Kind::Date:
            // Property lists carry dates in ISO form in UTC; xmldict keeps local fields.
            element("date", m_plist ? v.toDate().toUTC().toString(Qt::ISODate).toUtf8() : escaped(dateToText(v.toDate())), level);
            break;
        case DictValue::Kind::String: element("string", escaped(v.toString()), level); break;
        case DictValue::Kind::Boolean: element(v.toBoolean() ? "true" : "false", {}, level); break;
        case DictValue::Kind::Color:
            if (m_plist) unsupported(level);
            else element("color", colourText(v.toColor()), level);
            break;
        case DictValue::Kind::Dictionary:
        case DictValue::Kind::Collection: {
            const char *name = v.kind() == DictValue::Kind::Dictionary ? "dict" : "array";
            open(name, level);
            entries(containerOf(v), level + 1);
            close(name, level);
            break;
        }
        case DictValue::Kind::MemoryBlock: base64Lines("data", v.memoryBlock()->bytes, level); break;
        case DictValue::Kind::FileReference:
            if (m_plist) unsupported(level);
            else base64Lines("file", v.fileReference()->saveInfo(), level);
            break;
        default: unsupported(level); break;   // Nil, 64-bit integers, singles, currency, other objects
        }
    }
};

// ---------------------------------------------------------------------------
// Reading

// The document as read, before any of it reaches the caller's dictionary.
struct Node {
    enum Type { Element, Text, CData, Comment } type = Element;
    QString name;      // element name
    QString text;      // text, CDATA or comment content
    QXmlStreamAttributes attributes;
    std::vector<Node> children;
};

// Appends the markup of a node; one buffer for a whole subtree, so nesting costs no copies.
void appendMarkup(const Node &n, QString &out)
{
    switch (n.type) {
    case Node::Text: out += n.text.toHtmlEscaped(); return;
    case Node::CData: out += QStringLiteral("<![CDATA[") + n.text + QStringLiteral("]]>"); return;
    case Node::Comment: out += QStringLiteral("<!--") + n.text + QStringLiteral("-->"); return;
    case Node::Element: break;
    }
    out += u'<' + n.name;
    for (const auto &a : n.attributes)
        out += u' ' + a.qualifiedName().toString() + QStringLiteral("=\"") + a.value().toString().toHtmlEscaped() + u'"';
    if (n.children.empty()) {
        out += QStringLiteral("/>");
        return;
    }
    out += u'>';
    for (const Node &c : n.children) appendMarkup(c, out);
    out += QStringLiteral("</") + n.name + u'>';
}

// The text of an element: its text nodes, and the markup of anything else in it.
QString nodeContents(const Node &n)
{
    QString s;
    for (const Node &c : n.children) {
        if (c.type == Node::Text) s += c.text;
        else appendMarkup(c, s);
    }
    return s;
}

struct ParseError {
    qint64 line = 0, column = 0;
    QString message;
};

bool parseDocument(const QByteArray &text, Node &root, ParseError &error)
{
    QXmlStreamReader xml(text);
    std::vector<Node *> stack;
    bool haveRoot = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        Node *parent = stack.empty() ? nullptr : stack.back();
        switch (token) {
        case QXmlStreamReader::StartElement: {
            if (int(stack.size()) >= XMLDictionary::kMaxDepth) {
                xml.raiseError(QStringLiteral("elements nested too deeply"));
                break;
            }
            Node n;
            n.name = xml.name().toString();
            n.attributes = xml.attributes();
            if (!parent) {
                root = std::move(n);
                haveRoot = true;
                stack.push_back(&root);
            } else {
                parent->children.push_back(std::move(n));
                stack.push_back(&parent->children.back());
            }
            break;
        }
        case QXmlStreamReader::EndElement: stack.pop_back(); break;
        case QXmlStreamReader::Characters:
            if (parent) parent->children.push_back({xml.isCDATA() ? Node::CData : Node::Text, {}, xml.text().toString(), {}, {}});
            break;
        case QXmlStreamReader::Comment:
            if (parent) parent->children.push_back({Node::Comment, {}, xml.text().toString(), {}, {}});
            break;
        case QXmlStreamReader::DTD:
            if (declaresEntities(xml)) xml.raiseError(QStringLiteral("the document type declares entities"));
            break;
        default: break;   // declarations, DTD, processing instructions, unresolved entities
        }
    }
    if (xml.hasError() || !haveRoot) {
        error = {xml.lineNumber(), xml.columnNumber(), xml.hasError() ? xml.errorString() : QStringLiteral("no root element")};
        return false;
    }
    return true;
}

// Text in the form the reader expects: uniform line ends, and two repairs for
// hand-written documents ("<br />" dropped, a lone " & " made " and ").
QByteArray cleaned(QByteArray text)
{
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    text.replace("<br />", "");
    text.replace(" & ", " and ");
    return text;
}

void logParseError(const QByteArray &text, const ParseError &e)
{
    const QString lineText = QStringLiteral("XML parse error:%1:%2").arg(e.line).arg(e.column);
    const QList<QByteArray> lines = text.split(kEndOfLine);
    QString shown;
    if (e.line >= 1 && e.line <= lines.size()) shown = QString::fromUtf8(lines[e.line - 1]).left(128);
    if (shown.isEmpty())
        shown = QStringLiteral("No Data in ") + lineText + QStringLiteral(" of ") + QString::number(lines.size());
    qCWarning(lcXmlDictionary).noquote() << lineText + QStringLiteral(", ") + e.message + QStringLiteral(", \"") + shown + u'"';
}

int leadingHex(QStringView text)
{
    int64_t value = 0;
    for (QChar c : text) {
        const int d = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (d < 0) break;
        value = (value * 16 + d) & 0xFFFFFF;
    }
    return int(value);
}

void store(const Container &c, const QString *key, const DictValue &value)
{
    if (c.collection) c.collection->Add(value);
    else if (c.dictionary && key) c.dictionary->setValue(*key, value);
}

void readEntries(const Node &node, const Container &into);

// The value of one element, or nothing for a name outside the vocabulary.
std::optional<DictValue> valueOf(const Node &e, const Container &into, const QString *key)
{
    const QString &n = e.name;
    if (n == u"dict") {
        DictionaryPtr d;
        if (into.dictionary && key) d = into.dictionary->Value(*key).dictionary();   // a nested dict adds to the one there
        if (!d) d = Dictionary::create();
        readEntries(e, {d.get(), nullptr});
        return DictValue(d);
    }
    if (n == u"array") {
        auto c = Collection::create();
        readEntries(e, {nullptr, c.get()});
        return DictValue(c);
    }
    // Only values that are text need it: a container's would copy its whole subtree.
    const QString text = nodeContents(e);
    if (n == u"null") return DictValue();
    if (n == u"integer") {
        const double v = textToNumber(text);
        if (v >= -2147483648.0 && v < 2147483648.0) return DictValue(int(v));
        return DictValue(DictValue(v).toInt64());
    }
    if (n == u"real") return DictValue(textToNumber(text));
    if (n == u"date") {
        const QDateTime d = textToDate(text);
        return d.isValid() ? DictValue(d) : DictValue();
    }
    if (n == u"string") return DictValue(text);
    if (n == u"true") return DictValue(true);
    if (n == u"false") return DictValue(false);
    if (n == u"data" || n == u"file") {
        QByteArray b64 = text.toLatin1();
        b64.replace('\n', "").replace('\t', "").replace(' ', "").replace('\r', "");
        const QByteArray bytes = QByteArray::fromBase64(b64);
        if (n == u"data") return bytes.isEmpty() ? DictValue() : DictValue(MemoryBlock{bytes});
        const FolderItem file = FolderItem::fromSaveInfo(bytes);
        return !file.isNull() && file.exists() ? DictValue(file) : DictValue();
    }
    if (n == u"color") return DictValue(QColor::fromRgb(QRgb(leadingHex(QStringView(text).mid(1)))));
    return std::nullopt;
}

void readEntries(const Node &node, const Container &into)
{
    std::optional<QString> pending;
    for (const Node &child : node.children) {
        if (child.type != Node::Element) continue;
        if (child.name == u"key" && !pending) {
            pending = nodeContents(child);
            continue;
        }
        if (auto v = valueOf(child, into, pending ? &*pending : nullptr)) store(into, pending ? &*pending : nullptr, *v);
        pending.reset();
    }
}

const QString *attributeVersionText(const Node &n, QString &holder)
{
    holder = n.attributes.value(QStringLiteral("version")).toString();
    return &holder;
}

} // namespace

// ---------------------------------------------------------------------------

QByteArray XMLDictionary::ExportXMLString(const Dictionary &data, bool asPropertyList)
{
    DebugPoint dp("XMLDictionary", "ExportXMLString");
    const Flavour &f = asPropertyList ? kPropertyList : kXmlDict;
    Writer w(asPropertyList);
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    doc += kEndOfLine;
    doc += "<!DOCTYPE " + QByteArray(f.root) + " PUBLIC \"" + f.publicId + "\" \"" + f.systemId + "\">";
    doc += kEndOfLine;
    doc += "<" + QByteArray(f.root) + " version=\"" + f.version + "\">";
    Container top{const_cast<Dictionary *>(&data), nullptr};
    if (asPropertyList) {
        doc += kEndOfLine;
        doc += "<dict>";
        w.entries(top, 1);
        doc += w.out;
        doc += kEndOfLine;
        doc += "</dict>";
    } else {
        w.entries(top, 1);
        doc += w.out;
    }
    doc += kEndOfLine;
    doc += "</" + QByteArray(f.root) + ">";
    doc += kEndOfLine;
    return doc;
}

bool XMLDictionary::SaveXML(const Dictionary &data, const FolderItem &file, bool asPropertyList)
{
    DebugPoint dp("XMLDictionary", "SaveXML");
    QString error;
    if (!SafeFile::writeBytes(file.absolutePath(), ExportXMLString(data, asPropertyList), &error)) {
        ErrorReporter::LogItem(QStringLiteral("XMLDictionary.SaveXML: ") + file.absolutePath() + QStringLiteral(": ") + error);
        return false;
    }
    // The replacing file is new, so it carries no Mac type or creator.
    return true;
}

bool XMLDictionary::LoadXML(Dictionary &data, const QByteArray &text)
{
    DebugPoint dp("XMLDictionary", "LoadXML");
    const QByteArray clean = cleaned(text);
    Node root;
    ParseError error;
    if (!parseDocument(clean, root, error)) {
        logParseError(clean, error);
        return false;
    }
    QString version;
    if (root.name == u"plist") {
        const Node *first = nullptr;
        for (const Node &c : root.children)
            if (c.type == Node::Element) {
                first = &c;
                break;
            }
        if (!first || first->name != u"dict") return false;
        if (textToNumber(*attributeVersionText(root, version)) > 1.0) return false;
        readEntries(*first, {&data, nullptr});
        return true;
    }
    // Any other root is an xmldict document; its name plays no part.
    if (textToNumber(*attributeVersionText(root, version)) > 1.1) return false;
    readEntries(root, {&data, nullptr});
    return true;
}

bool XMLDictionary::LoadXML(Dictionary &data, const FolderItem &file)
{
    QFile f(file.absolutePath());
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileSize) return false;
    return LoadXML(data, f.readAll());
}

QString XMLDictionary::preferencesFileName(const QString &applicationName, const QString &makerName)
{
    return QStringLiteral("com.") + makerName + u'.' + applicationName + QStringLiteral(".prefs");
}

DictionaryPtr XMLDictionary::PreferencesDataLoad(const QString &applicationName, const QString &makerName)
{
    auto prefs = Dictionary::create();
    const FolderItem file(SetsServices::preferencesFolder() + u'/' + preferencesFileName(applicationName, makerName));
    if (file.exists()) LoadXML(*prefs, file);
    return prefs;
}

bool XMLDictionary::PreferencesDataSave(const Dictionary &data, const QString &applicationName, const QString &makerName)
{
    const FolderItem file(SetsServices::preferencesFolder() + u'/' + preferencesFileName(applicationName, makerName));
    return SaveXML(data, file, false);
}

int XMLDictionary::StorageCount(const DictValue &container)
{
    return containerOf(container).count();
}

DictValue XMLDictionary::StorageKey(const DictValue &container, int index)
{
    const Container c = containerOf(container);
    if (!c.dictionary || index < 0 || index >= c.count()) return DictValue();
    return DictValue(c.dictionary->Key(index));
}

DictValue XMLDictionary::StorageValue(const DictValue &container, int index)
{
    const Container c = containerOf(container);
    if (index < 0 || index >= c.count()) return DictValue();
    return c.dictionary ? c.dictionary->ValueAt(index) : c.collection->Item(index);
}

DictValue XMLDictionary::StorageByKey(const DictValue &container, const QString &key)
{
    const Container c = containerOf(container);
    return c.dictionary ? c.dictionary->Value(key) : DictValue();
}

void XMLDictionary::StoreValue(const DictValue &key, const DictValue &value, const DictValue &container)
{
    const Container c = containerOf(container);
    const QString k = key.toString();
    store(c, key.isNil() ? nullptr : &k, value);
}
