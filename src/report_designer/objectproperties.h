#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// The properties the designer edits, one row each: the attribute in the template, the
// inspector's field for it (objectName, label, kind of editor, choices), the object kinds or
// band types that have it, and the value the engine takes when the attribute is missing. The
// inspector builds its fields from this table; the model reads it to leave defaults unwritten.
namespace report {

struct PropertyRow
{
    enum class Section { Content, Font, Layout, Frame, Band, Position };
    enum class Editor {
        None, // not shown; only its default counts
        Line,
        Expression,
        Number,
        Check,
        Choice,
        EditableChoice,
        Colour,
        FontFamily,
        FrameSides,
        Text, // the text object's content (no attribute)
        PictureFile, // a picture's data, chosen from a file (no attribute)
    };

    Section section;
    const char *name; // the editor's objectName
    const char *label; // English; shown through report::tr
    QString attribute;
    Editor editor;
    QStringList kinds; // object kinds; for the band section, band type names
    QString fallback; // what the engine takes when the attribute is missing
    QList<std::pair<QString, QString>> choices = {}; // value and label (through report::tr)
    double most = 0; // Number: the greatest value

    bool isBand() const { return section == Section::Band; }
    // The fallback for an object of `kind` (a rectangle is framed on all sides by default).
    QString fallbackFor(const QString &kind) const;
};

const QList<PropertyRow> &propertyRows();

// Whether `value` is what the engine takes anyway for an object of `kind` without the attribute.
bool isDefaultValue(const QString &kind, const QString &attribute, const QString &value);

} // namespace report
