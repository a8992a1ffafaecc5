/*
 * Walks the stream reader's tokens once, keeping a stack of Open containers whose bottom entry is
 * the caller's dictionary. Each dict or array start pushes a new container, and its end element
 * hands the finished container to the one below through add. scalar turns leaf elements into
 * values, which are added to the top container. A phase variable requires the root element first
 * and then a dict, and skips anything after that dict closes. depth counts open elements and is
 * lowered by hand whenever readElementText consumes an element's end.
 */
#include "media/AlbumDataReader.h"

#include "core/XmlEntities.h"

#include <QFile>
#include <QXmlStreamReader>
#include <optional>
#include <vector>

namespace {
// One open container: a dictionary waiting for its next key, or a collection.
struct Open {
    DictionaryPtr dictionary;
    CollectionPtr collection;
    std::optional<QString> key;

    // A collection takes every value, while a dictionary takes a value only under a pending key
    // and drops it otherwise. The key is cleared either way, so each key names at most one value.
    void add(const DictValue &value)
    {
        if (collection)
            collection->Add(value);
        else if (dictionary && key)
            dictionary->setValue(*key, value);
        key.reset();
    }
};

std::optional<DictValue> scalar(const QStringView name, const QString &text)
{
    if (name == u"string")
        return DictValue(text);
    // Values inside the 32-bit range stay int. Values outside it, such as 3000000000, become a
    // 64-bit integer.
    if (name == u"integer") {
        const double v = textToNumber(text);
        if (v >= -2147483648.0 && v < 2147483648.0)
            return DictValue(int(v));
        return DictValue(DictValue(v).toInt64());
    }
    if (name == u"real")
        return DictValue(textToNumber(text));
    if (name == u"date") {
        const QDateTime d = textToDate(text);
        return d.isValid() ? DictValue(d) : DictValue();
    }
    if (name == u"true")
        return DictValue(true);
    if (name == u"false")
        return DictValue(false);
    if (name == u"null")
        return DictValue();
    if (name == u"data") {
        // Whitespace inside the base64 text is removed first, and text that decodes to no bytes
        // gives a null value.
        QByteArray b64 = text.toLatin1();
        b64.replace('\n', "").replace('\t', "").replace(' ', "").replace('\r', "");
        const QByteArray bytes = QByteArray::fromBase64(b64);
        return bytes.isEmpty() ? DictValue() : DictValue(MemoryBlock{bytes});
    }
    // Unknown element names yield no value, which makes the caller drop any pending key.
    return std::nullopt;
}
} // namespace

bool AlbumDataReader::load(Dictionary &into, const FolderItem &file, const std::atomic<bool> *cancel)
{
    QFile in(file.absolutePath());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&in);
    std::vector<Open> stack;
    int depth = 0;           // elements open, containers or not
    bool sawRoot = false;
    // The root is "plist" (version 1.0 at most) and its first element a dict.
    enum { BeforeRoot, BeforeTop, InTop, AfterTop } phase = BeforeRoot;
    long tokens = 0;
    while (!xml.atEnd()) {
        // The cancel flag is read only once every 4096 tokens.
        if (cancel && (++tokens & 0xFFF) == 0 && cancel->load())
            return false;
        const auto token = xml.readNext();
        // Gives up on any document for which declaresEntities is true.
        if (declaresEntities(xml))
            return false;
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (!stack.empty() && (xml.name() == u"dict" || xml.name() == u"array")) {
                const Open done = stack.back();
                stack.pop_back();
                if (stack.empty())
                    phase = AfterTop;
                else
                    stack.back().add(done.dictionary ? DictValue(done.dictionary) : DictValue(done.collection));
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (++depth > kMaxDepth)
            return false;
        const QStringView name = xml.name();
        if (phase == BeforeRoot) {
            sawRoot = true;
            const QString version = xml.attributes().value(QLatin1String("version")).toString();
            if (name != u"plist" || textToNumber(version) > 1.0)
                return false;
            phase = BeforeTop;
            continue;
        }
        if (phase == BeforeTop) {
            if (name != u"dict")
                return false;
            // The top dict fills the caller's dictionary itself.
            stack.push_back({std::shared_ptr<Dictionary>(&into, [](Dictionary *) {}), nullptr, std::nullopt});
            phase = InTop;
            continue;
        }
        // Elements after the top dict has closed are skipped whole.
        if (phase != InTop || stack.empty()) {
            xml.skipCurrentElement();
            --depth;
            continue;
        }
        Open &top = stack.back();
        // A second key before a value is not taken as a key. It falls to the scalar branch, yields
        // no value and clears the pending key.
        if (name == u"key" && top.dictionary && !top.key) {
            top.key = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            --depth;
        } else if (name == u"dict") {
            DictionaryPtr d;
            if (top.dictionary && top.key)   // a nested dict adds to the one already there
                d = top.dictionary->Value(*top.key).dictionary();
            stack.push_back({d ? d : Dictionary::create(), nullptr, std::nullopt});
        } else if (name == u"array") {
            stack.push_back({nullptr, Collection::create(), std::nullopt});
        } else {
            const QString elementName = name.toString();
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            --depth;
            if (const auto value = scalar(elementName, text))
                top.add(*value);
            else
                top.key.reset();
        }
    }
    // True only when a top dict was reached and closed with no stream error.
    return !xml.hasError() && sawRoot && phase != BeforeRoot && phase != BeforeTop && stack.empty();
}
