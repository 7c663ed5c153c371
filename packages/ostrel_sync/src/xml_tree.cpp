/*
 * Turns XML bytes into an editable tree and writes the tree back as indented text. Parsing follows
 * the reader's tokens with a stack of open elements, so a node lands in the innermost element open
 * at that moment; the setters then change the tree in place, and serializing hands the top-level
 * nodes to a recursive writer. Each node is owned by its parent or by the document through a
 * unique_ptr, so its address holds while siblings are added.
 */
#include "xml_tree.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <stdexcept>

namespace ostrel::sync {

namespace {

std::unique_ptr<XmlNode> leaf(XmlNode::Kind kind, const QString &name, const QString &text)
{
    auto node = std::make_unique<XmlNode>();
    node->kind = kind;
    node->name = name;
    node->text = text;
    return node;
}

void writeNode(QXmlStreamWriter &out, const XmlNode &node)
{
    switch (node.kind) {
    case XmlNode::Kind::Text:
        out.writeCharacters(node.text);
        return;
    case XmlNode::Kind::CData:
        out.writeCDATA(node.text);
        return;
    case XmlNode::Kind::Comment:
        out.writeComment(node.text);
        return;
    case XmlNode::Kind::ProcessingInstruction:
        out.writeProcessingInstruction(node.name, node.text);
        return;
    case XmlNode::Kind::Element:
        break;
    }
    out.writeStartElement(node.name);
    for (const auto &[name, value] : node.attributes)
        out.writeAttribute(name, value);
    // The writer indents only between elements, so text values stay exact.
    for (const auto &c : node.children)
        writeNode(out, *c);
    out.writeEndElement();
}

}  // namespace

XmlNode &XmlNode::child(const QString &childName)
{
    for (auto &c : children)
        if (c->kind == Kind::Element && c->name == childName)
            return *c;
    // The new element goes last. The returned reference survives later growth of the list, because
    // growth moves only the pointers.
    children.push_back(leaf(Kind::Element, childName, {}));
    return *children.back();
}

// Changes the first match only. Its attributes stay, while comments and nested elements inside it
// go with the old children.
void XmlNode::setChildText(const QString &childName, const QString &value)
{
    XmlNode &target = child(childName);
    target.children.clear();
    target.children.push_back(leaf(Kind::Text, {}, value));
}

// An empty list just removes the elements. New elements start without attributes, and they stand
// at the end even if the old ones stood between others.
void XmlNode::setChildList(const QString &childName, const QStringList &values)
{
    std::erase_if(children, [&](const std::unique_ptr<XmlNode> &c) {
        return c->kind == Kind::Element && c->name == childName;
    });
    for (const QString &value : values) {
        auto element = leaf(Kind::Element, childName, {});
        element->children.push_back(leaf(Kind::Text, {}, value));
        children.push_back(std::move(element));
    }
}

void XmlNode::setAttribute(const QString &attribute, const QString &value)
{
    for (auto &[name, current] : attributes)
        if (name == attribute) {
            current = value;
            return;
        }
    attributes.append({attribute, value});
}

// Text inside nested elements is left out: text "x", an element holding "y", then text "z" give
// "xz".
QString XmlNode::innerText() const
{
    QString all;
    for (const auto &c : children)
        if (c->kind == Kind::Text || c->kind == Kind::CData)
            all += c->text;
    return all;
}

XmlDocument XmlDocument::parse(const QByteArray &bytes)
{
    XmlDocument doc;
    QXmlStreamReader in(bytes);
    // With namespace processing off, a prefix stays part of the name and an undeclared prefix is
    // no error.
    in.setNamespaceProcessing(false);
    std::vector<XmlNode *> open;
    const auto place = [&](std::unique_ptr<XmlNode> node) -> XmlNode * {
        auto &list = open.empty() ? doc.nodes : open.back()->children;
        list.push_back(std::move(node));
        return list.back().get();
    };
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto element = leaf(XmlNode::Kind::Element, in.qualifiedName().toString(), {});
            for (const auto &a : in.attributes())
                element->attributes.append({a.qualifiedName().toString(), a.value().toString()});
            open.push_back(place(std::move(element)));
            break;
        }
        case QXmlStreamReader::EndElement:
            // The reader reports an end only for an element it has started, so the stack is not
            // empty here.
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Drops the indentation between elements, which the writer makes anew. An element
            // holding only blanks therefore ends up without children, unless the blanks are CDATA.
            if (open.empty() || (in.isWhitespace() && !in.isCDATA()))
                break;
            place(leaf(in.isCDATA() ? XmlNode::Kind::CData : XmlNode::Kind::Text, {}, in.text().toString()));
            break;
        case QXmlStreamReader::Comment:
            place(leaf(XmlNode::Kind::Comment, {}, in.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            place(leaf(XmlNode::Kind::ProcessingInstruction, in.processingInstructionTarget().toString(),
                       in.processingInstructionData().toString()));
            break;
        case QXmlStreamReader::DTD:
            // Kept outside the node list: serializing puts it before all nodes, even if a comment
            // came first.
            doc.dtd = in.text().toString();
            break;
        default:
            break;
        }
    }
    if (in.hasError()) {
        // Input that ends before any element, such as zero bytes or a lone comment, gets the short
        // message. Input cut off inside an element still has an open entry and is reported as
        // malformed, with its line.
        if (in.error() == QXmlStreamReader::PrematureEndOfDocumentError && open.empty()
            && std::none_of(doc.nodes.begin(), doc.nodes.end(),
                            [](const auto &n) { return n->kind == XmlNode::Kind::Element; }))
            throw std::runtime_error("Empty XML document");
        throw std::runtime_error(QStringLiteral("malformed XML at line %1: %2")
                                     .arg(in.lineNumber())
                                     .arg(in.errorString())
                                     .toStdString());
    }
    doc.root();  // throws on a document without an element
    return doc;
}

XmlNode &XmlDocument::root()
{
    for (auto &n : nodes)
        if (n->kind == XmlNode::Kind::Element)
            return *n;
    throw std::runtime_error("Empty XML document");
}

QByteArray XmlDocument::serialize() const
{
    QByteArray bytes;
    QXmlStreamWriter out(&bytes);
    out.setAutoFormatting(true);
    out.setAutoFormattingIndent(4);
    out.writeStartDocument();
    if (!dtd.isEmpty())
        out.writeDTD(dtd);
    for (const auto &n : nodes)
        writeNode(out, *n);
    out.writeEndDocument();
    return bytes;
}

}  // namespace ostrel::sync
