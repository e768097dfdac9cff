#pragma once

#include "designernames.h"
#include "designmodel.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <memory>

// The designer's drawing area: the page at its paper size with its margins, rulers in mm, the
// bands as labelled strips in their order and their objects drawn as the report draws them.
// Objects are selected by click, Shift+click or a rubber band, moved by mouse or arrow keys,
// resized with handles, snapped to the grid and to other objects (with guide lines while
// dragging). Every change goes through the model, so it is one undo step. The bands stand in the
// order they print, whatever order the template holds them in. Its parts: canvascache (drawn
// objects), canvasgeometry (zoom, pixels and mm), canvassnapping, canvasgestures, canvasdrop,
// canvaspainting.
namespace report {

// A field, variable or system value dragged from the designer's data tree.
inline constexpr const char *ExpressionMimeType = "application/x-report-expression";

class DesignerCanvas : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit DesignerCanvas(DesignModel *model, QWidget *parent = nullptr);
    ~DesignerCanvas() override;

    enum class ZoomMode { FitPage, FitWidth, Percent };
    void setZoom(ZoomMode mode, double percent = 100);
    ZoomMode zoomMode() const;
    double zoomPercent() const; // what is shown now, also in the fit modes

    struct Grid
    {
        double stepMm = 2.5;
        bool visible = true;
        bool snap = true;
    };
    void setGrid(const Grid &grid);
    Grid grid() const;

    // The names the expressions may use, checked as the inspector checks them. Until this is
    // called only expressions that do not parse are marked.
    void setNames(const DesignerNames &names);
    // Why an object is marked (an expression that does not parse or an unknown name, Czech or
    // translated); empty when it is not.
    QString objectProblem(ObjectRef object) const;

    QList<ObjectRef> selection() const;
    void setSelection(const QList<ObjectRef> &objects);
    void selectAll(); // every object of the current band
    int currentBand() const; // the band last clicked or holding the selection; -1 none
    void setCurrentBand(int band);

    // The next click (or drag) on a band places an object of `kind` there ("text", "line",
    // "rect", "picture", "checkbox", "barcode"); an empty kind returns to selecting.
    void setInsertKind(const QString &kind);
    QString insertKind() const;

    enum class Align { Left, HCenter, Right, Top, VCenter, Bottom };
    void alignSelection(Align align); // to the first selected object
    void distributeSelection(Qt::Orientation orientation); // equal gaps, at least 3 objects
    void nudgeSelection(QPointF deltaMm); // one undo step

    // Geometry between the viewport's pixels and a band's millimetres (tests, tool tips).
    QPoint viewPointFromMm(int band, QPointF mm) const;
    QPointF mmFromViewPoint(QPoint point, int *band = nullptr) const; // band -1: none there
    ObjectRef objectAt(QPoint point) const; // the topmost object there; invalid when none

signals:
    void selectionChanged();
    void currentBandChanged(int band);
    void zoomChanged(double percent);
    // An object was placed by the insert mode or a drop; the designer may start editing it.
    void objectInserted(report::ObjectRef object);
    // The insert mode changed (an object was placed, or Escape ended it).
    void insertKindChanged(const QString &kind);
    // An object was double-clicked: the designer may open its editor.
    void editRequested(report::ObjectRef object);
    // A band's caption was double-clicked: the designer may show the band's properties.
    void bandEditRequested(int band);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    class Private;
    friend class CanvasGestures;
    friend class CanvasDrop;
    std::unique_ptr<Private> d;
};

} // namespace report
