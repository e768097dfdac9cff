// The report designer's window driven as a user would: menus and shortcuts, the inspector, the
// data tree, undo, page set-up, saving and closing; dialogs are answered through the seam.

#include "dataset/memtable.h"
#include "report_designer/designercanvas.h"
#include "report_designer/designerdatatree.h"
#include "report_designer/designerpagesetup.h"
#include "report_designer/designerwindow.h"
#include "report_designer/designmodel.h"
#include "report_engine/enginesettings.h"
#include "report_engine/picture.h"
#include "report_engine/translations.h"
#include "utilities/dialogseam.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <algorithm>

using namespace report;

namespace {

// Appends the relative part to the build-time TEST_DATA_DIR literal plus three ".." steps into the
// resources folder. For example, "Ses_Czech/ZkracenyProtokol.fr3" becomes that folder's
// Ses_Czech/ZkracenyProtokol.fr3 with the ".." steps folded away by cleanPath, whether or not they
// exist on disk.
QString resourcePath(const QString &relative)
{
    // The data folder need not exist, so the path is cleaned rather than resolved.
    return QDir::cleanPath(QStringLiteral(TEST_DATA_DIR "/../../../resources/") + relative);
}

// Columns of the table bound as frxDBDataset1, in the order the data tree shows them. Tests pick
// children by position (1 is Nazev, 17 is TridaOchrany, 20 is Poznamka) and compare the child
// count with this list's 38 entries, so inserting or reordering names changes which fields those
// tests reach. From Spotrebic_id on, the list repeats every measurement column except the
// measurement's Id.
const QStringList ApplianceFields = {"Id",
                                     "Nazev",
                                     "Typ",
                                     "Vyrobce",
                                     "KodRFID",
                                     "CarovyKod",
                                     "InventarniCislo",
                                     "VyrobniCislo",
                                     "Budova",
                                     "Mistnost",
                                     "HmotnaOdpoved",
                                     "RokVyroby",
                                     "JmenNapeti",
                                     "JmenProud",
                                     "JmenPrikon",
                                     "DelkaSitPrivodu",
                                     "SkupPouz",
                                     "TridaOchrany",
                                     "TypNepripevSpotreb",
                                     "Sestava",
                                     "Poznamka",
                                     "Spotrebic_id",
                                     "TypUkonu",
                                     "Prohlidka",
                                     "PznKProhlidce",
                                     "IzOdpor",
                                     "OdporOchrVodice",
                                     "DotykProud",
                                     "RozdilProud",
                                     "NahradUnikProud",
                                     "Datum",
                                     "DatumPristi",
                                     "ZkouskaChodu",
                                     "PznZkouskaChodu",
                                     "RevTechnik",
                                     "MerPristroj",
                                     "MerPristroj2",
                                     "CelkoveHodnoceni"};
// The 18 columns of the table bound as frxDBDataset2: the measurement's Id followed by the same 17
// columns that end ApplianceFields.
const QStringList MeasurementFields
    = {"Id",          "Spotrebic_id",    "TypUkonu",        "Prohlidka",       "PznKProhlidce",
       "IzOdpor",     "OdporOchrVodice", "DotykProud",      "RozdilProud",     "NahradUnikProud",
       "Datum",       "DatumPristi",     "ZkouskaChodu",    "PznZkouskaChodu", "RevTechnik",
       "MerPristroj", "MerPristroj2",    "CelkoveHodnoceni"};

// Gives the table one string column of size 50 per name and `rows` rows of predictable text. The
// "Id" column holds the 1-based row number and every other column holds its own name plus the
// 0-based row index, so row 0 reads Id "1", Nazev "Nazev0", Typ "Typ0", and so on.
void fill(dataset::MemTable &table, const QStringList &fields, int rows)
{
    QList<dataset::FieldDef> defs;
    for (const QString &name : fields) {
        dataset::FieldDef def;
        def.name = name;
        def.type = dataset::FieldType::String;
        def.size = 50;
        defs << def;
    }
    // The loader writes into `table` using `defs` in the order of `fields`, so the value index f
    // below addresses the same column as fields[f].
    dataset::MemTable::Loader loader(table, defs);
    for (int r = 0; r < rows; ++r) {
        loader.addRow();
        for (int f = 0; f < fields.size(); ++f)
            loader.setValue(f,
                            fields[f] == QLatin1String("Id") ? QString::number(r + 1)
                                                             : fields[f] + QString::number(r));
    }
    // Called once, after the last row has been added.
    loader.finish();
}

// A job as the report module sets it up: the template, both tables and the variables.
struct Job
{
    // Both tables are bound to `report` by pointer, and `report` is declared after them, so it is
    // destroyed first and never outlives the data it reads.
    dataset::MemTable appliances;
    dataset::MemTable measurements;
    Report report;

    // Each test builds the same setup: 2 appliance rows, 3 measurement rows, the template loaded
    // from `path`, both tables bound under the names the templates use, and every declared
    // variable present. A template that does not load stops the whole test run through qFatal,
    // because every test here needs a loaded report.
    explicit Job(const QString &path)
    {
        fill(appliances, ApplianceFields, 2);
        fill(measurements, MeasurementFields, 3);
        QString error;
        if (!report.load(path, &error))
            qFatal("%s", qPrintable(error));
        report.bindDataset(QStringLiteral("frxDBDataset1"), &appliances);
        report.bindDataset(QStringLiteral("frxDBDataset2"), &measurements);
        // Variables are cleared first so that only the ones declared in this template are set
        // below.
        report.clearVariables();
        // Every variable listed under the template's variables element gets the expression 'x', a
        // quoted string literal. That gives the inspector a known value for each name a template
        // mentions.
        for (const XmlNode *v : report.templateXml()
                                    .firstElement(QStringLiteral("variables"))
                                    ->elements(QStringLiteral("variable")))
            report.setVariable(v->attribute(QStringLiteral("name")), QStringLiteral("'x'"));
    }
};

// Gives an empty array when the file cannot be opened. Byte comparisons in the tests therefore
// treat an unreadable file as empty rather than failing at this point.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies a shipped template into the test folder so a save can overwrite it without touching the
// resources. Any earlier copy is removed first because QFile::copy does not overwrite an existing
// file. The copy is then made owner-readable and writable, whatever permissions the resource file
// carries.
QString copyTemplate(const QTemporaryDir &dir, const QString &name = "ProtokolORevizi01.fr3")
{
    const QString to = dir.filePath(name);
    QFile::remove(to);
    if (!QFile::copy(resourcePath("Ses_Czech/" + name), to))
        qFatal("cannot copy the template");
    QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return to;
}

// The first band with at least `count` text objects, and its first `count` of them.
QList<ObjectRef> textObjects(const DesignModel &model, int count)
{
    // `found` is reset for each band, so the result never mixes objects from two bands. With count
    // 1 the result is the first text object of the first band that holds any; with count 2 a band
    // with only one text is skipped.
    for (int band = 0; band < model.bandCount(); ++band) {
        QList<ObjectRef> found;
        for (int i = 0; i < model.objectCount(band); ++i) {
            if (model.objectKind({band, i}) == QLatin1String("text"))
                found << ObjectRef {band, i};
            // Checked after every object, so collection stops as soon as `count` texts are in hand
            // and later texts of the band are left out.
            if (found.size() == count)
                return found;
        }
    }
    // No band holds `count` text objects; callers check the size or call first() on the result.
    return {};
}

// Answers every dialog that goes through the seam while an instance lives, so no test blocks on a
// real modal window. Each request is recorded in `seen` in the order it was asked.
struct Dialogs
{
    QList<DialogRequest> seen;
    // With answers {Yes}, for example, the first request gets Yes and every later one gets Cancel
    // with no text.
    QList<DialogAnswer> answers; // given in order; then Cancel
    Dialogs()
    {
        // The lambda captures `this`, so the interceptor refers to this instance until the
        // destructor clears it. The instance therefore stays in place for as long as it is
        // installed.
        setDialogInterceptor([this](const DialogRequest &request) {
            seen << request;
            // takeFirst consumes answers in queue order, so a test that expects several dialogs
            // lists their answers in the order the window asks.
            return answers.isEmpty() ? DialogAnswer {ModalResult::Cancel, {}} : answers.takeFirst();
        });
    }
    // Clearing the interceptor on destruction returns later dialogs to normal handling and drops
    // the reference to this object.
    ~Dialogs() { setDialogInterceptor({}); }
};

} // namespace

