/*
 * Parses template bytes into an XmlNode tree and writes such a tree back as UTF-8, with helpers to
 * read and edit attributes, text and child elements. readXml takes QXmlStreamReader tokens one by
 * one and hangs each new node under a stack of pointers to the open elements. It also records
 * character offsets, so keepAroundRoot can copy the text before and after the root as written from
 * a freshly decoded copy of the input. writeXml writes a new declaration, then the kept prolog,
 * then the tree through the recursive writeNode, then the kept epilog.
 */
#include "xmlnode.h"

#include "translations.h"

#include <QStringDecoder>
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
    // The value is replaced in place, so an existing attribute keeps its position in file order;
    // only a new key goes to the end. Only the first pair with that name changes.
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
    // Removes every pair with that name, duplicates included, unlike setAttribute, which touches
    // only the first.
    attributes.removeIf([&key](const auto &a) { return a.first == key; });
}

QString XmlNode::innerText() const
{
    QString result;
    // Only direct children count: text inside nested elements is left out, and comments are
    // skipped, so "a<!--x-->b" gives "ab".
    for (const XmlNode &child : children) {
        if (child.type == Type::Text || child.type == Type::CData)
            result += child.text;
    }
    return result;
}

void XmlNode::setInnerText(const QString &value)
{
    // Every direct text or CDATA child is dropped, wherever it stood. The single new Text child
    // goes first, and the other children keep their order after it. An empty value still leaves an
    // empty Text child.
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
        // An empty name matches every element child; text, comments and instructions are never
        // returned. The pointers point into children and are invalid once that list changes.
        if (child.type == Type::Element && (elementName.isEmpty() || child.name == elementName))
            result.append(&child);
    }
    return result;
}

const XmlNode *XmlNode::firstElement(const QString &elementName) const
{
    for (const XmlNode &child : children) {
        // Unlike in elements(), an empty name here is compared as it is, so it matches only an
        // element whose name is empty.
        if (child.type == Type::Element && child.name == elementName)
            return &child;
    }
    return nullptr;
}

namespace {

// The document decoded as the XML reader decoded it, whose character offsets index into it.
QString decodedDocument(const QByteArray &data, const QString &declaredEncoding)
{
    // A byte-order mark decides the encoding ahead of the declaration. Without one, the declared
    // encoding is used, or UTF-8 when none was declared. A name QStringDecoder does not know gives
    // an empty string, and keepAroundRoot then keeps nothing.
    if (const std::optional<QStringConverter::Encoding> bom
        = QStringConverter::encodingForData(data))
        return QStringDecoder(*bom).decode(data);
    QStringDecoder decoder(declaredEncoding.isEmpty() ? "UTF-8" : qPrintable(declaredEncoding));
    return decoder.isValid() ? QString(decoder.decode(data)) : QString();
}

bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The text around the root from the character offsets the reader gave: the end of the XML
// declaration, the end of the last token before the root, and the end of the root. The text
// between them is only comments, processing instructions and white space (the reader refused
// anything else), so it is kept as written rather than rebuilt from the reader's tokens, which
// leave out the white space.
void keepAroundRoot(XmlNode &root, const QByteArray &data, const QString &encoding,
                    qint64 declarationEnd, qint64 beforeRoot, qint64 rootEnd)
{
    const QString text = decodedDocument(data, encoding);
    qint64 rootStart = beforeRoot;
    while (rootStart < text.size() && isXmlSpace(text.at(rootStart)))
        ++rootStart;
    // The first character after the white space must be the root's '<', and the offsets must fit
    // the decoded text; otherwise prolog and epilog stay empty rather than taking the wrong text.
    if (declarationEnd > rootStart || rootStart >= text.size() || text.at(rootStart) != u'<'
        || rootEnd > text.size())
        return;
    // For "<?xml version="1.0"?>\n<!--c-->\n<r/>", declarationEnd is 21 and the root starts at 31,
    // so the prolog is the 10 characters "\n<!--c-->\n".
    root.prolog = text.mid(declarationEnd, rootStart - declarationEnd);
    // Everything after the root's closing token to the end, trailing white space included.
    root.epilog = text.mid(rootEnd);
}

} // namespace

