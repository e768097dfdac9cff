/*
 * Hosts the report designer: the canvas in the middle, the property inspector and the data tree in
 * docks, and menus and toolbars built from named actions kept in one registry. Signals from the
 * model, the canvas and the undo stack keep the inspector, the known names, the window title and
 * the enabled or checked state of the actions up to date. The window handles the clipboard, bands,
 * preview, page setup and saving itself. It runs modally in its own event loop until a close is
 * accepted. Grid, zoom and dock layout are read from the settings on start and written back when
 * the window closes.
 */
#include "designerwindow.h"

#include "designercanvas.h"
#include "designerdatatree.h"
#include "designerpagesetup.h"
#include "designerproperties.h"
#include "designmodel.h"
#include "report_engine/enginesettings.h"
#include "report_engine/previewwindow.h"
#include "report_engine/translations.h"
#include "utilities/filedialogs.h"
#include "utilities/messages.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUndoStack>

namespace report {

namespace {

// Settings section shared by restoreSettings, saveSettings and the window geometry helpers, so all
// designer settings live under one key.
const QString Section = QStringLiteral("Designer");
// Clipboard format of copied objects; paste ignores any clipboard content that lacks it, so text
// copied elsewhere never reaches the model.
const QString ObjectsMimeType = QStringLiteral("application/x-report-objects");

// Band menu titles indexed by BandType value, so their order must follow the enum; they are
// translated when make passes them to report::tr. The static_assert stops compilation when a band
// type is added without a title.
const char *const BandTexts[]
    = {QT_TR_NOOP("Report title"), QT_TR_NOOP("Page header"),   QT_TR_NOOP("Column header"),
       QT_TR_NOOP("Group header"), QT_TR_NOOP("Master data"),   QT_TR_NOOP("Detail header"),
       QT_TR_NOOP("Detail data"),  QT_TR_NOOP("Detail footer"), QT_TR_NOOP("Group footer"),
       QT_TR_NOOP("Child band"),   QT_TR_NOOP("Page footer"),   QT_TR_NOOP("Report summary"),
       QT_TR_NOOP("No data")};
static_assert(std::size(BandTexts) == size_t(BandType::Unknown));

// Each percent gets a checkable action named "Zoom" plus its whole number, e.g. "Zoom150";
// restoreSettings finds the action to check by the same name, so a stored zoom of 120 checks none.
const double ZoomPercents[] = {50, 75, 100, 150, 200};
const double GridSteps[] = {1, 2.5, 5, 10};

// Menu text of a grid step with a decimal comma, e.g. 2.5 gives "2,5 mm" and 10 gives "10 mm".
QString stepText(double step)
{
    return QString::number(step).replace(QLatin1Char('.'), QLatin1Char(','))
        + QStringLiteral(" mm");
}

} // namespace

// The window's widgets and its registry of actions; the menu builders fill the registry, and the
// toolbars and updateState read from it.
class DesignerWindow::Private
{
public:
    explicit Private(DesignerWindow *window) : window(window) { }

    DesignerWindow *window;
    Report report; // the job's data sources and variables, for the data tree and the preview
    DesignModel *model = nullptr;
    DesignerCanvas *canvas = nullptr;
    DesignerInspector *inspector = nullptr;
    DesignerDataTree *dataTree = nullptr;
    // Keyed by objectName; updateState and the toolbars look actions up by fixed names and use the
    // result directly, so each of those names must have been registered first.
    QHash<QString, QAction *> actions;
    QActionGroup *insertGroup = nullptr;
    QMenu *history = nullptr;
    QLabel *zoomLabel = nullptr;
    // Set only while exec runs, so that closeEvent can end that loop.
    QEventLoop *loop = nullptr;

    // A command of the window, found by its objectName through DesignerWindow::action.
    template<typename Slot>
    QAction *make(const char *name, const char *text, const QList<QKeySequence> &shortcuts,
                  Slot slot, const QString &theme = {},
                  QStyle::StandardPixmap fallback = QStyle::SP_CustomBase)
    {
        // The slot may take the triggered bool (the insert and grid actions use it) or nothing.
        // With shortcuts, the tooltip shows the first one, e.g. "Save (Ctrl+S)".
        auto *a = new QAction(report::tr(text), window);
        a->setObjectName(QLatin1String(name));
        if (!shortcuts.isEmpty()) {
            a->setShortcuts(shortcuts);
            a->setToolTip(report::tr(text) + QStringLiteral(" (")
                          + shortcuts.first().toString(QKeySequence::NativeText)
                          + QLatin1Char(')'));
        }
        setIcon(a, theme, fallback);
        QObject::connect(a, &QAction::triggered, window, slot);
        // Registering under the same name again replaces the earlier entry.
        actions.insert(QLatin1String(name), a);
        return a;
    }
    void setIcon(QAction *action, const QString &theme, QStyle::StandardPixmap fallback) const;

