#pragma once

#include "designernames.h"
#include "designmodel.h"
#include "report_engine/compiledtemplate.h"
#include "report_engine/document.h"
#include "report_engine/textmeasurer.h"

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <memory>
#include <optional>

// The canvas's cache of drawn objects: the template compiled once per change, each object drawn
// alone as the report draws it (a page of its own in `doc`), with why its expressions would not
// print, and the bands in the order they print. Rebuilt only when the model or the known names
// change, so painting and hit tests never compile anything.
namespace report {

class CanvasCache
{
public:
    struct Object
    {
        QString kind;
        QRectF rect; // mm within the band, as the model has it
        int page = -1; // in `doc`: the object drawn alone; -1 = outline only
        QString problem; // why its expression is marked; empty = none
        bool framed = false;
    };

    struct Band
    {
        BandType type = BandType::Unknown;
        QString name;
        QString caption;
        double heightMm = 0;
        bool visible = true;
        QList<Object> objects;
    };

    explicit CanvasCache(const DesignModel *model) : m_model(model) { }

    // Marks the cache stale; the next ensure() rebuilds it. True when it was rebuilt.
    void invalidate() { m_dirty = true; }
    bool ensure();

    // The names expressions may use; until set only expressions that do not parse are marked.
    // False when they are the names already known.
    bool setNames(const DesignerNames &names);

    QSizeF paperMm {210, 297};
    QMarginsF marginsMm {10, 10, 10, 10};
    QList<Band> bands; // indexed as the model's bands
    QList<int> order; // the bands' indices in the order they print, top to bottom
    std::unique_ptr<Document> doc;

    bool exists(ObjectRef ref) const;
    const Object &object(ObjectRef ref) const { return bands[ref.band].objects[ref.index]; }

private:
    void rebuild();
    void draw(Object &object, ObjectRef ref, const CompiledObject &compiledObject);
    void placeText(Item &item, const CompiledObject &compiledObject, const Style &style,
                   const QString &text);
    QString problemOf(const QString &source) const;

    const DesignModel *m_model;
    bool m_dirty = true;
    TextMeasurer m_measurer; // the layout's own: a text breaks on the canvas as on paper
    std::optional<DesignerNames> m_names;
};

} // namespace report