// A Qt Test class. Every private slot is run as a test, and each slot ending in _data supplies the
// rows for the slot of the same name without the suffix.
class TestDesignerWindow : public QObject
{
    Q_OBJECT

private slots:
    // init and cleanup run around every test, so each one gets its own folder and settings file
    // and starts with no translations loaded.
    void init();
    void cleanup();
    void opensShippedTemplates_data();
    void opensShippedTemplates();
    void commandsInCzech_data();
    void commandsInCzech();
    void fontOfTwoObjectsIsOneStep();
    void expressionsAreChecked_data();
    void expressionsAreChecked();
    void bandConditionIsChecked();
    void bandKeptWholeIsOffered();
    void textAppliesAsTyped_data();
    void textAppliesAsTyped();
    void mixedSelectionSharesPosition_data();
    void mixedSelectionSharesPosition();
    void tabWalksTheInspector();
    void bandAndFieldThenUndoAndRedo();
    void historyMenu();
    void saveReloadKeepsUnknownXml();
    void aroundTheRootKeptAsWritten_data();
    void aroundTheRootKeptAsWritten();
    void saveAsAsksForTheFile();
    void readOnlyFolderKeepsTheWork();
    void closeWithChanges_data();
    void closeWithChanges();
    void keysClose_data();
    void keysClose();
    void historyInCzech();
    void frameShownAsPrinted_data();
    void frameShownAsPrinted();
    void execEndsWhenClosed();
    void pageSetupDialog();
    void pageSetupThroughTheSeam();
    void pictureFromFile();
    void settingsAreKept();
    void previewShowsTheModel();
    void moveBandCommands_data();
    void moveBandCommands();
    void dataTreeHidesQueryColumns();
    void dataTreeKeptAcrossChanges();
    void placedObjectAsksForContent_data();
    void placedObjectAsksForContent();

private:
    // A fresh temporary folder per test, holding the settings file and any template the test
    // writes. It is held by pointer so cleanup can delete it between tests.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDesignerWindow::init()
{
    // Settings written by a window, such as grid, zoom and size, go to this folder and not to the
    // user's configuration.
    m_dir = std::make_unique<QTemporaryDir>();
    setSettingsFile(m_dir->filePath("FRKonfig.ini"));
    // Tests that need a language load it themselves; the others see untranslated texts.
    clearTranslations();
}

void TestDesignerWindow::cleanup()
{
    // The settings file is unset before the folder holding it is removed.
    setSettingsFile({});
    clearTranslations();
    m_dir.reset();
}

void TestDesignerWindow::opensShippedTemplates_data()
{
    QTest::addColumn<QString>("path");
    // Two languages times three templates gives six rows, each named by its relative path, for
    // example "Ses_Slovak/RevizniKarta01.fr3".
    for (const char *language : {"Czech", "Slovak"}) {
        for (const char *name :
             {"ProtokolORevizi01.fr3", "RevizniKarta01.fr3", "ZkracenyProtokol.fr3"}) {
            const QString relative = QStringLiteral("Ses_%1/%2").arg(language, name);
            QTest::newRow(qPrintable(relative)) << resourcePath(relative);
        }
    }
}

// Each shipped template opens unchanged, with its bands, the data tree of both tables and no
// expression the inspector would mark.
void TestDesignerWindow::opensShippedTemplates()
{
    QFETCH(QString, path);
    // The data tree names the fields in the language of the template.
    const bool slovak = path.contains(QLatin1String("Ses_Slovak"));
    // The Slovak translation is loaded for templates under Ses_Slovak and the Czech one for all
    // others.
    QVERIFY(
        loadTranslations(resourcePath(slovak ? "Lokalizace/Slovak.xml" : "Lokalizace/Czech.xml")));
    Job job(path);
    DesignerWindow window(job.report);
    // The window is found by this object name elsewhere, for example by the preview test's
    // modal-widget check.
    QCOMPARE(window.objectName(), QStringLiteral("DesignerWindow"));
    QVERIFY(window.model()->bandCount() > 0);
    // Opening alone must not mark the template as changed, or closing would ask about changes the
    // user never made.
    QVERIFY(!window.model()->isModified());
    // The model's XML, written out, is byte for byte what the report loaded, so opening neither
    // adds nor drops anything.
    QCOMPARE(writeXml(window.model()->xml()), writeXml(job.report.templateXml()));
    QVERIFY(window.windowTitle().contains(QFileInfo(path).fileName()));

    auto *tree = window.findChild<DesignerDataTree *>(QStringLiteral("DataTree"));
    QVERIFY(tree);
    QStringList tops;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tops << tree->topLevelItem(i)->text(0);
    // Only the first two top-level entries are fixed, and their order follows the binding order in
    // Job; further entries may follow them.
    QCOMPARE(tops.mid(0, 2), QStringList({"frxDBDataset1", "frxDBDataset2"}));
    // One child per bound column, 38 in all, with none hidden for this table.
    QCOMPARE(tree->topLevelItem(0)->childCount(), ApplianceFields.size());
    // Child 1 is Nazev and child 17 is TridaOchrany; they are shown by their translated names from
    // the loaded language file.
    QCOMPARE(tree->topLevelItem(0)->child(1)->text(0),
             slovak ? QStringLiteral("Názov") : QStringLiteral("Název"));
    QCOMPARE(tree->topLevelItem(0)->child(17)->text(0),
             slovak ? QStringLiteral("Trieda ochrany") : QStringLiteral("Třída ochrany"));

    // The names an expression may use start from the report's datasets and variables; every band
    // name of the model is then added before any object is checked.
    DesignerNames names = DesignerNames::fromReport(job.report);
    for (int band = 0; band < window.model()->bandCount(); ++band)
        names.bands << window.model()->bandName(band);
    for (int band = 0; band < window.model()->bandCount(); ++band) {
        for (int i = 0; i < window.model()->objectCount(band); ++i) {
            const ObjectRef object {band, i};
            const QString kind = window.model()->objectKind(object);
            // Text objects are checked as whole texts with their bracketed parts, and check boxes
            // by their value attribute read as an expression. Other kinds give an empty problem
            // and always pass.
            const QString problem = kind == QLatin1String("text")
                ? names.checkText(window.model()->objectText(object))
                : kind == QLatin1String("checkbox")
                ? names.checkExpression(window.model()->objectAttribute(object, "value"))
                : QString();
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
    }
}

void TestDesignerWindow::commandsInCzech_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    // The action name doubles as the row name, and the text is read as UTF-8 because the expected
    // Czech texts carry accents.
    const auto row = [](const char *action, const char *text, const QKeySequence &shortcut) {
        QTest::newRow(action) << QString::fromLatin1(action) << QString::fromUtf8(text) << shortcut;
    };
    row("Save", "Uložit", QKeySequence(Qt::CTRL | Qt::Key_S));
    // An empty key sequence in a row means the command has no shortcut at all.
    row("SaveAs", "Uložit jako…", {});
    row("Preview", "Náhled", QKeySequence(Qt::Key_F5));
    row("PageSetup", "Vzhled stránky…", {});
    row("Close", "Zavřít", QKeySequence(Qt::CTRL | Qt::Key_W));
    row("Undo", "Zpět", QKeySequence(Qt::CTRL | Qt::Key_Z));
    row("Redo", "Znovu", QKeySequence(Qt::CTRL | Qt::Key_Y));
    row("Cut", "Vyjmout", QKeySequence(Qt::CTRL | Qt::Key_X));
    row("Copy", "Kopírovat", QKeySequence(Qt::CTRL | Qt::Key_C));
    row("Paste", "Vložit", QKeySequence(Qt::CTRL | Qt::Key_V));
    row("Delete", "Smazat", QKeySequence(Qt::Key_Delete));
    row("SelectAll", "Vybrat vše", QKeySequence(Qt::CTRL | Qt::Key_A));
    row("BringToFront", "Do popředí", {});
    row("SendToBack", "Do pozadí", {});
    row("InsertText", "Text", {});
    row("InsertBarcode", "Čárový kód", {});
    row("InsertBand_pageFooter", "Zápatí stránky", {});
    row("AlignLeft", "Zarovnat vlevo", {});
    row("DistributeVertically", "Rozmístit svisle", {});
    row("ZoomFitPage", "Celá strana", {});
    row("GridSnap", "Přichytávat k mřížce", {});
}

// With the Czech file loaded every command reads in Czech and keeps its shortcut.
void TestDesignerWindow::commandsInCzech()
{
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    QVERIFY(loadTranslations(resourcePath("Lokalizace/Czech.xml")));
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    QAction *a = window.action(action);
    QVERIFY(a);
    QCOMPARE(a->text(), text);
    // An empty expectation requires no shortcuts. Otherwise the expected one must be among them,
    // so extra alternative shortcuts are allowed, and a failure prints the primary shortcut.
    if (shortcut.isEmpty())
        QVERIFY(a->shortcuts().isEmpty());
    else
        QVERIFY2(a->shortcuts().contains(shortcut), qPrintable(a->shortcut().toString()));
    // The translated window title begins with the program's Czech name, with the file name after
    // it.
    QVERIFY(window.windowTitle().startsWith("Editor předloh tisku"));
}

// Two text objects selected together take a font size and then a bold change from the inspector.
// Each change is one undo step covering both objects, and undoing both restores the loaded XML and
// clears the modified state.
void TestDesignerWindow::fontOfTwoObjectsIsOneStep()
{
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    window.show();
    const QList<ObjectRef> two = textObjects(*window.model(), 2);
    QCOMPARE(two.size(), 2);
    window.canvas()->setSelection(two);
    const QUndoStack *stack = window.model()->undoStack();

    auto *size = window.findChild<QDoubleSpinBox *>(QStringLiteral("FontSize"));
    QVERIFY(size && size->isVisibleTo(&window));
    // selectAll makes the typed "14" replace the current size rather than extend it.
    size->setFocus();
    size->selectAll();
    QTest::keyClicks(size, "14");
    QTest::keyClick(size, Qt::Key_Return);
    // Return commits the spin box value, and both objects change in a single step.
    QCOMPARE(stack->count(), 1);
    for (const ObjectRef &object : two)
        QCOMPARE(window.model()->objectAttribute(object, "size"), QStringLiteral("14"));

    auto *bold = window.findChild<QCheckBox *>(QStringLiteral("Bold"));
    // Read before toggling because the template decides the start state; Space flips it, so the
    // expected attribute is "0" if it was bold and "1" if not.
    const bool wasBold = bold->isChecked();
    bold->setFocus();
    QTest::keyClick(bold, Qt::Key_Space);
    QCOMPARE(stack->count(), 2);
    for (const ObjectRef &object : two)
        QCOMPARE(window.model()->objectAttribute(object, "bold"),
                 wasBold ? QStringLiteral("0") : QStringLiteral("1"));
    QVERIFY(window.isWindowModified());

    window.action("Undo")->trigger();
    window.action("Undo")->trigger();
    // Undoing both steps gives back exactly the loaded XML.
    QCOMPARE(writeXml(window.model()->xml()), writeXml(job.report.templateXml()));
    QVERIFY(!window.model()->isModified());
}

void TestDesignerWindow::expressionsAreChecked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("marked");
    // A plain prefix followed by a bracketed field of a bound dataset passes.
    QTest::newRow("field") << "Spotrebic: [frxDBDataset1.\"Nazev\"]" << false;
    // An angle-bracketed reference inside the square brackets names the same kind of field and
    // passes.
    QTest::newRow("field in angle brackets") << "[<frxDBDataset2.\"Datum\">]" << false;
    // The dataset exists but the column does not, so the expression is marked.
    QTest::newRow("unknown field") << "[frxDBDataset1.\"Nazevx\"]" << true;
    QTest::newRow("unknown source") << "[frxDBDataset3.\"Nazev\"]" << true;
    QTest::newRow("variable") << "[Uziv_Nazev]" << false;
    QTest::newRow("unknown variable") << "[Neznama]" << true;
    QTest::newRow("system values")
        << "Strana [Page#] z [TotalPages#], [Date] [Time] [Line#]" << false;
    QTest::newRow("does not parse") << "[1 +]" << true;
    QTest::newRow("functions and texts")
        << "[IIF(frxDBDataset1.\"CelkoveHodnoceni\" = 1, 'vyhovuje', 'ne]vyhovuje')]" << false;
    // The branch that IIF never takes is still checked, so an unknown name there is marked.
    QTest::newRow("unknown name in the other branch") << "[IIF(1 = 1, 'a', Chybna)]" << true;
    // "<" here is a comparison and must not be read as the start of an angle-bracketed reference.
    QTest::newRow("comparison, not a reference") << "[IIF(1 < 2, 'a', 'b')]" << false;
    // A "[" with no closing bracket leaves the text as plain text, so nothing is marked.
    QTest::newRow("plain text with a lone bracket") << "Cena [ bez DPH" << false;
}