std::optional<XmlNode> readXml(const QByteArray &data, QString *error, QString *details)
{
    // Every failure goes through here: it stores the message when error is given and returns
    // nullopt. details is set only for a malformed document.
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // Checked before any parsing, so oversized input is never read.
    if (data.size() > MaxTemplateBytes)
        return fail(report::tr("The file is too large."));
    // Input of only white space is reported as empty, not as malformed.
    if (data.trimmed().isEmpty())
        return fail(report::tr("The file is empty."));
    QXmlStreamReader reader(data);
    // Names stay qualified, prefixes included, so writeXml writes them back as they were read.
    reader.setNamespaceProcessing(false);
    XmlNode root;
    bool haveRoot = false;
    // Pointers to the open elements, innermost last. A pointer into a children list stays valid
    // because, while an element is open, only the innermost open element's list grows.
    QList<XmlNode *> stack;
    QString encoding;
    qint64 declarationEnd = 0;
    qint64 tokenEnd = 0;
    qint64 beforeRoot = 0;
    qint64 rootEnd = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // tokenEnd becomes the offset after this token. previousEnd is the offset after the token
        // before it, which for the root's start tag marks where the text before the root ends.
        const qint64 previousEnd = std::exchange(tokenEnd, reader.characterOffset());
        switch (token) {
        case QXmlStreamReader::StartDocument:
            // Without a declaration the reader's offset here is only how far it looked ahead.
            if (reader.documentVersion().isEmpty()) {
                // With no declaration, declarationEnd stays 0 and the prolog starts at the first
                // character.
                tokenEnd = 0;
            } else {
                declarationEnd = tokenEnd;
                encoding = reader.documentEncoding().toString();
            }
            break;
        case QXmlStreamReader::DTD:
            // Entities could expand without end or name outside files.
            return fail(report::tr("The file contains a document type definition (DTD), which a "
                                   "template must not contain."));
        case QXmlStreamReader::StartElement: {
            // The root is depth one, so at most MaxTemplateDepth elements nest; the check runs
            // before the node is added.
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
                // Only the root's start tag records where the prolog ends.
                beforeRoot = previousEnd;
                stack.append(&root);
            } else {
                stack.last()->children.append(std::move(node));
                // The child is appended first and its pointer taken from the list, so the stack
                // points at the stored node, not at the moved-from local.
                stack.append(&stack.last()->children.last());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.removeLast();
            if (stack.isEmpty())
                rootEnd = tokenEnd;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction: {
            if (stack.isEmpty())
                break; // kept as written by keepAroundRoot
            XmlNode node;
            if (token == QXmlStreamReader::Comment) {
                node.type = XmlNode::Type::Comment;
                node.text = reader.text().toString();
            } else if (token == QXmlStreamReader::ProcessingInstruction) {
                node.type = XmlNode::Type::ProcessingInstruction;
                node.name = reader.processingInstructionTarget().toString();
                node.text = reader.processingInstructionData().toString();
            } else {
                // CDATA stays a separate type so writeXml writes it back as CDATA rather than as
                // escaped text.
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
    // The reader stops at its first error, so the line and column are where reading stopped.
    if (reader.hasError()) {
        if (details)
            *details = reader.errorString();
        return fail(report::tr("The file is not a valid XML document (line %1, column %2).")
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber()));
    }
    // For example, a file with only a declaration and comments.
    if (!haveRoot)
        return fail(report::tr("The file is empty."));
    // The offsets are complete only now that the whole input has been read.
    keepAroundRoot(root, data, encoding, declarationEnd, beforeRoot, rootEnd);
    return root;
}

namespace {

// Recursion goes as deep as the tree; for a tree from readXml, that is at most MaxTemplateDepth.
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
        // writeCharacters escapes markup characters, so text read as "&lt;" is written the same
        // way.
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
    {
        // The declaration is the writer's own: what follows is UTF-8 whatever the file read was.
        QXmlStreamWriter declaration(&out);
        // Writes only the declaration; this writer goes out of scope before the prolog is appended
        // after it.
        declaration.writeStartDocument();
    }
    // An empty prolog (no declaration, nothing before the root, or offsets that did not fit)
    // becomes one line break, so the root starts on its own line.
    out += root.prolog.isEmpty() ? QByteArray("\n") : root.prolog.toUtf8();
    QByteArray body;
    {
        // A second writer, so the body gets no declaration of its own.
        QXmlStreamWriter writer(&body);
        // The texts keep their own white space; indenting would add to it.
        writer.setAutoFormatting(false);
        writeNode(writer, root);
    }
    out += body;
    out += root.epilog.toUtf8();
    return out;
}

} // namespace report