    void buildFileMenu();
    void buildEditMenu();
    void buildInsertMenu();
    void buildAlignMenu();
    void buildViewMenu(QDockWidget *inspectorDock, QDockWidget *dataDock);
    void buildToolBars();
};

// Without a theme name, no icon is set. SP_CustomBase serves as "no fallback" and gives an empty
// icon to fall back on; otherwise the style's standard icon is used when the theme lacks the name.
void DesignerWindow::Private::setIcon(QAction *action, const QString &theme,
                                      QStyle::StandardPixmap fallback) const
{
    if (theme.isEmpty())
        return;
    action->setIcon(QIcon::fromTheme(
        theme,
        fallback == QStyle::SP_CustomBase ? QIcon() : window->style()->standardIcon(fallback)));
}

// The model is loaded before the views that show it are built. The actions are built before
// updateState and restoreSettings run, because both look actions up by name.
DesignerWindow::DesignerWindow(const Report &report, QWidget *parent)
    : QMainWindow(parent), d(std::make_unique<Private>(this))
{
    setObjectName(QStringLiteral("DesignerWindow"));
    // The window lives on the stack in runDesigner, so it must not delete itself when closed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    d->report = report;
    d->model = new DesignModel(this);
    // The file name given here is what save writes to and what the title shows; an empty one makes
    // save ask for a path.
    d->model->setXml(report.templateXml(), report.fileName());
    d->canvas = new DesignerCanvas(d->model, this);
    d->canvas->setObjectName(QStringLiteral("Canvas"));
    setCentralWidget(d->canvas);

    auto *inspectorDock = new QDockWidget(report::tr("Properties"), this);
    inspectorDock->setObjectName(QStringLiteral("InspectorDock"));
    d->inspector = new DesignerInspector(d->model, d->canvas, inspectorDock);
    inspectorDock->setWidget(d->inspector);
    addDockWidget(Qt::RightDockWidgetArea, inspectorDock);

    auto *dataDock = new QDockWidget(report::tr("Data"), this);
    dataDock->setObjectName(QStringLiteral("DataDock"));
    d->dataTree = new DesignerDataTree(dataDock);
    dataDock->setWidget(d->dataTree);
    addDockWidget(Qt::LeftDockWidgetArea, dataDock);

    d->zoomLabel = new QLabel(this);
    d->zoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    statusBar()->addPermanentWidget(d->zoomLabel);

    buildActions(inspectorDock, dataDock);
    updateNames();

    // Any model change may add, remove or rename bands, so the names are rebuilt before the
    // inspector shows the new values.
    connect(d->model, &DesignModel::changed, this, [this] {
        updateNames();
        d->inspector->refresh();
        updateState();
    });
    connect(d->canvas, &DesignerCanvas::selectionChanged, this, [this] {
        d->inspector->refresh();
        updateState();
    });
    connect(d->canvas, &DesignerCanvas::currentBandChanged, this, [this] {
        d->inspector->refresh();
        updateState();
    });
    connect(d->canvas, &DesignerCanvas::zoomChanged, this, [this](double percent) {
        d->zoomLabel->setText(QString::number(qRound(percent)) + QStringLiteral(" %"));
    });
    // Keeps the insert buttons in step with the canvas; an empty kind leaves every button
    // unchecked.
    connect(d->canvas, &DesignerCanvas::insertKindChanged, this, [this](const QString &kind) {
        for (QAction *action : d->insertGroup->actions())
            action->setChecked(action->data().toString() == kind && !kind.isEmpty());
    });
    // Selecting the new object first lets editText act on it rather than on the previous
    // selection.
    connect(d->canvas, &DesignerCanvas::objectInserted, this, [this](ObjectRef object) {
        // A text or picture placed empty asks for its content at once, as nothing shows
        // until it has some.
        const QString kind = d->model->objectKind(object);
        if (d->model->objectText(object).isEmpty()
            && (kind == QLatin1String("text") || kind == QLatin1String("picture"))) {
            d->canvas->setSelection({object});
            d->inspector->editText();
        }
    });
    connect(d->canvas, &DesignerCanvas::editRequested, this, [this](ObjectRef object) {
        d->canvas->setSelection({object});
        d->inspector->editText();
    });
    // Items with no expression in ExpressionRole do nothing on a double click.
    connect(d->dataTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        const QString expression = item->data(0, DesignerDataTree::ExpressionRole).toString();
        if (!expression.isEmpty())
            d->inspector->insertExpression(expression);
    });
    // Undo, redo and saving move the index or clean state without going through the lambdas above,
    // so the title's modified mark and the actions follow these two signals as well.
    const QUndoStack *stack = d->model->undoStack();
    connect(stack, &QUndoStack::cleanChanged, this, &DesignerWindow::updateState);
    connect(stack, &QUndoStack::indexChanged, this, &DesignerWindow::updateState);