// A mistake in an expression is marked as it is typed, before anything is committed.
void TestDesignerWindow::expressionsAreChecked()
{
    QFETCH(QString, text);
    QFETCH(bool, marked);
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    window.show();
    // The window must be active so the focus changes below deliver focus-in and focus-out events;
    // the inspector commits on those.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.canvas()->setSelection(textObjects(*window.model(), 1));
    auto *edit = window.findChild<QPlainTextEdit *>(QStringLiteral("Text"));
    QVERIFY(edit && edit->isVisibleTo(&window));
    edit->setFocus();
    // selectAll makes the typed row text replace the object's current text entirely.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // The dynamic "invalid" property is set while typing, before the field loses focus.
    QCOMPARE(edit->property("invalid").toBool(), marked);
    // The text is in the template as typed, all of it one step, also after leaving the field.
    QCOMPARE(window.model()->undoStack()->count(), 1);
    // Leaving the field must not add a second step to the one typing made.
    window.findChild<QDoubleSpinBox *>(QStringLiteral("Left"))->setFocus();
    QCOMPARE(window.model()->undoStack()->count(), 1);
    // The object is looked up again through the model rather than through the edit, so this checks
    // what the template holds.
    QCOMPARE(window.model()->objectText(textObjects(*window.model(), 1).first()), text);
}

void TestDesignerWindow::textAppliesAsTyped_data()
{
    QTest::addColumn<int>("texts");
    QTest::newRow("one text") << 1;
    QTest::newRow("two texts") << 2;
}

// What is typed reaches the selected texts at once; each visit to the field is one step.
void TestDesignerWindow::textAppliesAsTyped()
{
    QFETCH(int, texts);
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QList<ObjectRef> selected = textObjects(*window.model(), texts);
    QCOMPARE(selected.size(), texts);
    window.canvas()->setSelection(selected);
    const QUndoStack *stack = window.model()->undoStack();
    // True only when every selected object holds exactly `expected`, so with two texts both must
    // follow each keystroke.
    const auto textsAre = [&](const QString &expected) {
        return std::all_of(selected.cbegin(), selected.cend(), [&](const ObjectRef &object) {
            return window.model()->objectText(object) == expected;
        });
    };
    auto *edit = window.findChild<QPlainTextEdit *>(QStringLiteral("Text"));
    auto *left = window.findChild<QDoubleSpinBox *>(QStringLiteral("Left"));
    QVERIFY(edit && edit->isVisibleTo(&window) && left);
    // A visit without typing leaves different texts as they are.
    edit->setFocus();
    left->setFocus();
    // The two texts start out different, and a visit that types nothing must neither unify them
    // nor record a step.
    QCOMPARE(stack->count(), 0);

    edit->setFocus();
    edit->selectAll();
    // Each keystroke reaches the model at once: "ab" appears, then Backspace leaves "a", and all
    // of it is the one step of this visit.
    QTest::keyClicks(edit, "ab");
    QVERIFY(textsAre("ab"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(textsAre("a"));
    QCOMPARE(stack->count(), 1);
    left->setFocus();
    // Leaving the field closes the step without adding another.
    QCOMPARE(stack->count(), 1);

    edit->setFocus(); // only a visit: nothing changes until something is typed
    left->setFocus();
    QCOMPARE(stack->count(), 1);
    edit->setFocus();
    // The cursor goes to the end so "[Page#]" is appended to "a", giving "a[Page#]", rather than
    // replacing it.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, "[Page#]");
    QVERIFY(textsAre("a[Page#]"));
    QVERIFY(!edit->property("invalid").toBool());
    // The second visit that typed something is the second step.
    QCOMPARE(stack->count(), 2);

    // The first undo takes back only the second visit and leaves "a"; the second undo returns to
    // the loaded XML.
    window.action("Undo")->trigger();
    QVERIFY(textsAre("a"));
    window.action("Undo")->trigger();
    QCOMPARE(writeXml(window.model()->xml()), writeXml(job.report.templateXml()));
}

void TestDesignerWindow::mixedSelectionSharesPosition_data()
{
    QTest::addColumn<QString>("field");
    // The index picks from the values array built in the test, in the order left, top, width,
    // height.
    QTest::addColumn<int>("coordinate"); // left, top, width, height
    QTest::addColumn<double>("value");
    QTest::newRow("left") << "Left" << 0 << 4.5;
    QTest::newRow("top") << "Top" << 1 << 1.5;
    QTest::newRow("width") << "Width" << 2 << 33.0;
    QTest::newRow("height") << "Height" << 3 << 7.5;
}

// A text and a line together show what they share, and a change there is one step for both.
void TestDesignerWindow::mixedSelectionSharesPosition()
{
    QFETCH(QString, field);
    QFETCH(int, coordinate);
    QFETCH(double, value);
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    DesignModel &model = *window.model();
    // One text, the first text of the first band holding any, plus the first line met while
    // scanning the bands in order. The loops stop at two objects, and with no line in the template
    // the size check below fails.
    QList<ObjectRef> selected = textObjects(model, 1);
    for (int band = 0; band < model.bandCount() && selected.size() < 2; ++band) {
        for (int i = 0; i < model.objectCount(band) && selected.size() < 2; ++i) {
            if (model.objectKind({band, i}) == QLatin1String("line"))
                selected << ObjectRef {band, i};
        }
    }
    QCOMPARE(selected.size(), 2);
    window.canvas()->setSelection(selected);

    // With a mixed selection, neither the empty-selection panel nor the font size is shown, while
    // the position field of this row is.
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("NothingSelected"))->isVisibleTo(&window));
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("FontSize"))->isVisibleTo(&window));
    auto *spin = window.findChild<QDoubleSpinBox *>(field);
    QVERIFY(spin && spin->isVisibleTo(&window));
    spin->setFocus();
    spin->selectAll();
    // The value is typed as QString::number writes it, for example 4.5 becomes "4.5", replacing
    // the selected contents.
    QTest::keyClicks(spin, QString::number(value));
    QTest::keyClick(spin, Qt::Key_Return);

    // One step moves both objects, so one undo puts both back.
    QCOMPARE(model.undoStack()->count(), 1);
    for (const ObjectRef &object : selected) {
        const QRectF rect = model.objectRect(object);
        // Both objects must now have the same value in the chosen coordinate, whatever it was
        // before.
        const double values[4] = {rect.left(), rect.top(), rect.width(), rect.height()};
        QCOMPARE(values[coordinate], value);
    }
    window.action("Undo")->trigger();
    QCOMPARE(writeXml(model.xml()), writeXml(job.report.templateXml()));
}

