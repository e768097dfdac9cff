#pragma once

#include "designmodel.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPointF>
#include <QString>

// The designer's drawing area: the page at its paper size with its margins, rulers in mm, the
// bands as labelled strips in their order and their objects drawn as the report draws them.
// Objects are selected by click, Shift+click or a rubber band, moved by mouse or arrow keys,
// resized with handles, snapped to the grid and to other objects (with guide lines while
// dragging). Every change goes through the model, so it is one undo step.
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

signals:
    void selectionChanged();
    void currentBandChanged(int band);
    void zoomChanged(double percent);
    // An object was placed by the insert mode or a drop; the designer may start editing it.
    void objectInserted(report::ObjectRef object);

protected:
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
    void dropEvent(QDropEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace report
