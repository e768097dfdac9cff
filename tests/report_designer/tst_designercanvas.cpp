/*
 * Drives DesignerCanvas with simulated mouse, key, wheel and drag-and-drop events over a
 * DesignModel loaded from a three-band template. It checks object rectangles in millimetres, the
 * selection, undo-stack counts, signals and rendered pixels. init parses Template, gives the model
 * to a new canvas of 1000 x 800 at 100 % zoom with a 2.5 mm grid, and waits until the window is
 * exposed so pixel mapping works. Tests give positions as band-local millimetres, which at() turns
 * into viewport points. Most edits are expected to push exactly one undo step, and several tests
 * undo to check the model is restored.
 */
#include "report_designer/designercanvas.h"
#include "report_designer/designernames.h"
#include "report_designer/designmodel.h"
#include "report_engine/translations.h"
#include "report_engine/xmlnode.h"

#include <QDir>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <QWheelEvent>

using namespace report;

namespace {

// Band 0 a page header, band 1 the data band with objects A, B, C, band 2 a page footer. C's
// edges lie off the 2.5 mm grid, so a snap to them is told from a snap to the grid.
const char *const Template = R"(<report name="Zkouška">
  <page width="210" height="297" left="10" top="10" right="10" bottom="10">
    <band type="pageHeader" name="Hlavicka" height="20">
      <text left="0" top="0" width="40" height="5">Hlava</text>
    </band>
    <band type="masterData" name="Data" dataset="frxDBDataset1" height="30">
      <text left="10" top="5" width="20" height="5">[frxDBDataset1."Nazev"]</text>
      <text left="50" top="5" width="20" height="5">B</text>
      <text left="101.3" top="10" width="30" height="5">C</text>
    </band>
    <band type="pageFooter" height="10"/>
  </page>
</report>)";

// ObjectRef is band then index: A, B and C are objects 0 to 2 of the data band. A is (10, 5, 20 x
// 5), B is (50, 5, 20 x 5) and C is (101.3, 10, 30 x 5).
constexpr ObjectRef A {1, 0};
constexpr ObjectRef B {1, 1};
constexpr ObjectRef C {1, 2};

