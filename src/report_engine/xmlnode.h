#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// A template's XML kept whole: elements with their attributes in file order, texts, comments and
// processing instructions. The engine reads what it knows from it; a template saved again keeps
// everything else exactly.
namespace report {

struct XmlNode
{
    enum class Type { Element, Text, CData, Comment, ProcessingInstruction };
    Type type = Type::Element;
    QString name; // element name, or the target of a processing instruction
    QList<std::pair<QString, QString>> attributes;
    QString text; // Text, CData, Comment, ProcessingInstruction data
    QList<XmlNode> children;
    // A document's root only: what the file has between the XML declaration and the root element,
    // and after the root element (comments, processing instructions, white space), as written.
    QString prolog;
    QString epilog;

    bool hasAttribute(const QString &key) const;
    QString attribute(const QString &key, const QString &fallback = {}) const;
    void setAttribute(const QString &key, const QString &value);
    void removeAttribute(const QString &key);
    // The concatenated text and CDATA children: an element's content.
    QString innerText() const;
    void setInnerText(const QString &value);
    QList<const XmlNode *> elements(const QString &elementName = {}) const;
    const XmlNode *firstElement(const QString &elementName) const;
};

// Limits that keep a damaged or hostile template from hanging the program or eating memory.
inline constexpr qint64 MaxTemplateBytes = 16 * 1024 * 1024;
inline constexpr int MaxTemplateDepth = 64;

// Reads a document's root element with everything in it and around it; a DTD (entities), nesting
// deeper than MaxTemplateDepth or a malformed document gives nullopt and a Czech error; the XML
// reader's own words for a malformed document go to `details`.
std::optional<XmlNode> readXml(const QByteArray &data, QString *error, QString *details = nullptr);
QByteArray writeXml(const XmlNode &root);

} // namespace report