    // Restored before the last updateState, so the grid checks reflect the stored grid.
    restoreSettings();
    updateState();
}

DesignerWindow::~DesignerWindow()
{
    // The views go before the model they show, and the model while this window can still
    // take its last signals.
    disconnect(d->model->undoStack(), nullptr, this, nullptr);
    // After this, model signals sent during teardown no longer reach the lambdas above, which call
    // into the inspector that is deleted on the next line.
    disconnect(d->model, nullptr, this, nullptr);
    delete d->inspector;
    delete d->canvas;
    delete d->model;
}

DesignModel *DesignerWindow::model() const
{
    return d->model;
}

DesignerCanvas *DesignerWindow::canvas() const
{
    return d->canvas;
}

// Gives null for a name that was never registered.
QAction *DesignerWindow::action(const QString &name) const
{
    return d->actions.value(name);
}

// The toolbars come last: they pick actions from all menus by name, and the insert toolbar uses
// the group built by buildInsertMenu.
void DesignerWindow::buildActions(QDockWidget *inspectorDock, QDockWidget *dataDock)
{
    d->buildFileMenu();
    d->buildEditMenu();
    d->buildInsertMenu();
    d->buildAlignMenu();
    d->buildViewMenu(inspectorDock, dataDock);
    d->buildToolBars();
}

void DesignerWindow::Private::buildFileMenu()
{
    QMenu *file = window->menuBar()->addMenu(report::tr("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->addAction(make(
        "Save", QT_TR_NOOP("Save"), {QKeySequence(Qt::CTRL | Qt::Key_S)},
        [this] { window->save(); }, QStringLiteral("document-save"), QStyle::SP_DialogSaveButton));
    file->addAction(make(
        "SaveAs", QT_TR_NOOP("Save as…"), {}, [this] { window->saveAs(); },
        QStringLiteral("document-save-as")));
    file->addSeparator();
    file->addAction(make(
        "Preview", QT_TR_NOOP("Preview"), {QKeySequence(Qt::Key_F5)}, [this] { window->preview(); },
        QStringLiteral("document-print-preview"), QStyle::SP_FileDialogContentsView));
    file->addAction(make(
        "PageSetup", QT_TR_NOOP("Page setup…"), {}, [this] { window->pageSetup(); },
        QStringLiteral("document-page-setup")));
    file->addSeparator();
    // Escape reaches it only when the canvas has nothing of its own to end.
    file->addAction(make(
        "Close", QT_TR_NOOP("Close"),
        {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)},
        [this] { window->close(); }, QStringLiteral("window-close"), QStyle::SP_DialogCloseButton));
}

void DesignerWindow::Private::buildEditMenu()
{
    QMenu *edit = window->menuBar()->addMenu(report::tr("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    // Undo and redo come from the stack rather than from make, so they are named, given icons and
    // registered here by hand.
    QUndoStack *stack = model->undoStack();
    // The stack enables them and names the step they would undo or redo.
    QAction *undo = stack->createUndoAction(window, report::tr("Undo"));
    undo->setObjectName(QStringLiteral("Undo"));
    undo->setShortcuts(QKeySequence::Undo);
    setIcon(undo, QStringLiteral("edit-undo"), QStyle::SP_ArrowBack);
    QAction *redo = stack->createRedoAction(window, report::tr("Redo"));
    redo->setObjectName(QStringLiteral("Redo"));
    // Ctrl+Y is put first when the platform's redo keys lack it, so it works everywhere and is the
    // shortcut the menu shows.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
        redoKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Y));
    redo->setShortcuts(redoKeys);
    setIcon(redo, QStringLiteral("edit-redo"), QStyle::SP_ArrowForward);
    for (QAction *a : {undo, redo}) {
        actions.insert(a->objectName(), a);
        edit->addAction(a);
    }
    history = edit->addMenu(report::tr("History"));
    history->setObjectName(QStringLiteral("HistoryMenu"));
    // The history is rebuilt each time the menu opens, so it lists the stack as it is at that
    // moment; the call below fills it once at start.
    QObject::connect(history, &QMenu::aboutToShow, window, &DesignerWindow::fillHistory);
    window->fillHistory();
    edit->addSeparator();
    edit->addAction(make(
        "Cut", QT_TR_NOOP("Cut"), {QKeySequence(Qt::CTRL | Qt::Key_X)}, [this] { window->cut(); },
        QStringLiteral("edit-cut")));
    edit->addAction(make(
        "Copy", QT_TR_NOOP("Copy"), {QKeySequence(Qt::CTRL | Qt::Key_C)},
        [this] { window->copy(); }, QStringLiteral("edit-copy")));
    edit->addAction(make(
        "Paste", QT_TR_NOOP("Paste"), {QKeySequence(Qt::CTRL | Qt::Key_V)},
        [this] { window->paste(); }, QStringLiteral("edit-paste")));
    edit->addAction(make(
        "Delete", QT_TR_NOOP("Delete"), {QKeySequence(Qt::Key_Delete)},
        [this] { window->remove(); }, QStringLiteral("edit-delete"), QStyle::SP_TrashIcon));
    edit->addAction(make(
        "SelectAll", QT_TR_NOOP("Select all"), {QKeySequence(Qt::CTRL | Qt::Key_A)},
        [this] { canvas->selectAll(); }, QStringLiteral("edit-select-all")));
    edit->addSeparator();
    edit->addAction(make("BringToFront", QT_TR_NOOP("Move to front"), {},
                         [this] { model->bringToFront(canvas->selection()); }));
    edit->addAction(make("SendToBack", QT_TR_NOOP("Move to back"), {},
                         [this] { model->sendToBack(canvas->selection()); }));
    edit->addSeparator();
    // The selection is cleared first, as it names objects by band and would point into the wrong
    // band after the removal. A current band out of range does nothing.
    edit->addAction(make("RemoveBand", QT_TR_NOOP("Remove band"), {}, [this] {
        const int band = canvas->currentBand();
        if (band >= 0 && band < model->bandCount()) {
            canvas->setSelection({});
            model->removeBand(band);
        }
    }));
    edit->addAction(
        make("MoveBandUp", QT_TR_NOOP("Move band up"), {}, [this] { window->moveBand(-1); }));
    edit->addAction(
        make("MoveBandDown", QT_TR_NOOP("Move band down"), {}, [this] { window->moveBand(1); }));
}

