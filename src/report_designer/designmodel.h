#pragma once

#include "report_engine/compiledtemplate.h"
#include "report_engine/xmlnode.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <utility>

class QUndoStack;

// The template as the designer edits it: typed access to the bands and objects of its first
// page over the template's XML, which keeps everything the engine does not know. Every change
// is one step of the undo stack; undoing all steps gives back the XML as it was loaded.
namespace report {

struct ObjectRef
{
    int band = -1; // index among the page's bands
    int index = -1; // index among the band's objects (elements that the engine draws)
    bool isValid() const { return band >= 0 && index >= 0; }
    bool operator==(const ObjectRef &) const = default;
};

// A length or other number as the template format writes it: a decimal point, at most two
// decimals, no trailing zeros ("12.5", "0", "-3.25").
QString formatNumber(double value);

struct PageSetup
{
    QSizeF size {210, 297}; // mm, as width × height of the sheet upright
    bool landscape = false;
    QMarginsF margins {10, 10, 10, 10};
    bool operator==(const PageSetup &) const = default;
};

class DesignModel : public QObject
{
    Q_OBJECT
public:
    explicit DesignModel(QObject *parent = nullptr);
    ~DesignModel() override;

    // A template from a file, or from XML already read (e.g. the report module's loaded one).
    bool load(const QString &path, QString *error);
    void setXml(const XmlNode &root, const QString &fileName);
    const XmlNode &xml() const;
    QString fileName() const;

    // Writes the XML to `path` (the loaded file when empty), complete or not at all; the file
    // then counts as saved (isModified() false) and becomes fileName().
    // A failure gives the file error's message and details (safefilewriter.h).
    bool save(const QString &path, QString *error, QString *details = nullptr);
    bool isModified() const; // anything changed since loading or the last save

    QUndoStack *undoStack() const;

    // Page
    PageSetup pageSetup() const;
    void setPageSetup(const PageSetup &setup);

    // Bands, in their order on the page. Properties are the band element's attributes by their
    // names in the template format ("type", "name", "height", "dataset", "condition",
    // "keepTogether", "newPage", "repeatOnNewPage", "visible", "masterField", "detailField").
    int bandCount() const;
    BandType bandType(int band) const;
    QString bandName(int band) const; // the name, or the type's name when it has none
    double bandHeight(int band) const;
    QString bandAttribute(int band, const QString &name) const;
    void setBandAttribute(int band, const QString &name, const QString &value);
    // Inserts a band of `type` at `index` (height 10 mm), giving it a unique name; returns index.
    int addBand(int index, BandType type);
    void removeBand(int band);
    void moveBand(int from, int to);

    // Objects of a band: "text", "line", "rect", "picture", "checkbox", "barcode". Attributes
    // and texts as in the template format; rectangles in mm within the band.
    int objectCount(int band) const;
    QString objectKind(ObjectRef object) const;
    QRectF objectRect(ObjectRef object) const;
    QString objectAttribute(ObjectRef object, const QString &name) const;
    QString objectText(ObjectRef object) const; // a text's content, a picture's data
    ObjectRef addObject(int band, const QString &kind, const QRectF &rect,
                        const QHash<QString, QString> &attributes = {}, const QString &text = {});
    // Several objects in one step each (a selection changes at once).
    void removeObjects(const QList<ObjectRef> &objects);
    void setObjectRects(const QList<std::pair<ObjectRef, QRectF>> &rects);
    // Moves the objects by `deltaMm`; consecutive nudges of the same objects are one undo step.
    void nudgeObjects(const QList<ObjectRef> &objects, QPointF deltaMm);
    void setObjectsAttribute(const QList<ObjectRef> &objects, const QString &name,
                             const QString &value); // an empty value removes the attribute
    void setObjectText(ObjectRef object, const QString &text);
    // The same text in several objects as one step; `continuing` merges it into the previous
    // step when that set the text of the same objects (typing is one step, not one per key).
    void setObjectsText(const QList<ObjectRef> &objects, const QString &text, bool continuing);
    // Moves an object to another band, keeping its place on the page where possible.
    ObjectRef moveObjectToBand(ObjectRef object, int band, const QRectF &rect);
    void bringToFront(const QList<ObjectRef> &objects);
    void sendToBack(const QList<ObjectRef> &objects);

    // Clipboard: the objects' XML, and pasting it into a band (offset in mm).
    QByteArray copyObjects(const QList<ObjectRef> &objects) const;
    QList<ObjectRef> pasteObjects(int band, const QByteArray &data, QPointF offset);

signals:
    // After any change, undo or redo; the designer redraws and rebuilds its lists.
    void changed();

private:
    // Objects stay on the printable width and below their band's top; a band grows to hold an
    // object placed past its bottom, in the same step.
    void keepInside(const QList<ObjectRef> &objects);

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace report