void TestDesignerWindow::bandConditionIsChecked()
{
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    window.show();
    // Inserting a band makes it the canvas's current band, which is what the inspector then shows.
    window.action("InsertBand_groupHeader")->trigger();
    const int band = window.canvas()->currentBand();
    QCOMPARE(window.model()->bandType(band), BandType::GroupHeader);
    auto *condition = window.findChild<QLineEdit *>(QStringLiteral("Condition"));
    QVERIFY(condition && condition->isVisibleTo(&window));
    condition->setFocus();
    // "Budovax" is not a column, so the condition is marked while being typed.
    QTest::keyClicks(condition, "frxDBDataset1.\"Budovax\"");
    QVERIFY(condition->property("invalid").toBool());
    // Two Backspaces remove the closing quote and the "x". Typing the quote again gives
    // frxDBDataset1."Budova", an existing column, so the mark goes away.
    QTest::keyClick(condition, Qt::Key_Backspace);
    QTest::keyClick(condition, Qt::Key_Backspace);
    QTest::keyClicks(condition, "\"");
    QVERIFY(!condition->property("invalid").toBool());
    // Return writes the condition into the band's attribute.
    QTest::keyClick(condition, Qt::Key_Return);
    QCOMPARE(window.model()->bandAttribute(band, "condition"),
             QStringLiteral("frxDBDataset1.\"Budova\""));
    // Existing comment applies: the master field is offered for detail bands only, so it stays
    // hidden for a group header.
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("MasterField"))
                 ->isVisibleTo(&window)); // a detail band's field only
}

// Whether a band may break across pages is set in the inspector like its other flags, and a
// master band's own page numbering too.
void TestDesignerWindow::bandKeptWholeIsOffered()
{
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    window.show();
    DesignModel &model = *window.model();
    // Stays -1 when no band has that name; with several matches the last one wins.
    int signatures = -1;
    for (int band = 0; band < model.bandCount(); ++band) {
        if (model.bandAttribute(band, "name") == QLatin1String("HodnoceniPodpisy"))
            signatures = band;
    }
    QVERIFY(signatures >= 0);
    window.canvas()->setCurrentBand(signatures);
    auto *keepWhole = window.findChild<QCheckBox *>(QStringLiteral("KeepWhole"));
    QVERIFY(keepWhole && keepWhole->isVisibleTo(&window));
    // The template stores this band with keepWhole on, so the box starts checked.
    QVERIFY(keepWhole->isChecked());
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("RestartPageNumbers"))
                 ->isVisibleTo(&window)); // a master band's only
    // A click writes "0" at once as an undoable step, and one undo brings back "1".
    keepWhole->click();
    QCOMPARE(model.bandAttribute(signatures, "keepWhole"), QStringLiteral("0"));
    window.action("Undo")->trigger();
    QCOMPARE(model.bandAttribute(signatures, "keepWhole"), QStringLiteral("1"));
}

void TestDesignerWindow::tabWalksTheInspector()
{
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.canvas()->setSelection(textObjects(*window.model(), 1));
    auto *left = window.findChild<QDoubleSpinBox *>(QStringLiteral("Left"));
    left->setFocus();
    QStringList walked;
    // Eight Tab presses from Left must visit the inspector fields in the listed order. Each focus
    // widget is mapped to its nearest ancestor with a name of its own, so an inner line edit
    // counts as its spin box or combo box.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        // A spin box or combo box gives the focus to its line edit.
        while (focus && (focus->objectName().isEmpty() || focus->objectName().startsWith("qt_")))
            focus = focus->parentWidget();
        walked << (focus ? focus->objectName() : QString());
    }
    QCOMPARE(walked,
             QStringList({"Top", "Width", "Height", "ObjectName", "Text", "EditText", "Format",
                          "FontFamily"}));
}

void TestDesignerWindow::bandAndFieldThenUndoAndRedo()
{
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.action("ZoomFitPage")->trigger();
    // Zooming does not touch the template, so the XML taken after it is the state that undoing
    // everything must return to.
    const QByteArray original = writeXml(window.model()->xml());
    const int bands = window.model()->bandCount();

    window.action("InsertBand_reportSummary")->trigger();
    QCOMPARE(window.model()->bandCount(), bands + 1);
    const int band = window.canvas()->currentBand();
    QCOMPARE(window.model()->bandType(band), BandType::ReportSummary);
    // The new band is current and starts empty, so the dropped field will be its object 0.
    QCOMPARE(window.model()->objectCount(band), 0);

    // The drag of the appliance's name from the data tree, dropped onto the new band.
    auto *tree = window.findChild<DesignerDataTree *>(QStringLiteral("DataTree"));
    // The item API and the model API must point at the same entry: row 1 under top-level row 0,
    // the Nazev column of frxDBDataset1.
    QTreeWidgetItem *item = tree->topLevelItem(0)->child(1);
    const QModelIndex index = tree->model()->index(1, 0, tree->model()->index(0, 0));
    QCOMPARE(index.data().toString(), item->text(0));
    // The caller owns the mime data the model returns, so it is held here and freed at the end of
    // the test.
    std::unique_ptr<QMimeData> mime(tree->model()->mimeData({index}));
    QVERIFY(mime);
    // The drag carries the field expression under the designer's own type, and the shown name as
    // plain text for other targets.
    QCOMPARE(QString::fromUtf8(mime->data(ExpressionMimeType)),
             QStringLiteral("[frxDBDataset1.\"Nazev\"]"));
    QCOMPARE(mime->text(), item->text(0));
    // The drop point lies 20 mm from the left and 2 mm from the top of the new band, in viewport
    // coordinates.
    const QPoint at = window.canvas()->viewPointFromMm(band, {20, 2});
    QWidget *viewport = window.canvas()->viewport();
    // Enter, move and drop are sent to the viewport in the order a real drag delivers them, all
    // with the same data and point.
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    QCOMPARE(window.model()->objectCount(band), 1);
    QCOMPARE(window.model()->objectText({band, 0}), QStringLiteral("[frxDBDataset1.\"Nazev\"]"));
    const QByteArray changed = writeXml(window.model()->xml());

    int steps = 0;
    // Undo repeats until it is disabled. At least two steps are needed, one for the band and one
    // for the dropped object, and the count is kept so redo can replay exactly as many.
    while (window.action("Undo")->isEnabled()) {
        window.action("Undo")->trigger();
        ++steps;
    }
    QVERIFY(steps >= 2);
    QCOMPARE(writeXml(window.model()->xml()), original);
    // At the bottom of the stack the window no longer shows itself as modified.
    QVERIFY(!window.isWindowModified());
    for (int i = 0; i < steps; ++i) {
        QVERIFY(window.action("Redo")->isEnabled());
        // Redo goes through its Ctrl+Y shortcut on the window, so the key binding is exercised and
        // not only the action.
        QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_Y));
    }
    // After as many redos as undos nothing is left to redo, and the XML equals the state after the
    // drop.
    QVERIFY(!window.action("Redo")->isEnabled());
    QCOMPARE(writeXml(window.model()->xml()), changed);
}