void DesignerWindow::Private::buildInsertMenu()
{
    QMenu *insert = window->menuBar()->addMenu(report::tr("&Insert"));
    insert->setObjectName(QStringLiteral("InsertMenu"));
    insertGroup = new QActionGroup(window);
    // At most one kind can be checked, and clicking the checked one unchecks it, which sends an
    // empty kind to the canvas and ends inserting.
    insertGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const ObjectKindInfo &kind : objectKinds()) {
        const QString kindName = QLatin1String(kind.element);
        // Action names are "Insert" plus the kind's name prefix; the kind's element name is kept
        // as data, which the insertKindChanged handler compares with.
        const QByteArray name = QByteArray("Insert") + kind.namePrefix;
        QAction *a = make(name.constData(), kind.title, {}, [this, kindName](bool on) {
            canvas->setInsertKind(on ? kindName : QString());
        });
        a->setCheckable(true);
        a->setData(kindName);
        insertGroup->addAction(a);
        insert->addAction(a);
    }
    insert->addSeparator();
    QMenu *bands = insert->addMenu(report::tr("Band"));
    bands->setObjectName(QStringLiteral("BandMenu"));
    // One action per band type below Unknown, named "InsertBand_" plus the type's name, and titled
    // from BandTexts.
    for (int t = 0; t < int(BandType::Unknown); ++t) {
        const auto type = BandType(t);
        const QByteArray name = "InsertBand_" + bandTypeName(type).toLatin1();
        QAction *a
            = make(name.constData(), BandTexts[t], {}, [this, type] { window->addBand(type); });
        actions.insert(QString::fromLatin1(name), a);
        bands->addAction(a);
    }
}

void DesignerWindow::Private::buildAlignMenu()
{
    QMenu *align = window->menuBar()->addMenu(report::tr("&Align"));
    align->setObjectName(QStringLiteral("AlignMenu"));
    const struct
    {
        const char *name, *text;
        DesignerCanvas::Align align;
        const char *icon;
    } aligns[]
        = {{"AlignLeft", QT_TR_NOOP("Align left"), DesignerCanvas::Align::Left,
            "align-horizontal-left"},
           {"AlignHCenter", QT_TR_NOOP("Align centres"), DesignerCanvas::Align::HCenter,
            "align-horizontal-center"},
           {"AlignRight", QT_TR_NOOP("Align right"), DesignerCanvas::Align::Right,
            "align-horizontal-right"},
           {"AlignTop", QT_TR_NOOP("Align tops"), DesignerCanvas::Align::Top, "align-vertical-top"},
           {"AlignVCenter", QT_TR_NOOP("Align middles"), DesignerCanvas::Align::VCenter,
            "align-vertical-center"},
           {"AlignBottom", QT_TR_NOOP("Align bottoms"), DesignerCanvas::Align::Bottom,
            "align-vertical-bottom"}};
    for (const auto &a : aligns) {
        // The alignment is copied out of the table, so the lambda holds its own value.
        const DesignerCanvas::Align how = a.align;
        align->addAction(make(
            a.name, a.text, {}, [this, how] { canvas->alignSelection(how); },
            QLatin1String(a.icon)));
    }
    align->addSeparator();
    align->addAction(make("DistributeHorizontally", QT_TR_NOOP("Distribute horizontally"), {},
                          [this] { canvas->distributeSelection(Qt::Horizontal); }));
    align->addAction(make("DistributeVertically", QT_TR_NOOP("Distribute vertically"), {},
                          [this] { canvas->distributeSelection(Qt::Vertical); }));
}

