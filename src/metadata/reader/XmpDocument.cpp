#include "metadata/reader/XmpDocument.h"

#include "core/ErrorReporter.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

XmlNode::~XmlNode()
{
    std::vector<std::unique_ptr<XmlNode>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<XmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<XmlNode> &child : node->m_children)
            pending.push_back(std::move(child));
        node->m_children.clear();
    }
}

XmlNode *XmlNode::nextSibling() const
{
    return m_parent ? m_parent->child(m_index + 1) : nullptr;
}

XmlNode *XmlNode::append(std::unique_ptr<XmlNode> node)
{
    node->m_parent = this;
    node->m_index = childCount();
    m_children.push_back(std::move(node));
    return m_children.back().get();
}

namespace {
void writeNode(QXmlStreamWriter &out, const XmlNode &node)
{
    switch (node.kind) {
    case XmlNode::Kind::Text:
        out.writeCharacters(node.value);
        break;
    case XmlNode::Kind::ProcessingInstruction:
        out.writeProcessingInstruction(node.name, node.value);
        break;
    case XmlNode::Kind::Element:
        out.writeStartElement(node.name);
        break;
    }
}
} // namespace

QString XmlNode::xmlText() const
{
    QString text;
    QXmlStreamWriter out(&text);
    // Iterative walk: a deep tree must not exhaust the stack.
    struct Frame {
        const XmlNode *node;
        int next;
    };
    std::vector<Frame> stack{{this, 0}};
    writeNode(out, *this);
    if (kind == Kind::Element)
        for (const auto &[name, value] : m_attributes)
            out.writeAttribute(name, value);
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.node->kind != Kind::Element || top.next >= top.node->childCount()) {
            if (top.node->kind == Kind::Element)
                out.writeEndElement();
            stack.pop_back();
            continue;
        }
        const XmlNode *c = top.node->child(top.next++);
        writeNode(out, *c);
        if (c->kind == Kind::Element)
            for (const auto &[name, value] : c->m_attributes)
                out.writeAttribute(name, value);
        stack.push_back({c, 0});
    }
    return text;
}

bool XmpDocument::load(const QByteArray &packet)
{
    m_root.m_children.clear();
    m_source = packet;
    m_error.clear();
    if (packet.size() > kMaxPacketSize) {
        m_error = QStringLiteral("XMP packet larger than %1 bytes").arg(kMaxPacketSize);
        return false;
    }
    QXmlStreamReader in(packet);
    in.setNamespaceProcessing(false);
    XmlNode *current = &m_root;
    int depth = 0;
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > kMaxDepth) {
                m_error = QStringLiteral("XMP packet nested deeper than %1 elements").arg(kMaxDepth);
                ErrorReporter::LogItem(m_error + QStringLiteral("; not read."));
                m_root.m_children.clear();
                return false;
            }
            auto node = std::make_unique<XmlNode>();
            node->kind = XmlNode::Kind::Element;
            node->name = in.qualifiedName().toString();
            const qsizetype colon = node->name.indexOf(QLatin1Char(':'));
            node->prefix = colon >= 0 ? node->name.left(colon) : QString();
            node->localName = colon >= 0 ? node->name.mid(colon + 1) : node->name;
            for (const QXmlStreamAttribute &a : in.attributes())
                node->m_attributes.append({a.qualifiedName().toString(), a.value().toString()});
            current = current->append(std::move(node));
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (current->m_parent)
                current = current->m_parent;
            break;
        case QXmlStreamReader::Characters: {
            if (in.isWhitespace())
                break;
            auto node = std::make_unique<XmlNode>();
            node->kind = XmlNode::Kind::Text;
            node->name = QStringLiteral("#text");
            node->value = in.text().toString();
            current->append(std::move(node));
            break;
        }
        case QXmlStreamReader::ProcessingInstruction: {
            auto node = std::make_unique<XmlNode>();
            node->kind = XmlNode::Kind::ProcessingInstruction;
            node->name = in.processingInstructionTarget().toString();
            node->value = in.processingInstructionData().toString();
            current->append(std::move(node));
            break;
        }
        default:
            break;
        }
    }
    if (in.hasError()) {
        m_error = in.errorString();
        return false;
    }
    return true;
}