void TestDesignerWindow::historyMenu()
{
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    const QList<ObjectRef> objects = textObjects(*window.model(), 2);
    // Two attribute changes on the model, not through the inspector, give two undo steps.
    window.model()->setObjectsAttribute(objects, "bold", "1");
    window.model()->setObjectsAttribute(objects, "italic", "1");
    auto *history = window.findChild<QMenu *>(QStringLiteral("HistoryMenu"));
    QVERIFY(history);
    // The menu builds its entries when it is about to be shown; the signal is emitted by hand
    // because the menu is never opened.
    emit history->aboutToShow();
    // Three entries: the loaded state plus one per step, with the last one, the current state,
    // checked.
    QCOMPARE(history->actions().size(), 3);
    QVERIFY(history->actions().at(2)->isChecked());
    // Choosing entry 0 goes back to stack index 0, the loaded template.
    history->actions().at(0)->trigger();
    QCOMPARE(window.model()->undoStack()->index(), 0);
    QCOMPARE(writeXml(window.model()->xml()), writeXml(job.report.templateXml()));
    // The menu is rebuilt before choosing again, so entry 2 is found again and redoes both steps,
    // and italic is back.
    emit history->aboutToShow();
    history->actions().at(2)->trigger();
    QCOMPARE(window.model()->objectAttribute(objects.first(), "italic"), QStringLiteral("1"));
}

// What the engine does not know stays in the file through a change and a save.
void TestDesignerWindow::saveReloadKeepsUnknownXml()
{
    QByteArray xml = readAll(resourcePath("Ses_Czech/ZkracenyProtokol.fr3"));
    // An unknown element is put before the page element. QByteArray::replace changes every
    // occurrence, so every band also gets an attribute the engine does not know.
    xml.replace("<page ", "<extension vendor=\"x\"><item a=\"1\">kept</item></extension>\n<page ");
    xml.replace("<band ", "<band futureAttribute=\"42\" ");
    const QString path = m_dir->filePath("Sablona.fr3");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(xml);
    file.close();

    Job job(path);
    DesignerWindow window(job.report);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QList<ObjectRef> objects = textObjects(*window.model(), 1);
    window.model()->setObjectsAttribute(objects, "size", "13");
    QVERIFY(window.isWindowModified());
    // Ctrl+S saves in place and clears both the model's and the window's modified state.
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QVERIFY(!window.model()->isModified());
    QVERIFY(!window.isWindowModified());

    const QByteArray saved = readAll(path);
    QVERIFY(saved.contains("<extension vendor=\"x\"><item a=\"1\">kept</item></extension>"));
    QVERIFY(saved.contains("futureAttribute=\"42\""));
    Report reloaded;
    QString error;
    QVERIFY2(reloaded.load(path, &error), qPrintable(error));
    // Reading the saved file with the engine gives the same XML the designer holds, so nothing was
    // lost or added in writing.
    QCOMPARE(writeXml(reloaded.templateXml()), writeXml(window.model()->xml()));
    DesignModel model;
    QVERIFY(model.load(path, &error));
    // The same object reference still applies after reloading because the structure of bands and
    // objects is unchanged.
    QCOMPARE(model.objectAttribute(objects.first(), "size"), QStringLiteral("13"));
}

// What stands before and after the root element (the shipped templates say there what data they
// expect) is saved byte for byte, through the designer as the program opens it.
void TestDesignerWindow::aroundTheRootKeptAsWritten_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("comment naming the data")
        << QByteArray("\n<!-- Zkrácený protokol.\n     Data: frxDBDataset1 = spotřebiče. -->\n")
        << QByteArray("\n");
    QTest::newRow("processing instruction")
        << QByteArray("\n<?xml-stylesheet type=\"text/xsl\" href=\"tisk.xsl\"?>\n")
        << QByteArray("\n");
    QTest::newRow("processing instruction spaced its own way")
        << QByteArray("\n<?lumeta   verze=\"2\"\t?>\n") << QByteArray();
    // Mixed CRLF and LF line ends, tabs, blank lines and an empty comment must all come back
    // unchanged.
    QTest::newRow("several, blank lines, CRLF")
        << QByteArray("\r\n\r\n<!-- a -->\r\n<?b c?>\t<!---->  \r\n") << QByteArray("\r\n");
    QTest::newRow("after the root")
        << QByteArray("\n") << QByteArray("\n<!-- konec -->\n<?konec ?>\n\n");
    // With nothing around the root, the file is just the declaration followed directly by the root
    // element.
    QTest::newRow("none") << QByteArray() << QByteArray();
}

void TestDesignerWindow::aroundTheRootKeptAsWritten()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const QByteArray shipped = readAll(resourcePath("Ses_Czech/ZkracenyProtokol.fr3"));
    // The root runs from the first "<report" to the end of the last "</report>", the 9 being that
    // tag's length. For example, a root starting at 40 whose closing tag starts at 1000 gives 969
    // bytes.
    const QByteArray root
        = shipped.mid(shipped.indexOf("<report"),
                      shipped.lastIndexOf("</report>") + 9 - shipped.indexOf("<report"));
    const QString path = m_dir->filePath("Sablona.fr3");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The test file is the declaration, the row's bytes, the shipped root and the row's trailing
    // bytes, with nothing else added.
    file.write(declaration + before + root + after);
    file.close();

    Job job(path);
    DesignerWindow window(job.report);
    // One attribute change so the save has something to write.
    window.model()->setObjectsAttribute(textObjects(*window.model(), 1), "size", "13");
    QVERIFY(window.save());

    const QByteArray saved = readAll(path);
    // When nothing stood before the root, the saved file has a single newline between the
    // declaration and the root; otherwise exactly what was there.
    const QByteArray head = declaration + (before.isEmpty() ? QByteArray("\n") : before);
    QVERIFY2(saved.startsWith(head + "<report"), saved.left(200));
    // The bytes after the root come back unchanged, including an empty tail.
    QVERIFY2(saved.endsWith("</report>" + after), saved.right(200));
    QVERIFY(saved.contains("size=\"13\""));
}

void TestDesignerWindow::saveAsAsksForTheFile()
{
    const QString path = copyTemplate(*m_dir);
    Job job(path);
    DesignerWindow window(job.report);
    Dialogs dialogs;
    const QString other = m_dir->filePath("Jina.fr3");
    // The first dialog, the file choice, is answered with a different file in the same folder.
    dialogs.answers << DialogAnswer {ModalResult::Ok, other};
    window.model()->setObjectsAttribute(textObjects(*window.model(), 1), "italic", "1");
    window.action("SaveAs")->trigger();
    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(dialogs.seen[0].kind, DialogRequest::Kind::SaveFile);
    // The file dialog proposes the current file's name.
    QCOMPARE(dialogs.seen[0].defaultText, QStringLiteral("ProtokolORevizi01.fr3"));
    QVERIFY(QFile::exists(other));
    // After Save As the model works on the new file, and the window is no longer marked as
    // modified.
    QCOMPARE(window.model()->fileName(), other);
    QVERIFY(!window.isWindowModified());
    // The original copy is left untouched, byte for byte the shipped template.
    QCOMPARE(readAll(path), readAll(resourcePath("Ses_Czech/ProtokolORevizi01.fr3")));

    // The queue is empty, so the second file dialog gets Cancel. Only that dialog is seen, and no
    // message follows it.
    window.action("SaveAs")->trigger(); // cancelled: nothing written, nothing said
    QCOMPARE(dialogs.seen.size(), 2);
}