void DesignerWindow::Private::buildViewMenu(QDockWidget *inspectorDock, QDockWidget *dataDock)
{
    QMenu *view = window->menuBar()->addMenu(report::tr("&View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    // The zoom actions form an exclusive group, so one zoom mode or percent is checked at a time.
    auto *zoomGroup = new QActionGroup(window);
    const auto zoomAction = [&](QAction *a) {
        a->setCheckable(true);
        zoomGroup->addAction(a);
        view->addAction(a);
    };
    zoomAction(make(
        "ZoomFitPage", QT_TR_NOOP("Whole page"), {},
        [this] { canvas->setZoom(DesignerCanvas::ZoomMode::FitPage); },
        QStringLiteral("zoom-fit-best")));
    zoomAction(make(
        "ZoomFitWidth", QT_TR_NOOP("Page width"), {},
        [this] { canvas->setZoom(DesignerCanvas::ZoomMode::FitWidth); },
        QStringLiteral("zoom-fit-width")));
    for (double percent : ZoomPercents) {
        const QByteArray name = "Zoom" + QByteArray::number(int(percent));
        QAction *a = make(name.constData(), "", {}, [this, percent] {
            canvas->setZoom(DesignerCanvas::ZoomMode::Percent, percent);
        });
        // The text is a number with a unit, so it is set here rather than given to make for
        // translation.
        a->setText(QString::number(int(percent)) + QStringLiteral(" %"));
        actions.insert(QString::fromLatin1(name), a);
        zoomAction(a);
    }
    view->addSeparator();
    // The pointer to member lets one helper toggle either grid flag: it reads the canvas grid,
    // changes that one field and writes the grid back, keeping the step and the other flag.
    const auto gridToggle
        = [&](const char *name, const char *text, bool DesignerCanvas::Grid::*flag) {
              QAction *a = make(name, text, {}, [this, flag](bool on) {
                  DesignerCanvas::Grid grid = canvas->grid();
                  grid.*flag = on;
                  canvas->setGrid(grid);
              });
              a->setCheckable(true);
              view->addAction(a);
          };
    gridToggle("GridShow", QT_TR_NOOP("Show grid"), &DesignerCanvas::Grid::visible);
    gridToggle("GridSnap", QT_TR_NOOP("Snap to grid"), &DesignerCanvas::Grid::snap);
    QMenu *steps = view->addMenu(report::tr("Grid step"));
    steps->setObjectName(QStringLiteral("GridStepMenu"));
    auto *stepGroup = new QActionGroup(window);
    for (double step : GridSteps) {
        const QByteArray name = "GridStep" + QByteArray::number(step).replace('.', '_');
        QAction *a = make(name.constData(), "", {}, [this, step] {
            DesignerCanvas::Grid grid = canvas->grid();
            grid.stepMm = step;
            canvas->setGrid(grid);
        });
        a->setText(stepText(step));
        a->setCheckable(true);
        actions.insert(QString::fromLatin1(name), a);
        stepGroup->addAction(a);
        steps->addAction(a);
    }
    view->addSeparator();
    // The dock toggle actions get object names for lookup on the window, but they are not put in
    // the action registry.
    inspectorDock->toggleViewAction()->setObjectName(QStringLiteral("ShowInspector"));
    dataDock->toggleViewAction()->setObjectName(QStringLiteral("ShowDataTree"));
    view->addAction(inspectorDock->toggleViewAction());
    view->addAction(dataDock->toggleViewAction());
}

void DesignerWindow::Private::buildToolBars()
{
    const struct
    {
        const char *name, *title;
        QList<const char *> actions; // null: a separator
    } bars[] = {
        {"FileToolBar",
         QT_TR_NOOP("File"),
         {"Save", "Preview", "PageSetup", nullptr, "Undo", "Redo"}},
        {"EditToolBar",
         QT_TR_NOOP("Edit"),
         {"Cut", "Copy", "Paste", "Delete", nullptr, "BringToFront", "SendToBack"}},
        {"InsertToolBar", QT_TR_NOOP("Insert"), {}}, // one button per kind of object
        {"AlignToolBar",
         QT_TR_NOOP("Align"),
         {"AlignLeft", "AlignHCenter", "AlignRight", "AlignTop", "AlignVCenter", "AlignBottom",
          nullptr, "DistributeHorizontally", "DistributeVertically"}},
    };
    // A toolbar with no names in its list gets every insert action, one button per object kind.
    for (const auto &def : bars) {
        QToolBar *bar = window->addToolBar(report::tr(def.title));
        bar->setObjectName(QLatin1String(def.name));
        if (def.actions.isEmpty())
            bar->addActions(insertGroup->actions());
        for (const char *name : def.actions) {
            if (name)
                bar->addAction(actions.value(QLatin1String(name)));
            else
                bar->addSeparator();
        }
    }
}

// Entry 0 stands for the template with every step undone, and the entry for step i has index i +
// 1, the state after that step. With three steps and index 2, the second step's entry is checked.
// Clicking an entry calls setIndex, which undoes or redoes all steps in between. The action group
// makes the checks exclusive.
void DesignerWindow::fillHistory()
{
    d->history->clear();
    const QUndoStack *stack = d->model->undoStack();
    auto *group = new QActionGroup(d->history);
    const auto entry = [&](const QString &text, int index) {
        QAction *a = d->history->addAction(text);
        a->setCheckable(true);
        a->setChecked(stack->index() == index);
        group->addAction(a);
        connect(a, &QAction::triggered, this,
                [this, index] { d->model->undoStack()->setIndex(index); });
    };
    entry(report::tr("Template as opened"), 0);
    for (int i = 0; i < stack->count(); ++i)
        entry(stack->text(i).isEmpty() ? report::tr("Change") : stack->text(i), i + 1);
}

// Names come from the report's data sources and variables, plus the model's bands in order, and
// all three views get the same set.
void DesignerWindow::updateNames()
{
    DesignerNames names = DesignerNames::fromReport(d->report);
    for (int band = 0; band < d->model->bandCount(); ++band)
        names.bands << d->model->bandName(band);
    d->dataTree->setNames(names);
    d->inspector->setNames(names);
    d->canvas->setNames(names);
}

// "[*]" is the placeholder where Qt shows the modified mark that setWindowModified turns on. Cut,
// copy, delete and the order actions need one selected object, the alignments two and the
// distributions three.
void DesignerWindow::updateState()
{
    const QString name = d->model->fileName().isEmpty()
        ? report::tr("new template")
        : QFileInfo(d->model->fileName()).fileName();
    setWindowTitle(report::tr("Report designer") + QStringLiteral(" - ") + name
                   + QStringLiteral("[*]"));
    setWindowModified(d->model->isModified());
    const qsizetype selected = d->canvas->selection().size();
    for (const char *name : {"Cut", "Copy", "Delete", "BringToFront", "SendToBack"})
        d->actions.value(QLatin1String(name))->setEnabled(selected > 0);
    for (const char *name :
         {"AlignLeft", "AlignHCenter", "AlignRight", "AlignTop", "AlignVCenter", "AlignBottom"})
        d->actions.value(QLatin1String(name))->setEnabled(selected > 1);
    d->actions.value(QStringLiteral("DistributeHorizontally"))->setEnabled(selected > 2);
    d->actions.value(QStringLiteral("DistributeVertically"))->setEnabled(selected > 2);
    const int band = d->canvas->currentBand();
    const bool hasBand = band >= 0 && band < d->model->bandCount();
    d->actions.value(QStringLiteral("RemoveBand"))->setEnabled(hasBand);
    d->actions.value(QStringLiteral("MoveBandUp"))->setEnabled(hasBand && band > 0);
    d->actions.value(QStringLiteral("MoveBandDown"))
        ->setEnabled(hasBand && band + 1 < d->model->bandCount());
    const DesignerCanvas::Grid grid = d->canvas->grid();
    d->actions.value(QStringLiteral("GridShow"))->setChecked(grid.visible);
    d->actions.value(QStringLiteral("GridSnap"))->setChecked(grid.snap);
    // The key is built the same way as in buildViewMenu; qFuzzyCompare matches the double step,
    // and a step outside GridSteps leaves none checked.
    for (double step : GridSteps) {
        const QString key = QStringLiteral("GridStep") + QString::number(step).replace('.', '_');
        d->actions.value(key)->setChecked(qFuzzyCompare(step, grid.stepMm));
    }
}

void DesignerWindow::addBand(BandType type)
{
    // Bands go where their type prints: after the last band of the same or an earlier kind; a
    // child follows the band it belongs to.
    int index = d->model->bandCount();
    const int current = d->canvas->currentBand();
    if (type == BandType::Child && current >= 0 && current < d->model->bandCount()) {
        index = current + 1;
    } else {
        index = 0;
        for (int band = 0; band < d->model->bandCount(); ++band) {
            const BandType existing = d->model->bandType(band);
            if (existing == BandType::Child || int(existing) <= int(type))
                index = band + 1;
            else
                break;
        }
    }
    // The model returns the index actually used, which becomes the current band with nothing
    // selected.
    const int added = d->model->addBand(index, type);
    d->canvas->setSelection({});
    d->canvas->setCurrentBand(added);
}

void DesignerWindow::moveBand(int step)
{
    const int band = d->canvas->currentBand();
    const int to = band + step;
    // Both the band and its target must be in range, so the first band cannot move up and the last
    // cannot move down.
    if (band < 0 || band >= d->model->bandCount() || to < 0 || to >= d->model->bandCount())
        return;
    // The selection names objects by band, so it would point into the neighbour.
    d->canvas->setSelection({});
    d->model->moveBand(band, to);
    d->canvas->setCurrentBand(to);
}

void DesignerWindow::copy()
{
    const QList<ObjectRef> selected = d->canvas->selection();
    if (selected.isEmpty())
        return;
    // The clipboard takes over the mime data object.
    auto *data = new QMimeData;
    data->setData(ObjectsMimeType, d->model->copyObjects(selected));
    QGuiApplication::clipboard()->setMimeData(data);
}

void DesignerWindow::cut()
{
    // The copy must come before remove, which clears the selection.
    copy();
    remove();
}

void DesignerWindow::paste()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Pasting needs at least one band; with no valid current band the objects go into band 0.
    if (!data || !data->hasFormat(ObjectsMimeType) || d->model->bandCount() == 0)
        return;
    int band = d->canvas->currentBand();
    if (band < 0 || band >= d->model->bandCount())
        band = 0;
    // One grid step goes to pasteObjects as the point, e.g. (5, 5) with a 5 mm grid, and the
    // pasted objects become the selection.
    const double step = d->canvas->grid().stepMm;
    const QList<ObjectRef> pasted
        = d->model->pasteObjects(band, data->data(ObjectsMimeType), QPointF(step, step));
    d->canvas->setSelection(pasted);
}

void DesignerWindow::remove()
{
    const QList<ObjectRef> selected = d->canvas->selection();
    if (selected.isEmpty())
        return;
    // The selection is cleared before the objects go, so the canvas never holds references to
    // removed objects.
    d->canvas->setSelection({});
    d->model->removeObjects(selected);
}

void DesignerWindow::preview()
{
    // A copy of the report gets the model's current XML, so unsaved edits are previewed while
    // d->report and the file stay unchanged.
    Report shown = d->report;
    shown.templateXml() = d->model->xml();
    std::unique_ptr<ReportBuilder> builder = shown.prepare();
    showPreview(*builder, this);
}

void DesignerWindow::pageSetup()
{
    PageSetup setup = d->model->pageSetup();
    // The model changes only when the dialog is accepted.
    if (editPageSetup(setup))
        d->model->setPageSetup(setup);
}

// On success the title is refreshed, as the file name may be new. On failure the warning is shown
// and false is returned, so closeEvent keeps the window and its changes open.
bool DesignerWindow::writeTo(const QString &path)
{
    QString error;
    QString details;
    if (d->model->save(path, &error, &details)) {
        updateState();
        return true;
    }
    ShowWarning(report::tr("Report designer"), report::tr("The report template cannot be saved."),
                error + QStringLiteral("\n\n")
                    + report::tr("The changes stay open in the designer. Save them elsewhere "
                                 "with “Save as”."),
                details);
    return false;
}

bool DesignerWindow::save()
{
    // A new template has no file name yet, so it is saved under a chosen one.
    if (d->model->fileName().isEmpty())
        return saveAs();
    return writeTo(d->model->fileName());
}

bool DesignerWindow::saveAs()
{
    // The dialog starts at the current file's folder and name; an empty path means it was
    // cancelled, and nothing is written.
    const QFileInfo current(d->model->fileName());
    const QString path = ChooseSaveFile(
        this, report::tr("Save as…"), current.absolutePath(), current.fileName(),
        report::tr("Report templates") + QStringLiteral(" (*.fr3)"), QStringLiteral("fr3"));
    if (path.isEmpty())
        return false;
    return writeTo(path);
}

// Blocks until closeEvent quits the loop; application modality keeps input away from the other
// windows meanwhile.
void DesignerWindow::exec()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    d->loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    d->loop = nullptr;
}

