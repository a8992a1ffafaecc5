#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

// A small read-only XML node tree for XMP packets, built with QXmlStreamReader:
// no DTD is fetched and no external entity is resolved, and the packet size is
// capped. Text that is only white space between elements is not kept as a node,
// so pretty-printed packets walk like compact ones.
class XmlNode {
public:
    enum class Kind { Element, Text, ProcessingInstruction };

    XmlNode() = default;
    XmlNode(const XmlNode &) = delete;
    XmlNode &operator=(const XmlNode &) = delete;
    // Frees the subtree without recursion, however deep it is.
    ~XmlNode();

    Kind kind = Kind::Element;
    // Element: the qualified name as written ("x:xmpmeta"); text: "#text";
    // processing instruction: its target ("xpacket").
    QString name;
    QString prefix;
    QString localName;
    // Text of a text node, data of a processing instruction, empty for an element.
    QString value;

    int childCount() const { return int(m_children.size()); }
    XmlNode *child(int i) const { return i >= 0 && i < childCount() ? m_children[size_t(i)].get() : nullptr; }
    XmlNode *firstChild() const { return child(0); }
    XmlNode *nextSibling() const;
    XmlNode *parent() const { return m_parent; }
    // The node written back as XML.
    QString xmlText() const;

private:
    friend class XmpDocument;
    XmlNode *m_parent = nullptr;
    int m_index = 0;
    QList<std::pair<QString, QString>> m_attributes; // qualified name, value
    std::vector<std::unique_ptr<XmlNode>> m_children;
    XmlNode *append(std::unique_ptr<XmlNode> node);
};

class XmpDocument {
public:
    static constexpr qsizetype kMaxPacketSize = 16 * 1024 * 1024;
    // Real packets nest a dozen levels; deeper ones are refused.
    static constexpr int kMaxDepth = 256;

    // Parses the packet. False when it is not well-formed, too large or nested
    // deeper than kMaxDepth; the nodes read before the failure stay, except for
    // a packet nested too deep, which keeps none.
    bool load(const QByteArray &packet);
    QString errorString() const { return m_error; }

    int childCount() const { return m_root.childCount(); }
    XmlNode *child(int i) const { return m_root.child(i); }
    XmlNode *firstChild() const { return m_root.firstChild(); }

    // The packet exactly as it was loaded: written back unchanged.
    const QByteArray &source() const { return m_source; }

private:
    XmlNode m_root;
    QByteArray m_source;
    QString m_error;
};