bool near(const QRectF &a, const QRectF &b)
{
    // The 0.011 mm tolerance absorbs rounding of results such as 55.65 while still telling apart
    // positions 0.1 mm apart.
    const double e = 0.011;
    return std::abs(a.x() - b.x()) < e && std::abs(a.y() - b.y()) < e
        && std::abs(a.width() - b.width()) < e && std::abs(a.height() - b.height()) < e;
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// Needed so signal arguments can be read back with value<ObjectRef>().
Q_DECLARE_METATYPE(report::ObjectRef)

class TestDesignerCanvas : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DesignModel> model;
    std::unique_ptr<DesignerCanvas> canvas;

    // Mouse events go to the viewport because the canvas scrolls and the viewport is what receives
    // them.
    QWidget *view() const { return canvas->viewport(); }
    QPoint at(int band, double x, double y) const { return canvas->viewPointFromMm(band, {x, y}); }

    // A left-button drag through a few steps, as a hand would move.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        // Four intermediate moves make the canvas see a drag rather than a jump. The last step
        // lands exactly on to, and modifiers are given only on press and release.
        QTest::mousePress(view(), Qt::LeftButton, modifiers, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(view(), from + (to - from) * i / 4);
        QTest::mouseRelease(view(), Qt::LeftButton, modifiers, to);
    }

    QList<ObjectRef> refs(const QString &names) const
    {
        QList<ObjectRef> result;
        // Any letter other than A or B maps to C. Order is kept, so "BCA" compares an ordered
        // selection.
        for (QChar c : names)
            result.append(c == QLatin1Char('A') ? A : c == QLatin1Char('B') ? B : C);
        return result;
    }

private slots:
    void init()
    {
        QString error;
        const std::optional<XmlNode> root = readXml(QByteArray(Template), &error);
        QVERIFY2(root, qPrintable(error));
        model = std::make_unique<DesignModel>();
        model->setXml(*root, QString());
        canvas = std::make_unique<DesignerCanvas>(model.get());
        canvas->resize(1000, 800);
        // 2.5 mm grid with both flags on. moveWithoutSnap clears the third flag to stop snapping;
        // dragShowsTheTargetBand clears the second.
        canvas->setGrid({2.5, true, true});
        canvas->setZoom(DesignerCanvas::ZoomMode::Percent, 100);
        canvas->show();
        QVERIFY(QTest::qWaitForWindowExposed(canvas.get()));
    }

    void cleanup()
    {
        canvas.reset();
        model.reset();
    }

    void viewPointsRoundTrip()
    {
        int band = -1;
        // at() rounds to whole pixels, so the way back is checked within 0.3 mm. (60, 7.5) lies
        // inside B, while (90, 25) is empty.
        const QPointF mm = canvas->mmFromViewPoint(at(1, 50, 5), &band);
        QCOMPARE(band, 1);
        QVERIFY(std::abs(mm.x() - 50) < 0.3 && std::abs(mm.y() - 5) < 0.3);
        QCOMPARE(canvas->objectAt(at(1, 60, 7.5)), B);
        QVERIFY(!canvas->objectAt(at(1, 90, 25)).isValid());
    }

    void clickSelects_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("after");
        QTest::newRow("object") << "" << 60.0 << 7.5 << false << "B";
        QTest::newRow("another replaces") << "A" << 60.0 << 7.5 << false << "B";
        QTest::newRow("shift adds") << "A" << 60.0 << 7.5 << true << "AB";
        // Shift-clicking inside A while A and B are selected removes A.
        QTest::newRow("shift removes") << "AB" << 20.0 << 7.5 << true << "B";
        QTest::newRow("empty place clears") << "AB" << 90.0 << 25.0 << false << "";
        // A plain click on an already selected object reduces the selection to it alone.
        QTest::newRow("one of several") << "ABC" << 115.0 << 12.5 << false << "C";
    }

    void clickSelects()
    {
        QFETCH(QString, before);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, shift);
        QFETCH(QString, after);
        canvas->setSelection(refs(before));
        QTest::mouseClick(view(), Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier,
                          at(1, x, y));
        QCOMPARE(canvas->selection(), refs(after));
        if (!after.isEmpty())
            QCOMPARE(canvas->currentBand(), 1);
    }

    void rubberBandSelects()
    {
        QSignalSpy changed(canvas.get(), &DesignerCanvas::selectionChanged);
        // The rectangle from (45, 2) to (140, 20) encloses B and C but not A, which starts at x
        // 10.
        drag(at(1, 45, 2), at(1, 140, 20));
        QCOMPARE(canvas->selection(), refs(QStringLiteral("BC")));
        QVERIFY(!changed.isEmpty());
        // With Shift the rubber band adds to what is selected.
        drag(at(1, 5, 1), at(1, 35, 12), Qt::ShiftModifier);
        // The Shift rubber band appends A after the existing selection.
        QCOMPARE(canvas->selection(), refs(QStringLiteral("BCA")));
    }

    void moveByMouseSnapsToGrid_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<QRectF>("expected");
        // B at (50, 5) moved by (10.3, 4.9) reaches (60.3, 9.9) and snaps to (60, 10). -8.8 gives
        // 41.2 and then 40, and (3.7, 2.8) gives (53.7, 7.8) and then (52.5, 7.5).
        QTest::newRow("right and down") << 10.3 << 4.9 << QRectF(60, 10, 20, 5);
        QTest::newRow("left") << -8.8 << 0.4 << QRectF(40, 5, 20, 5);
        QTest::newRow("down a little") << 3.7 << 2.8 << QRectF(52.5, 7.5, 20, 5);
    }

    void moveByMouseSnapsToGrid()
    {
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(QRectF, expected);
        const int steps = model->undoStack()->count();
        drag(at(1, 60, 7.5), at(1, 60 + dx, 7.5 + dy));
        QVERIFY2(near(model->objectRect(B), expected), qPrintable(describe(model->objectRect(B))));
        QCOMPARE(canvas->selection(), QList<ObjectRef>({B}));
        // The whole drag is one step.
        QCOMPARE(model->undoStack()->count(), steps + 1);
        model->undoStack()->undo();
        QVERIFY(near(model->objectRect(B), QRectF(50, 5, 20, 5)));
    }

    void moveTwoObjectsTogether()
    {
        canvas->setSelection(refs(QStringLiteral("AB")));
        const int steps = model->undoStack()->count();
        // Both selected objects move by the same 5 mm, and the move is one undo step for both.
        drag(at(1, 60, 7.5), at(1, 65, 12.5));
        QVERIFY(near(model->objectRect(A), QRectF(15, 10, 20, 5)));
        QVERIFY(near(model->objectRect(B), QRectF(55, 10, 20, 5)));
        QCOMPARE(model->undoStack()->count(), steps + 1);
    }

    void moveSnapsToAnotherObjectsEdge()
    {
        // B's left edge dragged close to C's right edge (131.3) snaps to it, not to the grid.
        drag(at(1, 60, 7.5), at(1, 60 + 81.8, 7.5));
        // 50 + 81.8 = 131.8 lies 0.5 mm from C's edge at 131.3 and 0.7 mm from the grid line at
        // 132.5.
        QVERIFY2(near(model->objectRect(B), QRectF(131.3, 5, 20, 5)),
                 qPrintable(describe(model->objectRect(B))));
    }

    void moveWithoutSnap()
    {
        // With snapping off, B lands at 50 + 10 = 60, within pixel rounding.
        canvas->setGrid({2.5, true, false});
        drag(at(1, 60, 7.5), at(1, 70, 7.5));
        const QRectF r = model->objectRect(B);
        QVERIFY2(std::abs(r.x() - 60) < 0.3 && std::abs(r.y() - 5) < 0.3, qPrintable(describe(r)));
    }

    void moveIntoAnotherBand()
    {
        // A is grabbed 2.5 mm below its top and released at 12.5 mm in the header, so its top
        // lands at 10. It leaves band 1 for band 0, and the selection switches to its new
        // reference there.
        drag(at(1, 20, 7.5), at(0, 20, 12.5));
        QCOMPARE(model->objectCount(0), 2);
        QCOMPARE(model->objectCount(1), 2);
        QCOMPARE(canvas->selection().size(), 1);
        const ObjectRef moved = canvas->selection().first();
        QCOMPARE(moved.band, 0);
        QCOMPARE(model->objectText(moved), QStringLiteral("[frxDBDataset1.\"Nazev\"]"));
        QVERIFY2(near(model->objectRect(moved), QRectF(10, 10, 20, 5)),
                 qPrintable(describe(model->objectRect(moved))));
        model->undoStack()->undo();
        QCOMPARE(model->objectCount(0), 1);
        QCOMPARE(model->objectCount(1), 3);
    }

    void moveByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QPointF>("topLeft");
        // Plain arrows move by one grid step of 2.5 mm; Alt or Ctrl moves by 0.1 mm.
        QTest::newRow("right: grid step")
            << int(Qt::Key_Right) << Qt::KeyboardModifiers() << QPointF(52.5, 5);
        QTest::newRow("left: grid step")
            << int(Qt::Key_Left) << Qt::KeyboardModifiers() << QPointF(47.5, 5);
        QTest::newRow("down: grid step")
            << int(Qt::Key_Down) << Qt::KeyboardModifiers() << QPointF(50, 7.5);
        QTest::newRow("up: grid step")
            << int(Qt::Key_Up) << Qt::KeyboardModifiers() << QPointF(50, 2.5);
        QTest::newRow("alt right: fine")
            << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::AltModifier) << QPointF(50.1, 5);
        QTest::newRow("ctrl down: fine")
            << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ControlModifier) << QPointF(50, 5.1);
    }

    void moveByKeys()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QPointF, topLeft);
        canvas->setSelection({B});
        QTest::keyClick(canvas.get(), Qt::Key(key), modifiers);
        QVERIFY2(near(model->objectRect(B), QRectF(topLeft, QSizeF(20, 5))),
                 qPrintable(describe(model->objectRect(B))));
    }

    void resizeWithHandles_data()
    {
        QTest::addColumn<double>("handleX");
        QTest::addColumn<double>("handleY");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<QRectF>("expected");
        // C is (101.3, 10, 30 x 5); a dragged edge snaps to the grid.
        QTest::newRow("bottom right") << 131.3 << 15.0 << 8.9 << 5.2 << QRectF(101.3, 10, 38.7, 10);
        QTest::newRow("right") << 131.3 << 12.5 << -6.0 << 3.0 << QRectF(101.3, 10, 23.7, 5);
        QTest::newRow("bottom") << 116.3 << 15.0 << 0.0 << 7.4 << QRectF(101.3, 10, 30, 12.5);
        QTest::newRow("top left") << 101.3 << 10.0 << -3.6 << -5.1 << QRectF(97.5, 5, 33.8, 10);
    }

    void resizeWithHandles()
    {
        QFETCH(double, handleX);
        QFETCH(double, handleY);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(QRectF, expected);
        canvas->setSelection({C});
        const int steps = model->undoStack()->count();
        drag(at(1, handleX, handleY), at(1, handleX + dx, handleY + dy));
        QVERIFY2(near(model->objectRect(C), expected), qPrintable(describe(model->objectRect(C))));
        QCOMPARE(model->undoStack()->count(), steps + 1);
    }

    void alignLeft()
    {
        canvas->setSelection({B, C});
        const int steps = model->undoStack()->count();
        // C takes B's left edge at 50 while B stays, and both changes form one undo step.
        canvas->alignSelection(DesignerCanvas::Align::Left);
        QVERIFY(near(model->objectRect(C), QRectF(50, 10, 30, 5)));
        QVERIFY(near(model->objectRect(B), QRectF(50, 5, 20, 5)));
        QCOMPARE(model->undoStack()->count(), steps + 1);
    }

    void alignOthers_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<QRectF>("expected"); // of C, aligned to B (50, 5, 20 x 5)
        // Right: B's right edge 70 minus C's width 30 gives 40. Centre: B's centre 60 gives 45.
        // Top and bottom both give y 5 because B and C are equally tall.
        QTest::newRow("right") << int(DesignerCanvas::Align::Right) << QRectF(40, 10, 30, 5);
        QTest::newRow("centre") << int(DesignerCanvas::Align::HCenter) << QRectF(45, 10, 30, 5);
        QTest::newRow("top") << int(DesignerCanvas::Align::Top) << QRectF(101.3, 5, 30, 5);
        QTest::newRow("bottom") << int(DesignerCanvas::Align::Bottom) << QRectF(101.3, 5, 30, 5);
    }

    void alignOthers()
    {
        QFETCH(int, align);
        QFETCH(QRectF, expected);
        canvas->setSelection({B, C});
        canvas->alignSelection(DesignerCanvas::Align(align));
        QVERIFY2(near(model->objectRect(C), expected), qPrintable(describe(model->objectRect(C))));
    }

    void distributeThree()
    {
        // Widths 20 + 20 + 30 between 10 and 131.3: gaps of 25.65.
        canvas->setSelection({C, A, B});
        const int steps = model->undoStack()->count();
        // 131.3 - 10 = 121.3, less 70 of widths, leaves 51.3 for two gaps. B lands at 10 + 20 +
        // 25.65 = 55.65. The outer objects stay put although the selection lists them out of
        // order.
        canvas->distributeSelection(Qt::Horizontal);
        QVERIFY(near(model->objectRect(A), QRectF(10, 5, 20, 5)));
        QVERIFY2(near(model->objectRect(B), QRectF(55.65, 5, 20, 5)),
                 qPrintable(describe(model->objectRect(B))));
        QVERIFY(near(model->objectRect(C), QRectF(101.3, 10, 30, 5)));
        QCOMPARE(model->undoStack()->count(), steps + 1);
    }

    void deleteKeyRemovesSelection()
    {
        canvas->setSelection({A, C});
        // With A and C gone, B shifts to index 0 and the selection empties.
        QTest::keyClick(canvas.get(), Qt::Key_Delete);
        QCOMPARE(model->objectCount(1), 1);
        QCOMPARE(model->objectText({1, 0}), QStringLiteral("B"));
        QVERIFY(canvas->selection().isEmpty());
        model->undoStack()->undo();
        QCOMPARE(model->objectCount(1), 3);
    }

    void selectionFollowsTheModel()
    {
        canvas->setSelection({B, C});
        model->removeObjects({A});
        // C's place is gone; B's index now names C.
        QCOMPARE(canvas->selection(), QList<ObjectRef>({B}));
    }

    void insertByClick_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRectF>("expected");
        // The click at (20.4, 19.8) snaps to (20, 20). Each kind then gets its own default size.
        QTest::newRow("text") << "text" << QRectF(20, 20, 40, 5);
        QTest::newRow("rect") << "rect" << QRectF(20, 20, 30, 15);
        QTest::newRow("checkbox") << "checkbox" << QRectF(20, 20, 5, 5);
    }

    void insertByClick()
    {
        QFETCH(QString, kind);
        QFETCH(QRectF, expected);
        QSignalSpy inserted(canvas.get(), &DesignerCanvas::objectInserted);
        canvas->setInsertKind(kind);
        QTest::mouseClick(view(), Qt::LeftButton, {}, at(1, 20.4, 19.8));
        QCOMPARE(model->objectCount(1), 4);
        const ObjectRef placed {1, 3};
        QCOMPARE(model->objectKind(placed), kind);
        QVERIFY2(near(model->objectRect(placed), expected),
                 qPrintable(describe(model->objectRect(placed))));
        // The new object is appended as index 3, announced once by objectInserted and selected.
        // The insert kind is cleared, so the next click selects again.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().first().value<ObjectRef>(), placed);
        QCOMPARE(canvas->selection(), QList<ObjectRef>({placed}));
        QVERIFY(canvas->insertKind().isEmpty());
    }

    void insertByDrag()
    {
        canvas->setInsertKind(QStringLiteral("rect"));
        // (140, 2.4) snaps to (140, 2.5) and (170.2, 22.6) to (170, 22.5), giving 30 x 20.
        drag(at(1, 140, 2.4), at(1, 170.2, 22.6));
        QCOMPARE(model->objectCount(1), 4);
        QVERIFY2(near(model->objectRect({1, 3}), QRectF(140, 2.5, 30, 20)),
                 qPrintable(describe(model->objectRect({1, 3}))));
    }

    void lineIsPlacedSelectedAndBent()
    {
        canvas->setInsertKind(QStringLiteral("line"));
        // (180.2, 25.4) snaps to (180, 25), so the line's height is 0.
        drag(at(1, 140, 25), at(1, 180.2, 25.4));
        const ObjectRef line {1, 3};
        QCOMPARE(model->objectKind(line), QStringLiteral("line"));
        QVERIFY2(near(model->objectRect(line), QRectF(140, 25, 40, 0)),
                 qPrintable(describe(model->objectRect(line))));
        canvas->setSelection({});
        // A line without height is still hit near it.
        QTest::mouseClick(view(), Qt::LeftButton, {}, at(1, 160, 25.3));
        QCOMPARE(canvas->selection(), QList<ObjectRef>({line}));
        // Its end moves alone; the start stays.
        drag(at(1, 180, 25), at(1, 170.1, 20.2));
        QVERIFY2(near(model->objectRect(line), QRectF(140, 25, 30, -5)),
                 qPrintable(describe(model->objectRect(line))));
    }

    void doubleClicksAskForEditing()
    {
        QSignalSpy edit(canvas.get(), &DesignerCanvas::editRequested);
        QSignalSpy band(canvas.get(), &DesignerCanvas::bandEditRequested);
        QTest::mouseDClick(view(), Qt::LeftButton, {}, at(1, 60, 7.5));
        QCOMPARE(edit.size(), 1);
        QCOMPARE(edit.first().first().value<ObjectRef>(), B);
        // A point 2 mm above band 2's origin still counts as band 2, asks for band editing and
        // makes that band current.
        QTest::mouseDClick(view(), Qt::LeftButton, {}, at(2, 50, -2));
        QCOMPARE(band.size(), 1);
        QCOMPARE(band.first().first().toInt(), 2);
        QCOMPARE(canvas->currentBand(), 2);
    }

    void rightClickSelectsTheObjectUnderIt()
    {
        canvas->setSelection({A, B});
        // Right-clicking an object that is already selected keeps the whole selection;
        // right-clicking an unselected one replaces it.
        QTest::mouseClick(view(), Qt::RightButton, {}, at(1, 60, 7.5));
        QCOMPARE(canvas->selection(), refs(QStringLiteral("AB")));
        QTest::mouseClick(view(), Qt::RightButton, {}, at(1, 115, 12.5));
        QCOMPARE(canvas->selection(), QList<ObjectRef>({C}));
    }

    void escapeEndsInsertMode()
    {
        QSignalSpy changed(canvas.get(), &DesignerCanvas::insertKindChanged);
        canvas->setInsertKind(QStringLiteral("text"));
        QTest::keyClick(canvas.get(), Qt::Key_Escape);
        QVERIFY(canvas->insertKind().isEmpty());
        // insertKindChanged fires once when the kind is set and once more on Escape.
        QCOMPARE(changed.size(), 2);
        QTest::mouseClick(view(), Qt::LeftButton, {}, at(1, 90, 25));
        QCOMPARE(model->objectCount(1), 3);
    }

    void dropExpression_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        // On the data band a field becomes a bracketed expression. On the header band the caption
        // is used when the drag carries one, otherwise the bracketed expression. A variable on the
        // footer is bracketed.
        QTest::newRow("field on data band") << 1 << "frxDBDataset1.\"Nazev\""
                                            << "Název"
                                            << "[frxDBDataset1.\"Nazev\"]";
        QTest::newRow("caption on header band") << 0 << "frxDBDataset1.\"Nazev\""
                                                << "Název"
                                                << "Název";
        QTest::newRow("variable on footer band") << 2 << "Uziv_Nazev"
                                                 << ""
                                                 << "[Uziv_Nazev]";
        QTest::newRow("no caption on header band") << 0 << "Date"
                                                   << ""
                                                   << "[Date]";
    }

    void dropExpression()
    {
        QFETCH(int, band);
        QFETCH(QString, expression);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QMimeData mime;
        mime.setData(QLatin1String(ExpressionMimeType), expression.toUtf8());
        if (!caption.isEmpty())
            mime.setText(caption);
        const int before = model->objectCount(band);
        const QPointF pos = at(band, 60.2, 2.4);
        // The drop is only sent after the enter and move events have been accepted.
        QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(view(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(pos.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(view(), &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(view(), &drop);
        // The text is appended at (60.2, 2.4), snapped to (60, 2.5), with the default 40 x 5 size.
        QCOMPARE(model->objectCount(band), before + 1);
        const ObjectRef placed {band, before};
        QCOMPARE(model->objectKind(placed), QStringLiteral("text"));
        QCOMPARE(model->objectText(placed), text);
        QVERIFY2(near(model->objectRect(placed).translated(0, 0), QRectF(60, 2.5, 40, 5)),
                 qPrintable(describe(model->objectRect(placed))));
    }

    // While a field is dragged over a band, that band is tinted and the place of the new text
    // outlined; the other bands stay as they were, and leaving the canvas clears it all.
    void dragShowsTheTargetBand()
    {
        canvas->setGrid({2.5, false, true});
        QMimeData mime;
        mime.setData(QLatin1String(ExpressionMimeType), QByteArray("[Date]"));
        // The reference image is taken before the drag begins, so any difference comes from the
        // drag.
        const QImage before = view()->grab().toImage();
        const QPoint pos = at(2, 120, 2);
        QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(view(), &enter);
        QDragMoveEvent move(pos, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(view(), &move);
        QVERIFY(move.isAccepted());
        const QImage during = view()->grab().toImage();
        const auto changed = [&](const QImage &image, int band, QPointF mm) {
            const QPoint p = at(band, mm.x(), mm.y());
            return image.pixel(p) != before.pixel(p);
        };
        QVERIFY(changed(during, 2, {5, 8})); // the footer's empty body
        QVERIFY(changed(during, 2, {120, 4.5})); // the outline's left edge
        QVERIFY(!changed(during, 1, {150, 25})); // the data band's empty body
        QVERIFY(!changed(during, 0, {150, 15})); // the header's
        QDragLeaveEvent leave;
        QApplication::sendEvent(view(), &leave);
        // After the leave event the viewport must match the reference pixel for pixel.
        QCOMPARE(view()->grab().toImage(), before);
    }

    void bandHeightByDrag()
    {
        const int steps = model->undoStack()->count();
        // The drag starts on band 1's bottom edge at its height of 30. 42.6 snaps to 42.5, and
        // 20.9 later snaps to 20.
        drag(at(1, 150, 30), at(1, 150, 42.6));
        QCOMPARE(model->bandHeight(1), 42.5);
        QCOMPARE(model->undoStack()->count(), steps + 1);
        drag(at(1, 150, 42.5), at(1, 150, 20.9));
        QCOMPARE(model->bandHeight(1), 20.0);
    }

    void badExpressionsAreMarked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("namesKnown");
        QTest::addColumn<bool>("marked");
        // Field names match without regard to case, and the <...> form inside brackets is
        // accepted. Page#, TotalPages# and DATE need no declared names. COUNT takes a band name. A
        // parse error is marked even before names are known, while an unknown name is only marked
        // once setNames has been called. Empty or unclosed brackets are plain text.
        QTest::newRow("known field") << "[frxDBDataset1.\"Nazev\"]" << true << false;
        QTest::newRow("field case") << "[frxDBDataset1.\"nazev\"]" << true << false;
        QTest::newRow("unknown field") << "[frxDBDataset1.\"Nazevx\"]" << true << true;
        QTest::newRow("unknown source") << "[frxDBDataset9.\"Nazev\"]" << true << true;
        QTest::newRow("bracketed field") << "[<frxDBDataset1.\"Nazev\">]" << true << false;
        QTest::newRow("known variable") << "Jméno: [Uziv_Nazev]" << true << false;
        QTest::newRow("unknown variable") << "[Uziv_Nazevx]" << true << true;
        QTest::newRow("system value") << "Strana [Page#] z [TotalPages#], [DATE]" << true << false;
        QTest::newRow("function and text")
            << "[IIF(frxDBDataset1.\"Nazev\" = 'x' and not true, UPPER(Uziv_Nazev), '')]" << true
            << false;
        QTest::newRow("unknown inside function") << "[TRIM(Neznama)]" << true << true;
        QTest::newRow("comparison is no reference") << "[1 < 2]" << true << false;
        QTest::newRow("aggregate over a known band") << "[COUNT(Data)]" << true << false;
        QTest::newRow("aggregate over an unknown band") << "[COUNT(Jiny)]" << true << true;
        QTest::newRow("does not parse") << "[1 +]" << false << true;
        QTest::newRow("plain text") << "Bez výrazu [] a [" << true << false;
        QTest::newRow("names not known yet") << "[Cokoli]" << false << false;
    }

    void badExpressionsAreMarked()
    {
        QFETCH(QString, text);
        QFETCH(bool, namesKnown);
        QFETCH(bool, marked);
        if (namesKnown) {
            DesignerNames names;
            names.fields.insert(QStringLiteral("frxDBDataset1"), {QStringLiteral("Nazev")});
            names.fields.insert(QStringLiteral("frxDBDataset2"), {QStringLiteral("Id")});
            names.variables = {QStringLiteral("Uziv_Nazev")};
            names.bands = {QStringLiteral("Data")};
            canvas->setNames(names);
        }
        model->setObjectText(B, text);
        // A non-empty problem text is what counts as marked.
        QCOMPARE(!canvas->objectProblem(B).isEmpty(), marked);
    }

    void problemsInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("problem");
        QTest::newRow("Czech") << "Czech"
                               << "Neznámá proměnná Neznama";
        QTest::newRow("Slovak") << "Slovak"
                                << "Neznáma premenná Neznama";
    }

    void problemsInTheUsersLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, problem);
        // The translation file is found relative to TEST_DATA_DIR.
        QVERIFY(loadTranslations(QDir::cleanPath(
            QStringLiteral(TEST_DATA_DIR "/../../../resources/Lokalizace/%1.xml").arg(language))));
        // Setting empty names makes names known, so [Neznama] is an unknown variable.
        canvas->setNames({});
        model->setObjectText(B, QStringLiteral("[Neznama]"));
        const QString shown = canvas->objectProblem(B);
        // The message is read before the translations are cleared, so later tests run
        // untranslated.
        clearTranslations();
        QCOMPARE(shown, problem);
    }

    // A band the report does not print looks hidden on the canvas, however the flag is written.
    void hiddenBandAsPrinted_data()
    {
        QTest::addColumn<QString>("visible");
        QTest::addColumn<bool>("hidden");
        // Case and surrounding blanks are ignored: " false " and "NO" hide the band, and an empty
        // value shows it.
        for (const char *no : {"0", "no", "ne", "NO", " false "})
            QTest::newRow(no) << QString::fromLatin1(no) << true;
        for (const char *yes : {"1", "ano", "true"})
            QTest::newRow(yes) << QString::fromLatin1(yes) << false;
    }

    void hiddenBandAsPrinted()
    {
        QFETCH(QString, visible);
        QFETCH(bool, hidden);
        const auto look = [&](const QString &value) {
            model->setBandAttribute(1, QStringLiteral("visible"), value);
            return view()->grab().toImage();
        };
        // Two reference images: the band shown with the attribute empty, and hidden with "0".
        const QImage shown = look(QString());
        const QImage notPrinted = look(QStringLiteral("0"));
        QVERIFY(shown != notPrinted);
        QCOMPARE(look(visible), hidden ? notPrinted : shown);
    }

    // Page header at the top and page footer at the bottom, whatever order the XML holds.
    void bandsInPrintOrder()
    {
        QString error;
        const std::optional<XmlNode> root = readXml(QByteArray(R"(<report>
  <page>
    <band type="pageFooter" name="Pata" height="10"/>
    <band type="masterData" name="Data" height="20"/>
    <band type="reportSummary" name="Souhrn" height="10"/>
    <band type="pageHeader" name="Hlavicka" height="10"/>
    <band type="reportTitle" name="Titul" height="10"/>
  </page>
</report>)"),
                                                    &error);
        QVERIFY2(root, qPrintable(error));
        model->setXml(*root, QString());
        QList<int> top;
        for (int band = 0; band < model->bandCount(); ++band)
            top << canvas->viewPointFromMm(band, {0, 0}).y();
        // Header, title, data, summary, footer: bands 3, 4, 1, 2, 0.
        QVERIFY(top[3] < top[4]);
        QVERIFY(top[4] < top[1]);
        QVERIFY(top[1] < top[2]);
        QVERIFY(top[2] < top[0]);
        int band = -1;
        // A point in band 0 maps back to band 0 although that band is drawn last.
        canvas->mmFromViewPoint(QPoint(at(0, 5, 5)), &band);
        QCOMPARE(band, 0);
    }

    void zoomModes()
    {
        QSignalSpy zoomed(canvas.get(), &DesignerCanvas::zoomChanged);
        canvas->setZoom(DesignerCanvas::ZoomMode::FitWidth);
        QCOMPARE(canvas->zoomMode(), DesignerCanvas::ZoomMode::FitWidth);
        const double width = canvas->zoomPercent();
        canvas->setZoom(DesignerCanvas::ZoomMode::FitPage);
        // FitPage zooms out below FitWidth and leaves nothing to scroll.
        QVERIFY(canvas->zoomPercent() < width);
        QCOMPARE(canvas->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(canvas->verticalScrollBar()->maximum(), 0);
        canvas->setZoom(DesignerCanvas::ZoomMode::Percent, 150);
        QCOMPARE(canvas->zoomPercent(), 150.0);
        QVERIFY(zoomed.size() >= 3);
        // Ctrl+wheel zooms in and out.
        const QPoint pos = at(1, 50, 5);
        // One wheel notch of 120 with Ctrl raises the zoom and keeps Percent mode.
        QWheelEvent in(pos, view()->mapToGlobal(pos), {}, {0, 120}, Qt::NoButton,
                       Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view(), &in);
        QVERIFY(canvas->zoomPercent() > 150);
        QCOMPARE(canvas->zoomMode(), DesignerCanvas::ZoomMode::Percent);
    }

    void objectsKeepTheirPlaceWhenZoomed()
    {
        canvas->setZoom(DesignerCanvas::ZoomMode::Percent, 200);
        QCOMPARE(canvas->objectAt(at(1, 60, 7.5)), B);
        // At 200 % at() still hits B, and a 5.1 mm drag snaps to 55.
        drag(at(1, 60, 7.5), at(1, 65.1, 7.5));
        QVERIFY(near(model->objectRect(B), QRectF(55, 5, 20, 5)));
    }
};

// A full QApplication is created because the canvas is a widget shown on screen.
QTEST_MAIN(TestDesignerCanvas)
#include "tst_designercanvas.moc"