void DesignerWindow::closeEvent(QCloseEvent *event)
{
    // Yes closes only when the save succeeds, No drops the changes, and any other answer keeps the
    // window open. Settings are written only when the close goes ahead.
    if (d->model->isModified()) {
        const QString name = QFileInfo(d->model->fileName()).fileName();
        const int answer = AskYesNoCancel(
            report::tr("Report designer"), report::tr("The report template has been changed."),
            report::tr("Save the changes to the template “%1”?").arg(name));
        if (answer == ModalResult::Yes) {
            if (!save()) {
                event->ignore();
                return;
            }
        } else if (answer != ModalResult::No) {
            event->ignore();
            return;
        }
    }
    saveSettings();
    event->accept();
    if (d->loop)
        d->loop->quit();
}

// When there is no stored dock layout or it cannot be restored, the data and property docks get
// widths of 240 and 340.
void DesignerWindow::restoreSettings()
{
    restoreWindowGeometry(*this, Section, 0.9, QSize(480, 360));
    const QByteArray state
        = QByteArray::fromBase64(readSetting(Section, QStringLiteral("State")).toLatin1());
    if (state.isEmpty() || !restoreState(state)) {
        resizeDocks({findChild<QDockWidget *>(QStringLiteral("DataDock")),
                     findChild<QDockWidget *>(QStringLiteral("InspectorDock"))},
                    {240, 340}, Qt::Horizontal);
    }

    DesignerCanvas::Grid grid = d->canvas->grid();
    // A stored step is used only between 0.5 and 50 mm; otherwise, or when missing, the canvas
    // default stays. The flags are stored as "1" or "0", with the canvas default as fallback.
    const double step = readSetting(Section, QStringLiteral("GridStep")).toDouble();
    if (step >= 0.5 && step <= 50)
        grid.stepMm = step;
    grid.visible = readSetting(Section, QStringLiteral("GridVisible"),
                               grid.visible ? QStringLiteral("1") : QStringLiteral("0"))
        == QLatin1String("1");
    grid.snap = readSetting(Section, QStringLiteral("GridSnap"),
                            grid.snap ? QStringLiteral("1") : QStringLiteral("0"))
        == QLatin1String("1");
    d->canvas->setGrid(grid);

    // The value is "FitPage", "FitWidth" or a percent. A percent that does not parse or is not
    // positive becomes 100, and the result is kept between 10 and 800, e.g. "1000" gives 800 and
    // "abc" gives 100.
    const QString zoom = readSetting(Section, QStringLiteral("Zoom"), QStringLiteral("FitWidth"));
    if (zoom == QLatin1String("FitPage"))
        d->canvas->setZoom(DesignerCanvas::ZoomMode::FitPage);
    else if (zoom == QLatin1String("FitWidth"))
        d->canvas->setZoom(DesignerCanvas::ZoomMode::FitWidth);
    else
        d->canvas->setZoom(DesignerCanvas::ZoomMode::Percent,
                           qBound(10.0, zoom.toDouble() > 0 ? zoom.toDouble() : 100, 800.0));
    const auto checked = [this](const char *name) {
        if (QAction *a = d->actions.value(QLatin1String(name)))
            a->setChecked(true);
    };
    // Checks the zoom action that matches the mode the canvas ended up in.
    if (d->canvas->zoomMode() == DesignerCanvas::ZoomMode::FitPage)
        checked("ZoomFitPage");
    else if (d->canvas->zoomMode() == DesignerCanvas::ZoomMode::FitWidth)
        checked("ZoomFitWidth");
    else
        checked(("Zoom" + QByteArray::number(qRound(d->canvas->zoomPercent()))).constData());
    d->zoomLabel->setText(QString::number(qRound(d->canvas->zoomPercent())) + QStringLiteral(" %"));
}