// A template that cannot be written (a writable one in a read-only folder is written in place):
// the Czech message, and the work stays open and unsaved.
void TestDesignerWindow::readOnlyFolderKeepsTheWork()
{
    const QString folder = m_dir->filePath("zamceno");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/ProtokolORevizi01.fr3";
    QVERIFY(QFile::copy(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"), path));
    // chattr +i makes the file and its folder immutable, which needs a filesystem that supports it
    // and enough rights; if either call fails, the test is skipped.
    if (QProcess::execute("chattr", {"+i", path}) != 0
        || QProcess::execute("chattr", {"+i", folder}) != 0)
        QSKIP("chattr +i is not available here");
    // The flags are removed when the test ends, folder first, so the temporary folder can be
    // deleted in cleanup.
    const auto unlock = qScopeGuard([folder, path] {
        QProcess::execute("chattr", {"-i", folder});
        QProcess::execute("chattr", {"-i", path});
    });
    {
        // If a new file can still be created in the folder, the save would not fail, so the test
        // is skipped.
        QFile probe(folder + "/probe");
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("the immutable folder can still be written");
    }
    QVERIFY(loadTranslations(resourcePath("Lokalizace/Czech.xml")));
    Job job(path);
    DesignerWindow window(job.report);
    window.show();
    Dialogs dialogs;
    window.model()->setObjectsAttribute(textObjects(*window.model(), 1), "bold", "1");
    // save reports failure, and exactly one message goes through the seam.
    QVERIFY(!window.save());
    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(dialogs.seen[0].title, QStringLiteral("Předlohu tisku nelze uložit."));
    QVERIFY2(
        dialogs.seen[0].text.startsWith("Soubor \"" + path + "\" nelze přepsat: je jen pro čtení."),
        qPrintable(dialogs.seen[0].text));
    QVERIFY(dialogs.seen[0].text.contains("Uložit jako"));
    // The system's own words are in the details, not in the Czech text.
    QVERIFY(!dialogs.seen[0].expandedText.isEmpty());
    QVERIFY(!dialogs.seen[0].text.contains(dialogs.seen[0].expandedText));
    QVERIFY(window.isVisible());
    QVERIFY(window.model()->isModified());
    QVERIFY(window.isWindowModified());
    // The file on disk is still the shipped template.
    QCOMPARE(readAll(path), readAll(resourcePath("Ses_Czech/ProtokolORevizi01.fr3")));

    // Closing asks; "Ano" tries to save, fails again and the window stays.
    dialogs.answers << DialogAnswer {ModalResult::Yes, {}};
    // Closing with unsaved changes asks first (seen[1]); the Yes answer leads to a save that fails
    // again (seen[2]), and close returns false.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(dialogs.seen.size(), 3);
    QCOMPARE(dialogs.seen[1].name, QStringLiteral("AskYesNoCancel"));
    QCOMPARE(dialogs.seen[2].title, QStringLiteral("Předlohu tisku nelze uložit."));
}

void TestDesignerWindow::closeWithChanges_data()
{
    QTest::addColumn<bool>("change");
    // A ModalResult value; the "no change" row's 0 is never used because nothing is asked.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    // Whether the file's bytes differ from the copy after closing.
    QTest::addColumn<bool>("written");
    QTest::newRow("no change") << false << 0 << false << true << false;
    QTest::newRow("Ano") << true << ModalResult::Yes << true << true << true;
    QTest::newRow("Ne") << true << ModalResult::No << true << true << false;
    QTest::newRow("Zrušit") << true << ModalResult::Cancel << true << false << false;
}

void TestDesignerWindow::closeWithChanges()
{
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    QVERIFY(loadTranslations(resourcePath("Lokalizace/Czech.xml")));
    const QString path = copyTemplate(*m_dir);
    const QByteArray before = readAll(path);
    Job job(path);
    DesignerWindow window(job.report);
    window.show();
    Dialogs dialogs;
    // One answer is queued even when no change is made; it then stays unused and seen remains
    // empty.
    dialogs.answers << DialogAnswer {answer, {}};
    if (change)
        window.model()->setObjectsAttribute(textObjects(*window.model(), 1), "bold", "1");
    QCOMPARE(window.close(), closed);
    QCOMPARE(window.isVisible(), !closed);
    QCOMPARE(dialogs.seen.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(dialogs.seen[0].name, QStringLiteral("AskYesNoCancel"));
        // The question offers Yes, No and Cancel in that order.
        QCOMPARE(dialogs.seen[0].buttons,
                 QList<int>({ModalResult::Yes, ModalResult::No, ModalResult::Cancel}));
        QCOMPARE(dialogs.seen[0].title, QStringLiteral("Předloha tisku byla změněna."));
        QVERIFY(dialogs.seen[0].text.contains("ProtokolORevizi01.fr3"));
    }
    // Only the Yes row may change the file; No discards and Cancel keeps the window open.
    QCOMPARE(readAll(path) != before, written);
    // After No the model still counts as modified because the changes were not written; after Yes
    // the save clears it.
    QCOMPARE(window.model()->isModified(), change && !written);
}

// Escape and Ctrl+W close the designer through the same question; Escape first ends what the
// canvas has under way (here a selection).
void TestDesignerWindow::keysClose_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("selected");
    QTest::newRow("Esc") << QKeySequence(Qt::Key_Escape) << false;
    QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W) << false;
    QTest::newRow("Esc with a selection") << QKeySequence(Qt::Key_Escape) << true;
}

void TestDesignerWindow::keysClose()
{
    QFETCH(QKeySequence, keys);
    QFETCH(bool, selected);
    QVERIFY(loadTranslations(resourcePath("Lokalizace/Czech.xml")));
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The keys are sent to the canvas so Escape reaches its own handling before the window's.
    window.canvas()->setFocus();
    const QList<ObjectRef> objects = textObjects(*window.model(), 1);
    // A change on the model makes closing ask.
    window.model()->setObjectsAttribute(objects, "bold", "1");
    Dialogs dialogs;
    if (selected) {
        window.canvas()->setSelection(objects);
        // With a selection, the first key press only empties it, and no question is asked yet.
        QTest::keySequence(window.canvas(), keys);
        QVERIFY(window.canvas()->selection().isEmpty());
        QCOMPARE(dialogs.seen.size(), 0);
    }
    // Cancel keeps the window open; the next press with No closes it without saving.
    dialogs.answers << DialogAnswer {ModalResult::Cancel, {}};
    QTest::keySequence(window.canvas(), keys);
    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(dialogs.seen[0].title, QStringLiteral("Předloha tisku byla změněna."));
    QVERIFY(window.isVisible());
    dialogs.answers << DialogAnswer {ModalResult::No, {}};
    QTest::keySequence(window.canvas(), keys);
    QCOMPARE(dialogs.seen.size(), 2);
    QVERIFY(!window.isVisible());
}

// The steps of the history read in the user's language, in the menu and on the undo command.
void TestDesignerWindow::historyInCzech()
{
    QVERIFY(loadTranslations(resourcePath("Lokalizace/Czech.xml")));
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    DesignModel &model = *window.model();
    const QList<ObjectRef> objects = textObjects(model, 1);
    // Four different model operations, each one undo step with its own translated text.
    model.addObject(objects.first().band, QStringLiteral("line"), QRectF(0, 0, 10, 0));
    model.setObjectText(objects.first(), QStringLiteral("x"));
    model.setObjectRects({{objects.first(), QRectF(1, 1, 20, 5)}});
    model.nudgeObjects(objects, {1, 0});
    QStringList steps;
    for (int i = 0; i < model.undoStack()->count(); ++i)
        steps << model.undoStack()->text(i);
    QCOMPARE(steps, QStringList({"Vložit objekt", "Upravit text", "Změnit velikost", "Přesunout"}));
    // The Undo command shows its translated name followed by the text of the step it would undo.
    QCOMPARE(window.action("Undo")->text(), QStringLiteral("Zpět Přesunout"));
    QVERIFY(window.action("Undo")->isEnabled());
    QVERIFY(!window.action("Redo")->isEnabled());
    window.action("Undo")->trigger();
    QVERIFY(window.action("Redo")->isEnabled());
    // After one undo the Redo command names the step that was just undone.
    QCOMPARE(window.action("Redo")->text(), QStringLiteral("Znovu Přesunout"));
}

// The inspector shows what the engine draws when the attribute is missing: a rectangle framed
// on all sides, a text without a frame.
void TestDesignerWindow::frameShownAsPrinted_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("framed");
    QTest::newRow("rectangle") << "rect"
                               << "" << true;
    QTest::newRow("rectangle without") << "rect"
                                       << "none" << false;
    QTest::newRow("text") << "text"
                          << "" << false;
    QTest::newRow("text with") << "text"
                               << "all" << true;
}

