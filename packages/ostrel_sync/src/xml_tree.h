#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

namespace ostrel::sync {

// A small XML tree that keeps what the engine wrote: element and attribute order, comments
// and processing instructions. Whitespace between elements is dropped; the writer indents.
struct XmlNode {
    enum class Kind { Element, Text, CData, Comment, ProcessingInstruction };
    Kind kind = Kind::Element;
    QString name;  // element's qualified name, or the instruction's target
    QString text;  // text, comment or instruction data
    QList<QPair<QString, QString>> attributes;
    std::vector<std::unique_ptr<XmlNode>> children;

    // The first direct child element of that name, appended empty when there is none.
    XmlNode &child(const QString &childName);
    // The child element holding exactly one text node with the value.
    void setChildText(const QString &childName, const QString &value);
    // Every direct child element of that name removed, then one per value appended at the end.
    void setChildList(const QString &childName, const QStringList &values);
    // Replaces the value in place, or appends the attribute.
    void setAttribute(const QString &attribute, const QString &value);
    // The text of the node's text children.
    QString innerText() const;
};

struct XmlDocument {
    std::vector<std::unique_ptr<XmlNode>> nodes;  // top level: comments, instructions, the root
    QString dtd;

    // Throws std::runtime_error with the parser's message; "Empty XML document" without any element.
    static XmlDocument parse(const QByteArray &bytes);
    XmlNode &root();
    // Indented UTF-8 text with an XML declaration.
    QByteArray serialize() const;
};

}  // namespace ostrel::sync
