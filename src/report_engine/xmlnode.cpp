#include "xmlnode.h"

#include "translations.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

bool XmlNode::hasAttribute(const QString &key) const
{
    for (const auto &[name, value] : attributes) {
        if (name == key)
            return true;
    }
    return false;
}

QString XmlNode::attribute(const QString &key, const QString &fallback) const
{
    for (const auto &[name, value] : attributes) {
        if (name == key)
            return value;
    }
    return fallback;
}

void XmlNode::setAttribute(const QString &key, const QString &value)
{
    for (auto &[name, old] : attributes) {
        if (name == key) {
            old = value;
            return;
        }
    }
    attributes.append({key, value});
}

void XmlNode::removeAttribute(const QString &key)
{
    attributes.removeIf([&key](const auto &a) { return a.first == key; });
}

QString XmlNode::innerText() const
{
    QString result;
    for (const XmlNode &child : children) {
        if (child.type == Type::Text || child.type == Type::CData)
            result += child.text;
    }
    return result;
}

void XmlNode::setInnerText(const QString &value)
{
    children.removeIf(
        [](const XmlNode &c) { return c.type == Type::Text || c.type == Type::CData; });
    XmlNode text;
    text.type = Type::Text;
    text.text = value;
    children.prepend(text);
}

QList<const XmlNode *> XmlNode::elements(const QString &elementName) const
{
    QList<const XmlNode *> result;
    for (const XmlNode &child : children) {
        if (child.type == Type::Element && (elementName.isEmpty() || child.name == elementName))
            result.append(&child);
    }
    return result;
}

const XmlNode *XmlNode::firstElement(const QString &elementName) const
{
    for (const XmlNode &child : children) {
        if (child.type == Type::Element && child.name == elementName)
            return &child;
    }
    return nullptr;
}

std::optional<XmlNode> readXml(const QByteArray &data, QString *error, QString *details)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (data.size() > MaxTemplateBytes)
        return fail(report::tr("The file is too large."));
    if (data.trimmed().isEmpty())
        return fail(report::tr("The file is empty."));
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(false);
    XmlNode root;
    bool haveRoot = false;
    QList<XmlNode *> stack;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            // Entities could expand without end or name outside files.
            return fail(report::tr("The file contains a document type definition (DTD), which a "
                                   "template must not contain."));
        case QXmlStreamReader::StartElement: {
            if (stack.size() >= MaxTemplateDepth)
                return fail(report::tr("The file's elements are nested too deeply."));
            XmlNode node;
            node.name = reader.qualifiedName().toString();
            for (const QXmlStreamAttribute &a : reader.attributes())
                node.attributes.append({a.qualifiedName().toString(), a.value().toString()});
            if (stack.isEmpty()) {
                if (haveRoot)
                    return fail(report::tr("The file has more than one root element."));
                root = std::move(node);
                haveRoot = true;
                stack.append(&root);
            } else {
                stack.last()->children.append(std::move(node));
                stack.append(&stack.last()->children.last());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.removeLast();
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction: {
            if (stack.isEmpty())
                break; // white space and remarks around the root element are not kept
            XmlNode node;
            if (token == QXmlStreamReader::Comment) {
                node.type = XmlNode::Type::Comment;
                node.text = reader.text().toString();
            } else if (token == QXmlStreamReader::ProcessingInstruction) {
                node.type = XmlNode::Type::ProcessingInstruction;
                node.name = reader.processingInstructionTarget().toString();
                node.text = reader.processingInstructionData().toString();
            } else {
                node.type = reader.isCDATA() ? XmlNode::Type::CData : XmlNode::Type::Text;
                node.text = reader.text().toString();
            }
            stack.last()->children.append(std::move(node));
            break;
        }
        case QXmlStreamReader::EntityReference:
            return fail(report::tr("The file contains an unknown entity \"%1\".")
                            .arg(reader.name().toString()));
        default:
            break;
        }
    }
    if (reader.hasError()) {
        if (details)
            *details = reader.errorString();
        return fail(report::tr("The file is not a valid XML document (line %1, column %2).")
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber()));
    }
    if (!haveRoot)
        return fail(report::tr("The file is empty."));
    return root;
}

namespace {

void writeNode(QXmlStreamWriter &writer, const XmlNode &node)
{
    switch (node.type) {
    case XmlNode::Type::Element:
        writer.writeStartElement(node.name);
        for (const auto &[name, value] : node.attributes)
            writer.writeAttribute(name, value);
        for (const XmlNode &child : node.children)
            writeNode(writer, child);
        writer.writeEndElement();
        break;
    case XmlNode::Type::Text:
        writer.writeCharacters(node.text);
        break;
    case XmlNode::Type::CData:
        writer.writeCDATA(node.text);
        break;
    case XmlNode::Type::Comment:
        writer.writeComment(node.text);
        break;
    case XmlNode::Type::ProcessingInstruction:
        writer.writeProcessingInstruction(node.name, node.text);
        break;
    }
}

} // namespace

QByteArray writeXml(const XmlNode &root)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    // The texts keep their own white space; indenting would add to it.
    writer.setAutoFormatting(false);
    writer.writeStartDocument();
    writer.writeCharacters(QStringLiteral("\n"));
    writeNode(writer, root);
    writer.writeEndDocument();
    return out;
}

} // namespace report