void TestDesignerWindow::frameShownAsPrinted()
{
    QFETCH(QString, kind);
    QFETCH(QString, frame);
    QFETCH(bool, framed);
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    const int band = textObjects(*window.model(), 1).first().band;
    QHash<QString, QString> attributes;
    // The attribute is only inserted when the row gives one, so the empty rows really lack it.
    if (!frame.isEmpty())
        attributes.insert(QStringLiteral("frame"), frame);
    const ObjectRef object
        = window.model()->addObject(band, kind, QRectF(0, 0, 20, 10), attributes);
    // A missing attribute reads back as an empty string, the same as the row's "".
    QCOMPARE(window.model()->objectAttribute(object, "frame"), frame);
    window.canvas()->setSelection({object});
    // All four side boxes must show the same state, framed on every side or on none.
    for (const char *side : {"FrameLeft", "FrameTop", "FrameRight", "FrameBottom"}) {
        auto *check = window.findChild<QCheckBox *>(QLatin1String(side));
        QVERIFY(check);
        QCOMPARE(check->isChecked(), framed);
    }
}

void TestDesignerWindow::execEndsWhenClosed()
{
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    bool wasModal = false;
    // A zero timer fires inside the event loop that exec starts. It records whether the window is
    // then the active modal widget and triggers Close, which with no changes ends exec without a
    // question.
    QTimer::singleShot(0, &window, [&] {
        wasModal = window.isVisible() && window.isModal()
            && QApplication::activeModalWidget() == &window;
        window.action("Close")->trigger();
    });
    // exec only returns once the window is closed, so this line also checks that Close ends the
    // modal loop.
    window.exec();
    QVERIFY(wasModal);
    QVERIFY(!window.isVisible());
}

void TestDesignerWindow::pageSetupDialog()
{
    PageSetupDialog dialog(PageSetup {});
    auto *paper = dialog.findChild<QComboBox *>(QStringLiteral("PaperSize"));
    // A default PageSetup shows the A4 paper size.
    QCOMPARE(paper->currentText(), QStringLiteral("A4"));
    paper->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt only sends for user choices, so the signal
    // is emitted by hand to make the dialog apply the size of entry 1, 148 by 210.
    emit paper->activated(1);
    QCOMPARE(dialog.findChild<QDoubleSpinBox *>(QStringLiteral("PaperWidth"))->value(), 148.0);
    QCOMPARE(dialog.findChild<QDoubleSpinBox *>(QStringLiteral("PaperHeight"))->value(), 210.0);
    dialog.findChild<QRadioButton *>(QStringLiteral("Landscape"))->setChecked(true);
    dialog.findChild<QDoubleSpinBox *>(QStringLiteral("MarginLeft"))->setValue(20);
    auto *width = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("PaperWidth"));
    width->setValue(150);
    // A width of 150 matches no listed size, so the combo box moves to the custom entry at index
    // 4.
    QCOMPARE(paper->currentIndex(), 4); // no longer a known size: custom
    const PageSetup setup = dialog.setup();
    // The size stays in portrait order, 150 by 210, while the landscape flag is kept separately.
    QCOMPARE(setup.size, QSizeF(150, 210));
    QVERIFY(setup.landscape);
    // Only the left margin was changed to 20; the other three keep 10 from the default setup.
    QCOMPARE(setup.margins, QMarginsF(20, 10, 10, 10));
}

void TestDesignerWindow::pageSetupThroughTheSeam()
{
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    Dialogs dialogs;
    // The first page set-up is cancelled, and the second is confirmed without changes.
    dialogs.answers << DialogAnswer {ModalResult::Cancel, {}} << DialogAnswer {ModalResult::Ok, {}};
    const PageSetup before = window.model()->pageSetup();
    window.action("PageSetup")->trigger();
    window.action("PageSetup")->trigger();
    QCOMPARE(dialogs.seen.size(), 2);
    // The page set-up dialog goes through the seam as a dialog of kind Other under its own name.
    QCOMPARE(dialogs.seen[0].kind, DialogRequest::Kind::Other);
    QCOMPARE(dialogs.seen[0].name, QStringLiteral("PageSetupDialog"));
    QCOMPARE(window.model()->pageSetup(), before); // confirmed unchanged: no step
    QCOMPARE(window.model()->undoStack()->count(), 0);
}

void TestDesignerWindow::pictureFromFile()
{
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    window.show();
    // The picture object is added through the model before the count is taken, so any step for
    // adding it is not counted below.
    const ObjectRef picture = window.model()->addObject(0, "picture", QRectF(0, 0, 20, 10));
    window.canvas()->setSelection({picture});
    // A 30 by 20 image saved as PNG in the test folder is what the file dialog answers with.
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString file = m_dir->filePath("logo.png");
    QVERIFY(image.save(file));
    Dialogs dialogs;
    dialogs.answers << DialogAnswer {ModalResult::Ok, file};
    const int steps = window.model()->undoStack()->count();
    auto *button = window.findChild<QWidget *>(QStringLiteral("PictureFile"));
    QVERIFY(button && button->isVisibleTo(&window));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(dialogs.seen[0].kind, DialogRequest::Kind::OpenFile);
    // Loading the picture adds exactly one step.
    QCOMPARE(window.model()->undoStack()->count(), steps + 1);
    QString error;
    // The object's text holds the stored picture; decoding its Latin-1 bytes must give back an
    // image of the original 30 by 20 size.
    const std::optional<QImage> stored
        = decodePicture(window.model()->objectText(picture).toLatin1(), &error);
    QVERIFY2(stored, qPrintable(error));
    QCOMPARE(stored->size(), QSize(30, 20));
}

void TestDesignerWindow::settingsAreKept()
{
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    {
        // The first window lives in this block, so it is closed and destroyed before the second
        // one is built from the same settings file.
        DesignerWindow window(job.report);
        window.show();
        window.action("GridStep5")->trigger();
        window.action("GridSnap")->trigger(); // off
        window.action("Zoom150")->trigger();
        window.resize(700, 500);
        QVERIFY(window.close());
    }
    // The grid step is written to the settings file under the Designer section.
    QCOMPARE(readSetting("Designer", "GridStep"), QStringLiteral("5"));
    DesignerWindow window(job.report);
    // A new window restores the grid step, snapping off, 150 percent zoom and the 700 by 500 size,
    // and checks the matching menu entries.
    QCOMPARE(window.canvas()->grid().stepMm, 5.0);
    QVERIFY(!window.canvas()->grid().snap);
    QVERIFY(!window.action("GridSnap")->isChecked());
    QVERIFY(window.action("GridStep5")->isChecked());
    QCOMPARE(window.canvas()->zoomMode(), DesignerCanvas::ZoomMode::Percent);
    QCOMPARE(qRound(window.canvas()->zoomPercent()), 150);
    QVERIFY(window.action("Zoom150")->isChecked());
    QCOMPARE(window.size(), QSize(700, 500));
}

// F5 lays out the template as it is in the designer now, with the job's data.
void TestDesignerWindow::previewShowsTheModel()
{
    Job job(resourcePath("Ses_Czech/ZkracenyProtokol.fr3"));
    DesignerWindow window(job.report);
    window.show();
    const ObjectRef object = textObjects(*window.model(), 1).first();
    // A text change in the model that is not saved; the preview must be built from the model as it
    // is now.
    window.model()->setObjectText(object, "Zkouška náhledu [Maj_Nazev]");
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QString title;
    QTimer timer;
    // F5 opens the preview as a modal window whose own event loop blocks keyClick. The timer,
    // firing every 10 ms inside that loop, records the preview's title and rejects it, which lets
    // keyClick return.
    connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == QLatin1String("PreviewWindow")) {
            title = modal->windowTitle();
            static_cast<QDialog *>(modal)->reject();
        }
    });
    timer.start(10);
    QTest::keyClick(&window, Qt::Key_F5);
    QVERIFY2(title.contains("Zkrácený"), qPrintable(title));
}

// Defines main for this test class; the generated moc file is included because the Q_OBJECT class
// is declared in this source file. Member functions defined below still belong to the class
// declared above.
QTEST_MAIN(TestDesignerWindow)
#include "tst_designerwindow.moc"

void TestDesignerWindow::moveBandCommands_data()
{
    // A band index, where -1 stands for the last band.
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("action");
    // Besides -1 for disabled, -2 stands for the second-to-last position.
    QTest::addColumn<int>("to"); // -1: the command is disabled there
    QTest::newRow("second band up") << 1 << "MoveBandUp" << 0;
    QTest::newRow("second band down") << 1 << "MoveBandDown" << 2;
    QTest::newRow("first band up") << 0 << "MoveBandUp" << -1;
    QTest::newRow("last band down") << -1 << "MoveBandDown" << -1;
    // For the last band, up means moving to count - 2, which the test resolves once the count is
    // known.
    QTest::newRow("last band up") << -1 << "MoveBandUp" << -2;
}