void DesignerWindow::saveSettings()
{
    // The format read back by restoreSettings: the rounded percent, or the name of a fit mode.
    QString zoom = QString::number(qRound(d->canvas->zoomPercent()));
    if (d->canvas->zoomMode() == DesignerCanvas::ZoomMode::FitPage)
        zoom = QStringLiteral("FitPage");
    else if (d->canvas->zoomMode() == DesignerCanvas::ZoomMode::FitWidth)
        zoom = QStringLiteral("FitWidth");
    const DesignerCanvas::Grid grid = d->canvas->grid();
    QHash<QString, QString> values = windowGeometrySettings(*this);
    values.insert(QStringLiteral("State"), QString::fromLatin1(saveState().toBase64()));
    values.insert(QStringLiteral("GridStep"), QString::number(grid.stepMm));
    values.insert(QStringLiteral("GridVisible"),
                  grid.visible ? QStringLiteral("1") : QStringLiteral("0"));
    values.insert(QStringLiteral("GridSnap"),
                  grid.snap ? QStringLiteral("1") : QStringLiteral("0"));
    values.insert(QStringLiteral("Zoom"), zoom);
    storeSettings(Section, values);
}

// Returns once the window has closed; the window lives on the stack and goes away here.
void runDesigner(const Report &report, QWidget *parent)
{
    DesignerWindow window(report, parent);
    window.exec();
}

} // namespace report