// The band commands of the Edit menu move the current band one place, it stays current, and
// one undo puts it back.
void TestDesignerWindow::moveBandCommands()
{
    QFETCH(int, band);
    QFETCH(QString, action);
    QFETCH(int, to);
    QVERIFY(loadTranslations(resourcePath("Lokalizace/Czech.xml")));
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    window.show();
    DesignModel *model = window.model();
    const int count = model->bandCount();
    // Resolves the placeholders against the loaded template. For example, with 6 bands a band of
    // -1 becomes 5 and a target of -2 becomes 4.
    if (band < 0)
        band = count - 1;
    if (to == -2)
        to = count - 2;
    // Bands are identified by name, so the expected order can be rebuilt with QList::move.
    QStringList names;
    for (int b = 0; b < count; ++b)
        names << model->bandName(b);
    window.canvas()->setCurrentBand(band);
    QAction *a = window.action(action);
    QVERIFY(a);
    auto *menu = window.findChild<QMenu *>(QStringLiteral("EditMenu"));
    // The command must be in the Edit menu and carry its translated name.
    QVERIFY(menu && menu->actions().contains(a));
    QVERIFY(a->text().startsWith(QStringLiteral("Posunout pás")));
    // The first band cannot move up and the last cannot move down; in those rows the command is
    // disabled and the test ends here.
    QCOMPARE(a->isEnabled(), to >= 0);
    if (to < 0)
        return;
    a->trigger();
    QStringList moved = names;
    // QList::move gives the expected order. For example, names A, B, C with band 1 moved to 0
    // become B, A, C.
    moved.move(band, to);
    QStringList now;
    for (int b = 0; b < count; ++b)
        now << model->bandName(b);
    QCOMPARE(now, moved);
    // The moved band is still the current one, now at its new index.
    QCOMPARE(window.canvas()->currentBand(), to);
    // One undo restores the original order.
    window.action("Undo")->trigger();
    now.clear();
    for (int b = 0; b < count; ++b)
        now << model->bandName(b);
    QCOMPARE(now, names);
}

// The register's query repeats the measurement's Id as "Id:1" and adds its row number "rn":
// neither is offered in the tree, yet an expression that names them is not marked.
void TestDesignerWindow::dataTreeHidesQueryColumns()
{
    QStringList fields = ApplianceFields;
    // "Id:1" goes just before Spotrebic_id and "rn" goes at the end, giving 40 columns in the
    // bound table.
    fields.insert(fields.indexOf("Spotrebic_id"), "Id:1");
    fields << "rn";
    dataset::MemTable joined;
    fill(joined, fields, 1);
    // A report built without Job: only frxDBDataset1 is bound and no variables are set.
    Report report;
    QString error;
    QVERIFY2(report.load(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"), &error),
             qPrintable(error));
    report.bindDataset(QStringLiteral("frxDBDataset1"), &joined);
    DesignerWindow window(report);
    auto *tree = window.findChild<DesignerDataTree *>(QStringLiteral("DataTree"));
    QVERIFY(tree);
    QTreeWidgetItem *source = tree->topLevelItem(0);
    QCOMPARE(source->text(0), QStringLiteral("frxDBDataset1"));
    QStringList expressions;
    for (int i = 0; i < source->childCount(); ++i)
        expressions << source->child(i)->data(0, DesignerDataTree::ExpressionRole).toString();
    // The tree offers 38 fields, the bound columns minus the two extra ones, with Id only once.
    QCOMPARE(expressions.size(), ApplianceFields.size());
    QCOMPARE(expressions.count("[frxDBDataset1.\"Id\"]"), 1);
    QVERIFY(!expressions.contains("[frxDBDataset1.\"Id:1\"]"));
    QVERIFY(!expressions.contains("[frxDBDataset1.\"rn\"]"));
    QVERIFY(expressions.contains("[frxDBDataset1.\"Spotrebic_id\"]"));

    // An object whose text names the hidden "rn" column gets no problem on the canvas, even though
    // the tree does not offer it.
    const ObjectRef text
        = window.model()->addObject(0, "text", QRectF(0, 0, 20, 5), {}, "[frxDBDataset1.\"rn\"]");
    QCOMPARE(window.canvas()->objectProblem(text), QString());
}

// A change on the canvas leaves the data tree as the user scrolled and selected it.
void TestDesignerWindow::dataTreeKeptAcrossChanges()
{
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    // The window is kept short so the field list is taller than the tree and scrolling is
    // possible.
    window.resize(900, 400);
    window.show();
    auto *tree = window.findChild<DesignerDataTree *>(QStringLiteral("DataTree"));
    // Child 20 is Poznamka; it is made current and scrolled to the top, so the scroll value is
    // above zero.
    QTreeWidgetItem *field = tree->topLevelItem(0)->child(20);
    tree->setCurrentItem(field);
    tree->scrollToItem(field, QAbstractItemView::PositionAtTop);
    const int scrolled = tree->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    const QList<ObjectRef> two = textObjects(*window.model(), 1);
    // A move and a new band, both changes that refresh the designer.
    window.model()->nudgeObjects(two, {2.5, 0});
    window.model()->addBand(window.model()->bandCount(), BandType::ReportSummary);
    // The same item object is still current, and the scroll position is unchanged.
    QCOMPARE(tree->currentItem(), field);
    QCOMPARE(tree->verticalScrollBar()->value(), scrolled);
}

void TestDesignerWindow::placedObjectAsksForContent_data()
{
    QTest::addColumn<QString>("action");
    // When false, no answer is queued, so a file dialog gets Cancel.
    QTest::addColumn<bool>("answer"); // the file dialog is answered with a picture
    // How many dialogs go through the seam after placing the object.
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<bool>("hasContent");
    QTest::addColumn<bool>("textFocused");
    QTest::newRow("picture, file chosen") << "InsertPicture" << true << 1 << true << false;
    QTest::newRow("picture, dialog cancelled") << "InsertPicture" << false << 1 << false << false;
    QTest::newRow("text") << "InsertText" << false << 0 << false << true;
    QTest::newRow("rectangle") << "InsertRect" << false << 0 << false << false;
    QTest::newRow("bar code") << "InsertBarcode" << false << 0 << false << false;
}

// An object placed with the insert tool that shows nothing yet asks for its content at once:
// a picture for its file, a text puts the cursor into its text.
void TestDesignerWindow::placedObjectAsksForContent()
{
    QFETCH(QString, action);
    QFETCH(bool, answer);
    QFETCH(int, dialogs);
    QFETCH(bool, hasContent);
    QFETCH(bool, textFocused);
    Job job(resourcePath("Ses_Czech/ProtokolORevizi01.fr3"));
    DesignerWindow window(job.report);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.action("ZoomFitPage")->trigger();
    // A 40 by 16 image saved as PNG in the test folder is the file offered when the row answers.
    QImage image(40, 16, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    const QString file = m_dir->filePath("logo.png");
    QVERIFY(image.save(file));
    Dialogs seam;
    if (answer)
        seam.answers << DialogAnswer {ModalResult::Ok, file};
    DesignModel *model = window.model();
    const int band = 0;
    const int before = model->objectCount(band);
    window.action(action)->trigger();
    // With the insert tool chosen, a click 100 mm from the left and 1 mm from the top of band 0
    // places the object.
    QTest::mouseClick(window.canvas()->viewport(), Qt::LeftButton, {},
                      window.canvas()->viewPointFromMm(band, {100, 1}));
    QCOMPARE(model->objectCount(band), before + 1);
    // The placed object is appended to the band, at the index equal to the earlier object count.
    const ObjectRef placed {band, before};
    QCOMPARE(seam.seen.size(), dialogs);
    if (dialogs > 0)
        QCOMPARE(seam.seen[0].kind, DialogRequest::Kind::OpenFile);
    // Only a picture's content is checked: its text is filled when a file was chosen and empty
    // after Cancel.
    if (action == QLatin1String("InsertPicture"))
        QCOMPARE(!model->objectText(placed).isEmpty(), hasContent);
    auto *text = window.findChild<QPlainTextEdit *>(QStringLiteral("Text"));
    QVERIFY(text);
    // Only a placed text gets the focus in its text field; the other kinds leave the focus
    // elsewhere.
    QCOMPARE(QApplication::focusWidget() == text, textFocused);
    if (textFocused) {
        QTest::keyClicks(text, QStringLiteral("Osvedceni c. 1234/2026"));
        // Moving the focus back to the canvas leaves the field, and the typed text must then be
        // the object's text.
        window.canvas()->setFocus();
        QCOMPARE(model->objectText(placed), QStringLiteral("Osvedceni c. 1234/2026"));
    }
}
