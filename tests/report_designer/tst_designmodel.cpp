/*
 * Tests DesignModel, an undoable editor of report template XML, only through its public calls:
 * loading and saving files, page setup, bands, objects, clipboard copy and paste, z-order, text
 * edits and the undo stack. Most tests fill a model with setXml from the inline Unknowns template,
 * make edits, and then check three things: the serialised tree from writeXml, the count and texts
 * on the undo stack, and what compileTemplate reads from the result. changeEverything applies one
 * edit of each kind; the shipped-template and translation tests share it. The helpers in the
 * anonymous namespace parse XML, read and write files, and drive the undo stack to either end.
 */
#include "report_designer/designmodel.h"
#include "report_engine/picture.h"
#include "report_engine/translations.h"

#include <QDir>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <unistd.h>

using namespace report;

// Lets PageSetup be a QTest data column, so pageSetup_data can hand expected values to pageSetup
// through QFETCH.
Q_DECLARE_METATYPE(report::PageSetup)

namespace {

// A bad fixture ends the whole run through qFatal with readXml's error text, so a broken template
// can never reach a test as an empty tree.
XmlNode parse(const QByteArray &xml)
{
    QString error;
    const std::optional<XmlNode> root = readXml(xml, &error);
    if (!root)
        qFatal("bad test XML: %s", qPrintable(error));
    return *root;
}

// A missing or unreadable file gives empty bytes instead of failing here, so a comparison against
// expected content fails where it is made.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A short write fails the same way as a failed open. The path is returned so a call can sit inside
// a declaration, as in unknownsKept.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// QUndoStack::undo only moves the index down and keeps the commands, so count() stays the same and
// redoAll can replay every step afterwards.
void undoAll(DesignModel &model)
{
    while (model.undoStack()->canUndo())
        model.undoStack()->undo();
}

// Replays every undone step up to the top of the stack. shippedTemplates and thousandSteps use
// this to return to the latest state.
void redoAll(DesignModel &model)
{
    while (model.undoStack()->canRedo())
        model.undoStack()->redo();
}

// The first Text node under an element named `name` (depth first).
const XmlNode *findText(const XmlNode &node, const QString &elementName)
{
    // The name test is on the parent, not the child. A matching element's Text child is therefore
    // returned before the search descends, and otherwise each child is searched in document order
    // and the first hit wins.
    for (const XmlNode &child : node.children) {
        if (node.name == elementName && child.type == XmlNode::Type::Text)
            return &child;
        if (const XmlNode *found = findText(child, elementName))
            return found;
    }
    return nullptr;
}

// A picture big enough that copying its text would show: noise does not compress.
QString bigPicture()
{
    // 400 × 400 pixels of noise give the encoded text a size that pictureShared expects to exceed
    // 100000 characters.
    QImage image(400, 400, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Each pixel takes its colour from a running multiply-and-add on a fixed seed. The
            // image is the same on every run but has no repeated runs for the encoder to compress.
            seed = seed * 1103515245 + 12345;
            image.setPixel(x, y, seed >> 8);
        }
    }
    // The encoded bytes are read as Latin-1 into the QString that a picture object carries as its
    // text.
    return QString::fromLatin1(encodePicture(image));
}

// A fixture that mixes known markup with parts the model must carry through unchanged: a comment
// before the root, the attributes future, gutter, shade and glow, an extension element, a custom
// element inside a band, and a band of type future. Band 0 holds text A and line B, band 1 holds
// text C, and band 2 is the unknown band. Tests refer to these as {0,0}, {0,1} and {1,0}.
const QByteArray Unknowns = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- kept before the root -->
<report name="T" future="yes">
  <extension kind="x"><inner a="1"/></extension>
  <page width="210" height="297" left="10" top="10" right="10" bottom="10" gutter="3">
    <band type="pageHeader" name="Head" height="8" shade="7">
      <text name="A" left="0" top="0" width="50" height="5" glow="2">A</text>
      <custom foo="1"><nested/></custom>
      <line name="B" left="0" top="6" width="100" height="0"/>
    </band>
    <band type="masterData" name="Data" dataset="frxDBDataset1" height="10">
      <text name="C" left="0" top="0" width="30" height="5">[frxDBDataset1."Nazev"]</text>
    </band>
    <band type="future" name="Odd" height="3"/>
  </page>
</report>
)";

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name. changeEverything is a plain helper and is not run as a test.
class TestDesignModel : public QObject
{
    Q_OBJECT

private:
    // A change of every kind; the model stays consistent through all of them.
    void changeEverything(DesignModel &model)
    {
        // The orientation is flipped and the left margin moved so this is always a real change.
        // setPageSetup records no step when the value is already set, as the pageSetup test
        // checks.
        PageSetup setup = model.pageSetup();
        setup.landscape = !setup.landscape;
        setup.margins.setLeft(setup.margins.left() + 2.5);
        model.setPageSetup(setup);

        // Band 0 is hidden and then moved to the end. addBand(1, …) inserts at index 1 and returns
        // the new band's index, which the following calls use.
        model.setBandAttribute(0, QStringLiteral("visible"), QStringLiteral("0"));
        model.moveBand(0, model.bandCount() - 1);
        const int group = model.addBand(1, BandType::GroupHeader);
        QCOMPARE(model.bandType(group), BandType::GroupHeader);
        model.setBandAttribute(group, QStringLiteral("condition"),
                               QStringLiteral("frxDBDataset1.\"Nazev\""));
        model.setBandAttribute(group, QStringLiteral("height"), QStringLiteral("12.5"));

        // A text, a picture and a line go into the new group band. The picture carries
        // bigPicture's text so that large data passes through every later step.
        const ObjectRef text = model.addObject(group, QStringLiteral("text"), QRectF(1, 2, 40, 5),
                                               {{QStringLiteral("bold"), QStringLiteral("1")}},
                                               QStringLiteral("Skupina [frxDBDataset1.\"Nazev\"]"));
        QVERIFY(text.isValid());
        const ObjectRef picture = model.addObject(group, QStringLiteral("picture"),
                                                  QRectF(50, 0, 20, 10), {}, bigPicture());
        const ObjectRef line
            = model.addObject(group, QStringLiteral("line"), QRectF(0, 11, 100, 0));
        // The two nudges in a row on the same objects merge into one undo step, as nudgesMerge
        // shows.
        model.setObjectRects({{text, QRectF(2, 2, 45, 6)}});
        model.nudgeObjects({text, line}, QPointF(0.5, 0));
        model.nudgeObjects({text, line}, QPointF(0.5, 0));
        model.setObjectsAttribute({text, line}, QStringLiteral("color"), QStringLiteral("#ff0000"));
        model.setObjectText(text, QStringLiteral("Jiný text"));
        model.bringToFront({text});
        model.sendToBack({picture});

        // last is the band that was moved from index 0. The copy takes objects 0 and 1 of the
        // group band in the order that bringToFront and sendToBack left them.
        const int last = model.bandCount() - 1;
        const QByteArray copied = model.copyObjects({{group, 0}, {group, 1}});
        QVERIFY(!copied.isEmpty());
        const QList<ObjectRef> pasted = model.pasteObjects(last, copied, QPointF(3, 3));
        QCOMPARE(pasted.size(), 2);
        // The first pasted copy moves into band 0 with a new rectangle, and the returned ref must
        // point into band 0.
        const ObjectRef moved = model.moveObjectToBand(pasted.first(), 0, QRectF(0, 0, 20, 4));
        QVERIFY(moved.isValid());
        QCOMPARE(moved.band, 0);
        // Removes the last object of band last. Band 0 loses its first object only when it holds
        // more than one, then band last itself is removed.
        model.removeObjects({{last, model.objectCount(last) - 1}});
        if (model.objectCount(0) > 1)
            model.removeObjects({{0, 0}});
        model.removeBand(last);
    }

private slots:
    // Adds one row per .fr3 file in each language folder under SHIPPED_TEMPLATES_DIR. The QVERIFY
    // fails the data function when a folder has no templates.
    void shippedTemplates_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &language :
             {QStringLiteral("Ses_Czech"), QStringLiteral("Ses_Slovak")}) {
            const QDir dir(QStringLiteral(SHIPPED_TEMPLATES_DIR "/") + language);
            const QStringList files = dir.entryList({QStringLiteral("*.fr3")}, QDir::Files);
            QVERIFY(!files.isEmpty());
            for (const QString &file : files)
                QTest::newRow(qPrintable(language + u'/' + file)) << dir.filePath(file);
        }
    }

    // Both sides of the first comparison go through readXml and writeXml, so only what the model
    // itself changed on load can differ. Anything the writer normalises is the same on both sides.
    void shippedTemplates()
    {
        QFETCH(QString, path);
        DesignModel model;
        QString error;
        QVERIFY2(model.load(path, &error), qPrintable(error));
        QVERIFY(model.bandCount() > 0);
        QVERIFY(!model.isModified());
        const QByteArray original = writeXml(*readXml(fileBytes(path), nullptr));
        QCOMPARE(writeXml(model.xml()), original);

        changeEverything(model);
        // A failed QCOMPARE inside changeEverything returns only from that helper, so the test has
        // to check currentTestFailed and stop here itself.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(model.isModified());
        const QByteArray changed = writeXml(model.xml());
        QVERIFY(changed != original);

        // Undoing every step must restore the loaded tree and clear the modified flag. Redoing
        // them all must give the changed tree again, byte for byte.
        undoAll(model);
        QCOMPARE(writeXml(model.xml()), original);
        QVERIFY(!model.isModified());
        redoAll(model);
        QCOMPARE(writeXml(model.xml()), changed);

        // Saving under a new path makes that path the model's file name and clears the modified
        // flag. A second model loading the saved file must read exactly the changed tree.
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("saved.fr3"));
        QVERIFY2(model.save(saved, &error), qPrintable(error));
        QVERIFY(!model.isModified());
        QCOMPARE(model.fileName(), saved);
        DesignModel reloaded;
        QVERIFY2(reloaded.load(saved, &error), qPrintable(error));
        QCOMPARE(writeXml(reloaded.xml()), changed);
        // The engine still reads every band it read before, and the new ones.
        QCOMPARE(compileTemplate(reloaded.xml()).problems, QStringList());
        // What stands before and after the root element survives the save as written.
        const QByteArray bytes = fileBytes(saved);
        // Every shipped template is expected to have a comment before <report>. The saved file
        // must keep the bytes up to the first <report and from the last </report> exactly as the
        // shipped file has them.
        const QByteArray shipped = fileBytes(path);
        QVERIFY(shipped.left(shipped.indexOf("<report")).contains("<!--"));
        QCOMPARE(bytes.left(bytes.indexOf("<report")), shipped.left(shipped.indexOf("<report")));
        QCOMPARE(bytes.mid(bytes.lastIndexOf("</report>")),
                 shipped.mid(shipped.lastIndexOf("</report>")));
    }

    // Every step's name in the history menu has its Czech and Slovak translation.
    void historyTranslated_data()
    {
        // Each row names a translation file, Czech.xml or Slovak.xml, in the Lokalizace folder.
        QTest::addColumn<QString>("language");
        QTest::newRow("Czech") << "Czech";
        QTest::newRow("Slovak") << "Slovak";
    }

    void historyTranslated()
    {
        QFETCH(QString, language);
        // Clearing translations first makes the undo texts be recorded untranslated, whatever an
        // earlier test loaded.
        clearTranslations();
        DesignModel model;
        model.setXml(parse(Unknowns), {});
        changeEverything(model);
        // Each key is set on object {0,0} as its own step, so the history holds whatever label
        // each attribute key gets. The unknown key glow is included among them.
        for (const char *key :
             {"font",       "size",       "bold",      "italic", "underline", "strikeout", "color",
              "fill",       "align",      "valign",    "wrap",   "fit",       "format",    "frame",
              "frameWidth", "frameColor", "lineWidth", "type",   "value",     "name",      "glow"})
            model.setObjectsAttribute({{0, 0}}, QLatin1String(key), QStringLiteral("7"));
        model.setObjectText({0, 0}, QStringLiteral("x"));
        model.addObject(0, QStringLiteral("picture"), QRectF(0, 0, 5, 5));
        model.setObjectText({0, model.objectCount(0) - 1}, bigPicture());
        model.removeObjects({{0, 0}, {0, 1}});
        model.moveObjectToBand({0, 0}, 1, QRectF(0, 0, 5, 5));
        // Collects the distinct undo texts in stack order. At least 30 different labels are
        // expected from all these edits.
        QStringList english;
        for (int i = 0; i < model.undoStack()->count(); ++i) {
            if (!english.contains(model.undoStack()->text(i)))
                english.append(model.undoStack()->text(i));
        }
        QVERIFY(english.size() >= 30);
        // Once the language file is loaded, every collected label must translate to a different
        // string. The scope guard clears the translations even when a QVERIFY2 returns early.
        QVERIFY(loadTranslations(QStringLiteral(SHIPPED_TEMPLATES_DIR "/Lokalizace/") + language
                                 + QStringLiteral(".xml")));
        const auto restore = qScopeGuard([] { clearTranslations(); });
        for (const QString &text : std::as_const(english))
            QVERIFY2(report::tr(text) != text, qPrintable(text));
    }

    // Works on a real file because save(QString(), …) writes back to the path that load read.
    void unknownsKept()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath(QStringLiteral("t.fr3")), Unknowns);
        DesignModel model;
        QString error;
        QVERIFY2(model.load(path, &error), qPrintable(error));
        // The future band still counts as a band, of type Unknown. The custom element is not
        // counted as an object, so line B is object 1 of band 0.
        QCOMPARE(model.bandCount(), 3);
        QCOMPARE(model.bandType(2), BandType::Unknown);
        QCOMPARE(model.objectCount(0), 2); // the custom element is no object
        QCOMPARE(model.objectKind({0, 1}), QStringLiteral("line"));

        // The edits rewrite attributes, reorder objects and bands, copy, paste and remove, and
        // change the page. All of them touch elements that lie next to the unknown parts.
        model.setObjectsAttribute({{0, 0}}, QStringLiteral("size"), QStringLiteral("12"));
        model.bringToFront({{0, 0}});
        model.sendToBack({{0, 1}});
        model.moveBand(0, 1);
        model.pasteObjects(1, model.copyObjects({{1, 0}}), QPointF(1, 1));
        model.removeObjects({{1, 1}});
        model.setPageSetup({{210, 297}, true, {5, 5, 5, 5}});
        QVERIFY2(model.save(QString(), &error), qPrintable(error));

        const QByteArray bytes = fileBytes(path);
        // Each unknown piece must appear verbatim in the saved bytes, including the comment before
        // the root and the nested custom element.
        for (const char *kept :
             {"<!-- kept before the root -->", "future=\"yes\"",
              "<extension kind=\"x\"><inner a=\"1\"/></extension>", "gutter=\"3\"", "shade=\"7\"",
              "glow=\"2\"", "<custom foo=\"1\"><nested/></custom>", "type=\"future\""})
            QVERIFY2(bytes.contains(kept), kept);
        DesignModel reloaded;
        QVERIFY(reloaded.load(path, &error));
        // After moveBand(0, 1) the former header band is band 1. Its object 1 must still carry
        // text A's unknown glow attribute after the paste and removal.
        QCOMPARE(reloaded.objectCount(1), 2);
        QCOMPARE(reloaded.objectAttribute({1, 1}, QStringLiteral("glow")), QStringLiteral("2"));
    }

    // Inserted and removed elements keep the file's indentation, and removing gives it back.
    void indentation()
    {
        // Two-space indentation per level. The footer band is self-closed, so adding into it has
        // to open it.
        const QByteArray xml = "<report>\n  <page>\n    <band type=\"pageHeader\" height=\"8\">\n"
                               "      <text left=\"1\">A</text>\n    </band>\n"
                               "    <band type=\"pageFooter\" height=\"8\"/>\n  </page>\n</report>";
        DesignModel model;
        model.setXml(parse(xml), {});
        // Adds a line after the existing text, a rect into the self-closed footer, and a new band
        // past the last one.
        model.addObject(0, QStringLiteral("line"), QRectF(0, 1, 10, 0));
        model.addObject(1, QStringLiteral("rect"), QRectF(0, 0, 10, 5));
        model.addBand(2, BandType::PageHeader);
        const QByteArray expected
            = "<report>\n  <page>\n    <band type=\"pageHeader\" height=\"8\">\n"
              "      <text left=\"1\">A</text>\n"
              "      <line name=\"Line1\" left=\"0\" top=\"1\" width=\"10\" height=\"0\"/>\n"
              "    </band>\n"
              "    <band type=\"pageFooter\" height=\"8\">\n"
              "      <rect name=\"Rect1\" left=\"0\" top=\"0\" width=\"10\" height=\"5\"/>\n"
              "    </band>\n"
              "    <band type=\"pageHeader\" name=\"PageHeader1\" height=\"10\"/>\n"
              "  </page>\n</report>";
        // The expected text shows the default names Line1, Rect1 and PageHeader1 and a default
        // band height of 10. Both sides are parsed and rewritten, so whitespace text nodes are
        // part of the comparison.
        QCOMPARE(writeXml(model.xml()), writeXml(parse(expected)));
        // Removing the added object and band, then moving a band away and back, must leave the
        // first band's original text and indentation in place.
        model.removeObjects({{0, 1}});
        model.removeBand(2);
        model.moveBand(1, 0);
        model.moveBand(0, 1);
        QVERIFY(writeXml(model.xml())
                    .contains("<band type=\"pageHeader\" height=\"8\">\n      <text "
                              "left=\"1\">A</text>\n    </band>\n"
                              "    <band type=\"pageFooter\""));
    }

    void templateWithoutPage()
    {
        // A template with no page element has no bands and reports the default PageSetup.
        DesignModel model;
        const XmlNode bare = parse("<report name=\"Prázdná\"><variables/></report>");
        model.setXml(bare, {});
        QCOMPARE(model.bandCount(), 0);
        QCOMPARE(model.pageSetup(), PageSetup());
        // Index 5 is past the end of zero bands, and the band lands at index 0. The same step
        // creates a page with A4 width 210 and left margin 10, names the band MasterData1 and
        // gives it the dataset frxDBDataset1.
        QCOMPARE(model.addBand(5, BandType::MasterData), 0);
        const XmlNode *page = model.xml().firstElement(QStringLiteral("page"));
        QVERIFY(page);
        QCOMPARE(page->attribute(QStringLiteral("width")), QStringLiteral("210"));
        QCOMPARE(page->attribute(QStringLiteral("left")), QStringLiteral("10"));
        QCOMPARE(model.bandName(0), QStringLiteral("MasterData1"));
        QCOMPARE(model.bandAttribute(0, QStringLiteral("dataset")),
                 QStringLiteral("frxDBDataset1"));
        // Creating the page and adding the band are one step, and undoing it gives back the bare
        // tree without a page element.
        QCOMPARE(model.undoStack()->count(), 1);
        model.undoStack()->undo();
        QCOMPARE(writeXml(model.xml()), writeXml(bare));
    }

    void pageSetup_data()
    {
        // Each row is a page element and the PageSetup the model must read from it. Missing
        // margins read as 10 and a missing size as A4.
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<PageSetup>("expected");
        QTest::newRow("A4") << QByteArray("<page/>") << PageSetup();
        // A size stored wider than tall is read with the short side first and the landscape flag
        // set. For example, 297 × 210 reads as {210, 297} landscape, with or without the
        // orientation attribute.
        QTest::newRow("landscape swapped")
            << QByteArray("<page width=\"297\" height=\"210\" orientation=\"landscape\"/>")
            << PageSetup {{210, 297}, true, {10, 10, 10, 10}};
        // A size already upright keeps its order when orientation says landscape, so 148 × 210
        // stays {148, 210}.
        QTest::newRow("landscape upright")
            << QByteArray("<page width=\"148\" height=\"210\" orientation=\"landscape\" "
                          "left=\"5\" top=\"6\" right=\"7\" bottom=\"8.5\"/>")
            << PageSetup {{148, 210}, true, {5, 6, 7, 8.5}};
        QTest::newRow("wider than tall") << QByteArray("<page width=\"297\" height=\"210\"/>")
                                         << PageSetup {{210, 297}, true, {10, 10, 10, 10}};
    }

    void pageSetup()
    {
        // The row's page element is wrapped in a report root and loaded into a fresh model.
        QFETCH(QByteArray, page);
        QFETCH(PageSetup, expected);
        DesignModel model;
        model.setXml(parse("<report>" + page + "</report>"), {});
        QCOMPARE(model.pageSetup(), expected);
        // Setting what is there already is no step; a change reads back as set.
        model.setPageSetup(expected);
        // Setting the value that is already there must not add an undo step.
        QCOMPARE(model.undoStack()->count(), 0);
        PageSetup other = expected;
        other.landscape = !other.landscape;
        other.margins = {1.25, 2, 3, 4};
        model.setPageSetup(other);
        QCOMPARE(model.pageSetup(), other);
        // The compiled page is laid out sideways when landscape is set. For example, {210, 297}
        // landscape compiles to 297 wide and 210 high.
        QCOMPARE(compileTemplate(model.xml()).pages.first().size,
                 other.landscape ? other.size.transposed() : other.size);
    }

    void numbers_data()
    {
        // formatNumber keeps at most two decimals and drops trailing zeros. 2.996 rounds to "3",
        // -0.001 rounds to "0" with no minus sign, and 1500000 prints without grouping or an
        // exponent.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 10.0 << "10";
        QTest::newRow("half") << 12.5 << "12.5";
        QTest::newRow("third") << 1.0 / 3 << "0.33";
        QTest::newRow("rounded up") << 2.996 << "3";
        QTest::newRow("negative") << -3.25 << "-3.25";
        QTest::newRow("negative zero") << -0.001 << "0";
        QTest::newRow("large") << 1500000.0 << "1500000";
    }

    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        // Keeps the current default locale so it can be put back after the Czech one is set.
        const QLocale old;
        // Czech uses a decimal comma, so the expected texts show that formatNumber and the stored
        // attributes use a point whatever the default locale is.
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        QCOMPARE(formatNumber(value), text);
        DesignModel model;
        model.setXml(parse("<report><page><band type=\"pageHeader\"/></page></report>"), {});
        const ObjectRef ref
            = model.addObject(0, QStringLiteral("rect"), QRectF(value, 0, 1000.0 / 7, 1));
        QLocale::setDefault(old);
        QCOMPARE(model.objectAttribute(ref, QStringLiteral("left")), text);
        // The width 1000 / 7 ≈ 142.857 is stored rounded to two decimals as 142.86.
        QCOMPARE(model.objectAttribute(ref, QStringLiteral("width")), QStringLiteral("142.86"));
    }

    // A new object writes only what differs from the format's defaults.
    void newObjectDefaults_data()
    {
        // In the text row only align=center and bold=1 are still written, so the other given
        // values match the format's defaults. Bar code gains a type attribute it was not given.
        // The picture's keepAspect=1 is dropped.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("given"); // key=value
        QTest::addColumn<QStringList>("written");
        QTest::newRow("text") << "text"
                              << QStringList {"font=Arial", "size=10",       "wrap=1",
                                              "bold=1",     "color=#000000", "align=center",
                                              "fit=grow",   "padding=0.5",   "frame=none",
                                              "fill=none"}
                              << QStringList {"name",   "left",  "top", "width",
                                              "height", "align", "bold"};
        QTest::newRow("text styled")
            << "text" << QStringList {"font=Times", "size=8", "color=#ff0000", "frame=lt"}
            << QStringList {"name",  "left", "top",   "width", "height",
                            "color", "font", "frame", "size"};
        QTest::newRow("rect frame")
            << "rect" << QStringList {"frame=all", "frameWidth=0.2", "fill=#eeeeee"}
            << QStringList {"name", "left", "top", "width", "height", "fill"};
        QTest::newRow("rect without frame")
            << "rect" << QStringList {"frame=none"}
            << QStringList {"name", "left", "top", "width", "height", "frame"};
        QTest::newRow("bar code") << "barcode" << QStringList {"value=[Uziv_ICO]"}
                                  << QStringList {"name",   "left",  "top", "width",
                                                  "height", "value", "type"};
        QTest::newRow("picture") << "picture" << QStringList {"keepAspect=1"}
                                 << QStringList {"name", "left", "top", "width", "height"};
    }

    void newObjectDefaults()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, given);
        QFETCH(QStringList, written);
        QHash<QString, QString> attributes;
        // section splits at the first '='. The value keeps everything after it, so a value
        // containing '=' stays whole.
        for (const QString &pair : given)
            attributes.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        DesignModel model;
        model.setXml(parse("<report><page><band type=\"pageHeader\"/></page></report>"), {});
        const ObjectRef ref = model.addObject(0, kind, QRectF(1, 2, 3, 4), attributes);
        QVERIFY(ref.isValid());
        const XmlNode *band = model.xml().firstElement("page")->firstElement("band");
        QStringList keys;
        // Keys are collected in the element's stored order, and the comparison with written checks
        // that order as well as the set.
        for (const auto &[key, value] : band->elements().first()->attributes)
            keys.append(key);
        QCOMPARE(keys, written);
        // What the layout reads is what was asked for.
        const CompiledTemplate compiled = compileTemplate(model.xml());
        // Whatever was left out as a default, the compiled object still has the requested
        // rectangle.
        QCOMPARE(compiled.pages.first().bands.first().objects.first().rect, QRectF(1, 2, 3, 4));
    }

    void uniqueNames()
    {
        DesignModel model;
        // Text1 and Text3 are taken, as is the band name MasterData1. The page header band has no
        // name.
        model.setXml(parse("<report><page><band type=\"masterData\" name=\"MasterData1\">"
                           "<text name=\"Text1\"/><text name=\"Text3\"/></band>"
                           "<band type=\"pageHeader\"/></page></report>"),
                     {});
        // A band without a name reports its type string.
        QCOMPARE(model.bandName(1), QStringLiteral("pageHeader"));
        model.addBand(2, BandType::MasterData);
        // MasterData1 is taken, so the new band gets the next free number.
        QCOMPARE(model.bandName(2), QStringLiteral("MasterData2"));
        const ObjectRef a = model.addObject(1, QStringLiteral("text"), QRectF(0, 0, 5, 5));
        const ObjectRef b = model.addObject(1, QStringLiteral("text"), QRectF(0, 0, 5, 5));
        // New names fill the gaps in order: Text2 first, then Text4, because Text3 is taken.
        QCOMPARE(model.objectAttribute(a, QStringLiteral("name")), QStringLiteral("Text2"));
        QCOMPARE(model.objectAttribute(b, QStringLiteral("name")), QStringLiteral("Text4"));
        // A taken name given by the caller is replaced too.
        const ObjectRef c = model.addObject(1, QStringLiteral("checkbox"), QRectF(0, 0, 5, 5),
                                            {{QStringLiteral("name"), QStringLiteral("Text1")}});
        // The taken name Text1 given by the caller is dropped, and the name is built from the kind
        // instead: checkbox becomes CheckBox1.
        QCOMPARE(model.objectAttribute(c, QStringLiteral("name")), QStringLiteral("CheckBox1"));
        // Pasted copies get new names; their rectangles move by the offset.
        const QList<ObjectRef> pasted
            = model.pasteObjects(2, model.copyObjects({{0, 0}, {1, 0}}), QPointF(2, 1.5));
        // The copies of Text1 and Text2 land at the start of band 2, which the addBand call left
        // empty. They take the next free numbers, 5 and 6.
        QCOMPARE(pasted, (QList<ObjectRef> {{2, 0}, {2, 1}}));
        QCOMPARE(model.objectAttribute(pasted[0], QStringLiteral("name")), QStringLiteral("Text5"));
        QCOMPARE(model.objectAttribute(pasted[1], QStringLiteral("name")), QStringLiteral("Text6"));
        // Text2 was at (0, 0), so with the offset (2, 1.5) its copy is at (2, 1.5), 5 by 5.
        QCOMPARE(model.objectRect(pasted[1]), QRectF(2, 1.5, 5, 5));
    }

    void pasteRefused_data()
    {
        // Each row is clipboard data that must be refused. The rows cover empty data, non-XML, a
        // root other than reportObjects, a root without object elements, a document type declaring
        // an entity, and text larger than MaxTemplateBytes.
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not XML") << QByteArray("Text1\tText2");
        QTest::newRow("foreign root") << QByteArray("<report><text/></report>");
        QTest::newRow("no objects")
            << QByteArray("<reportObjects><band/><custom/></reportObjects>");
        QTest::newRow("document type")
            << QByteArray("<!DOCTYPE r [<!ENTITY a \"aaaa\">]><reportObjects><text>&a;</text>"
                          "</reportObjects>");
        QTest::newRow("huge") << "<reportObjects><text>" + QByteArray(MaxTemplateBytes, 'x')
                + "</text></reportObjects>";
    }

    void pasteRefused()
    {
        QFETCH(QByteArray, data);
        DesignModel model;
        model.setXml(parse(Unknowns), {});
        const QByteArray before = writeXml(model.xml());
        // A refused paste returns no refs, adds no undo step and leaves the tree byte for byte as
        // it was.
        QVERIFY(model.pasteObjects(0, data, QPointF()).isEmpty());
        QCOMPARE(model.undoStack()->count(), 0);
        QCOMPARE(writeXml(model.xml()), before);
    }

    void zOrder_data()
    {
        // Indexes refer to the objects A, B, C and D. The keep element sits between B and C but is
        // not an object.
        QTest::addColumn<bool>("front");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("order");
        // Moved objects keep their order among themselves whatever order they are listed in. {2,
        // 0} to front moves A then C to the end, giving BDAC. {3, 1} to back puts B then D first,
        // giving BDAC as well.
        QTest::newRow("one to front") << true << QList<int> {0} << "BCDA";
        QTest::newRow("two to front") << true << QList<int> {2, 0} << "BDAC";
        QTest::newRow("front already") << true << QList<int> {3, 2} << "ABCD";
        QTest::newRow("one to back") << false << QList<int> {2} << "CABD";
        QTest::newRow("two to back") << false << QList<int> {3, 1} << "BDAC";
        QTest::newRow("all to back") << false << QList<int> {0, 1, 2, 3} << "ABCD";
    }

    void zOrder()
    {
        QFETCH(bool, front);
        QFETCH(QList<int>, selected);
        QFETCH(QString, order);
        DesignModel model;
        model.setXml(parse("<report><page><band type=\"pageHeader\"><text name=\"A\"/>"
                           "<text name=\"B\"/><keep/><line name=\"C\"/><rect name=\"D\"/>"
                           "</band></page></report>"),
                     {});
        QList<ObjectRef> refs;
        for (const int i : selected)
            refs.append({0, i});
        if (front)
            model.bringToFront(refs);
        else
            model.sendToBack(refs);
        QString names;
        for (int i = 0; i < model.objectCount(0); ++i)
            names += model.objectAttribute({0, i}, QStringLiteral("name"));
        QCOMPARE(names, order);
        // A selection already at the front, or one that covers every object, leaves the order ABCD
        // and adds no step.
        QCOMPARE(model.undoStack()->count(), order == QLatin1String("ABCD") ? 0 : 1);
        // However the objects move, the unknown keep element must stay in the band.
        QVERIFY(writeXml(model.xml()).contains("<keep/>"));
    }

    void moveToBand()
    {
        DesignModel model;
        model.setXml(parse(Unknowns), {});
        // Text A moves from band 0 to the end of band 1, after C, so the returned ref is {1, 1}.
        const ObjectRef moved = model.moveObjectToBand({0, 0}, 1, QRectF(10, 1, 50, 5));
        QCOMPARE(moved, (ObjectRef {1, 1}));
        QCOMPARE(model.objectCount(0), 1);
        // The moved object keeps its name, its unknown glow attribute and its text, and takes the
        // requested rectangle. All of this is one step.
        QCOMPARE(model.objectAttribute(moved, QStringLiteral("name")), QStringLiteral("A"));
        QCOMPARE(model.objectAttribute(moved, QStringLiteral("glow")), QStringLiteral("2"));
        QCOMPARE(model.objectText(moved), QStringLiteral("A"));
        QCOMPARE(model.objectRect(moved), QRectF(10, 1, 50, 5));
        QCOMPARE(model.undoStack()->count(), 1);
        // Object 5 does not exist in band 0, so the move returns an invalid ref.
        QVERIFY(!model.moveObjectToBand({0, 5}, 1, QRectF()).isValid());
    }

    void objectsStayInsideTheirBand_data()
    {
        QTest::addColumn<QRectF>("asked");
        QTest::addColumn<QRectF>("kept");
        QTest::addColumn<bool>("bandGrows");
        // A4 with 10 mm margins: 190 mm of printable width.
        QTest::newRow("inside") << QRectF(10, 1, 50, 5) << QRectF(10, 1, 50, 5) << false;
        // A rectangle above or left of the band is clamped to (0, 0) and keeps its size.
        QTest::newRow("above the band, left of the margin")
            << QRectF(-4, -3, 60, 5) << QRectF(0, 0, 60, 5) << false;
        // The right edge 170 + 50 = 220 passes the 190 mm width, so left becomes 190 − 50 = 140.
        QTest::newRow("past the right margin")
            << QRectF(170, 1, 50, 5) << QRectF(140, 1, 50, 5) << false;
        // Going below the band keeps the position, and the band's height grows to the rectangle's
        // bottom, 205.
        QTest::newRow("below the band's bottom")
            << QRectF(10, 200, 50, 5) << QRectF(10, 200, 50, 5) << true;
    }
    void objectsStayInsideTheirBand()
    {
        QFETCH(QRectF, asked);
        QFETCH(QRectF, kept);
        QFETCH(bool, bandGrows);
        DesignModel model;
        model.setXml(parse(Unknowns), {});
        const QByteArray original = writeXml(model.xml());
        // The header band's height before the move. It must be unchanged unless the row says the
        // band grows.
        const double height = model.bandHeight(0);
        model.setObjectRects({{{0, 0}, asked}});
        QCOMPARE(model.objectRect({0, 0}), kept);
        QCOMPARE(model.bandHeight(0), bandGrows ? kept.bottom() : height);
        // One step, undone whole.
        QCOMPARE(model.undoStack()->count(), 1);
        // The band's growth is inside the same step, so a single undo also restores its height.
        model.undoStack()->undo();
        QCOMPARE(writeXml(model.xml()), original);
    }

    void attributesAndTexts()
    {
        DesignModel model;
        model.setXml(parse(Unknowns), {});
        // Both objects change in one step, labelled "Change font" for the bold key.
        model.setObjectsAttribute({{0, 0}, {1, 0}}, QStringLiteral("bold"), QStringLiteral("1"));
        QCOMPARE(model.undoStack()->count(), 1);
        QCOMPARE(model.undoStack()->text(0), QStringLiteral("Change font"));
        QCOMPARE(model.objectAttribute({1, 0}, QStringLiteral("bold")), QStringLiteral("1"));
        // An empty value removes the attribute instead of writing it empty.
        model.setObjectsAttribute({{0, 0}}, QStringLiteral("bold"), QString());
        QVERIFY(!model.xml()
                     .firstElement("page")
                     ->firstElement("band")
                     ->firstElement("text")
                     ->hasAttribute(QStringLiteral("bold")));
        // Nothing to change: no step.
        model.setObjectsAttribute({{0, 0}}, QStringLiteral("glow"), QStringLiteral("2"));
        // glow is already 2, A's text is already A and the band height is already 8. None of these
        // adds a step, so the count stays at the two bold steps.
        model.setObjectText({0, 0}, QStringLiteral("A"));
        model.setBandAttribute(0, QStringLiteral("height"), QStringLiteral("8"));
        QCOMPARE(model.undoStack()->count(), 2);
        // Markup characters and quotes must read back as the same text they were set to.
        model.setObjectText({1, 0}, QStringLiteral("Nový <text> & \"uvozovky\""));
        QCOMPARE(model.objectText({1, 0}), QStringLiteral("Nový <text> & \"uvozovky\""));
        model.setBandAttribute(1, QStringLiteral("keepTogether"), QStringLiteral("1"));
        QCOMPARE(model.bandAttribute(1, QStringLiteral("keepTogether")), QStringLiteral("1"));
        model.setBandAttribute(1, QStringLiteral("height"), QStringLiteral("20"));
        QCOMPARE(model.bandHeight(1), 20.0);
        // Two bold steps plus the text, keepTogether and height changes make five.
        QCOMPARE(model.undoStack()->count(), 5);
    }

    // Nudges of the same objects are one step; anything between starts a new one.
    void nudgesMerge()
    {
        // Five nudges of 0.5 on the same pair are one step, moving A's left edge from 0 to 2.5.
        DesignModel model;
        model.setXml(parse(Unknowns), {});
        const QByteArray original = writeXml(model.xml());
        for (int i = 0; i < 5; ++i)
            model.nudgeObjects({{0, 0}, {0, 1}}, QPointF(0.5, 0));
        QCOMPARE(model.undoStack()->count(), 1);
        QCOMPARE(model.objectRect({0, 0}).left(), 2.5);
        // A different object set starts a second step.
        model.nudgeObjects({{0, 0}}, QPointF(0, 1));
        QCOMPARE(model.undoStack()->count(), 2);
        // Back where they were: the step is dropped.
        model.undoStack()->undo();
        // After undoing the second step, the reverse nudges merge into the first step, which
        // brings everything back to its start. The model then drops that step entirely.
        for (int i = 0; i < 5; ++i)
            model.nudgeObjects({{0, 0}, {0, 1}}, QPointF(-0.5, 0));
        QCOMPARE(model.undoStack()->count(), 0);
        QCOMPARE(writeXml(model.xml()), original);
        // Two separate mouse moves stay two steps.
        model.setObjectRects({{{0, 0}, QRectF(5, 0, 50, 5)}});
        // Each setObjectRects call is its own step, labelled Move for a position change and Resize
        // once the width changes.
        model.setObjectRects({{{0, 0}, QRectF(6, 0, 50, 5)}});
        QCOMPARE(model.undoStack()->count(), 2);
        QCOMPARE(model.undoStack()->text(1), QStringLiteral("Move"));
        model.setObjectRects({{{0, 0}, QRectF(6, 0, 60, 5)}});
        QCOMPARE(model.undoStack()->text(2), QStringLiteral("Resize"));
    }

    void textEditsMerge_data()
    {
        // One character per edit: '+' passes true as setObjectsText's continuing flag, '-' passes
        // false and starts a new step.
        QTest::addColumn<QString>("continuing"); // per edit: '+' continues, '-' starts a step
        QTest::addColumn<int>("steps");
        QTest::newRow("typing") << "-++" << 1;
        QTest::newRow("typing resumed") << "-+-+" << 2;
        QTest::newRow("every edit a step") << "---" << 3;
    }

    // Texts set as typed are one step while they continue, for all the objects together.
    void textEditsMerge()
    {
        // Each edit makes the text one x longer, so after "-++" both objects read "xxx" in one
        // step.
        QFETCH(QString, continuing);
        QFETCH(int, steps);
        DesignModel model;
        model.setXml(parse(Unknowns), {});
        const QByteArray original = writeXml(model.xml());
        const QList<ObjectRef> texts = {{0, 0}, {1, 0}};
        QString typed;
        for (const QChar flag : continuing) {
            typed += QLatin1Char('x');
            model.setObjectsText(texts, typed, flag == QLatin1Char('+'));
        }
        QCOMPARE(model.undoStack()->count(), steps);
        QCOMPARE(model.undoStack()->text(0), QStringLiteral("Edit text"));
        for (const ObjectRef &text : texts)
            QCOMPARE(model.objectText(text), typed);
        // Other objects are another step even when continuing.
        model.setObjectsText({{0, 0}}, QStringLiteral("A"), true);
        // Continuing with only {0,0} is a different object set, so it still makes a new step.
        QCOMPARE(model.undoStack()->count(), steps + 1);
        // Undoing every step must restore both texts to the fixture's original.
        undoAll(model);
        QCOMPARE(writeXml(model.xml()), original);
    }

    void changedSignal()
    {
        DesignModel model;
        // The spy counts changed signals. setXml counts once, and so does each real edit, undo and
        // redo.
        QSignalSpy spy(&model, &DesignModel::changed);
        model.setXml(parse(Unknowns), {});
        QCOMPARE(spy.size(), 1);
        model.setBandAttribute(0, QStringLiteral("name"), QStringLiteral("X"));
        QCOMPARE(spy.size(), 2);
        model.undoStack()->undo();
        QCOMPARE(spy.size(), 3);
        model.undoStack()->redo();
        QCOMPARE(spy.size(), 4);
        // Setting the name it already has changes nothing, so no signal is emitted.
        model.setBandAttribute(0, QStringLiteral("name"), QStringLiteral("X"));
        QCOMPARE(spy.size(), 4);
    }

    // Steps share what they did not change: a big picture's text is never copied.
    void pictureShared()
    {
        // The check compares buffer addresses, not text. The picture's text must stay in the same
        // QString storage, shared by every step, instead of being copied.
        DesignModel model;
        model.setXml(parse(Unknowns), {});
        const ObjectRef picture
            = model.addObject(1, QStringLiteral("picture"), QRectF(0, 0, 20, 20), {}, bigPicture());
        const XmlNode *node = findText(model.xml(), QStringLiteral("picture"));
        QVERIFY(node && node->text.size() > 100000);
        const QChar *data = node->text.constData();
        // Sixty steps of nudges, resizes and band moves, then a paste, none of which touches the
        // picture's text.
        for (int i = 0; i < 20; ++i) {
            model.nudgeObjects({{0, 0}}, QPointF(0, 0.5));
            model.setObjectRects({{picture, QRectF(i, 0, 20, 20)}});
            model.moveBand(0, 2);
        }
        model.pasteObjects(0, model.copyObjects({{0, 0}}), QPointF());
        QCOMPARE(findText(model.xml(), QStringLiteral("picture"))->text.constData(), data);
        // Undoes down to index 1 so the step that added the picture stays, and checks the storage
        // after each undo.
        while (model.undoStack()->index() > 1) {
            model.undoStack()->undo();
            QCOMPARE(findText(model.xml(), QStringLiteral("picture"))->text.constData(), data);
        }
    }

    // A copied picture comes back whole, its unknown parts too.
    void copyPastePicture()
    {
        // The picture carries a known attribute, an unknown halo attribute and the large text.
        DesignModel model;
        model.setXml(parse(Unknowns), {});
        const QString data = bigPicture();
        const ObjectRef picture
            = model.addObject(1, QStringLiteral("picture"), QRectF(0, 0, 20, 20),
                              {{QStringLiteral("keepAspect"), QStringLiteral("0")},
                               {QStringLiteral("halo"), QStringLiteral("1")}},
                              data);
        const QList<ObjectRef> pasted
            = model.pasteObjects(0, model.copyObjects({picture, {0, 0}}), QPointF(1, 1));
        QCOMPARE(pasted.size(), 2);
        QCOMPARE(model.objectKind(pasted[1]), QStringLiteral("picture"));
        QCOMPARE(model.objectText(pasted[1]), data);
        QCOMPARE(model.objectAttribute(pasted[1], QStringLiteral("halo")), QStringLiteral("1"));
        QCOMPARE(model.objectAttribute(pasted[0], QStringLiteral("glow")), QStringLiteral("2"));
        // Adding the picture and pasting the two objects are one step each.
        QCOMPARE(model.undoStack()->count(), 2);
    }

    void thousandSteps()
    {
        DesignModel model;
        model.setXml(parse(Unknowns), {});
        // Twenty separate steps that alternate between a rectangle change and a band height
        // change.
        for (int i = 0; i < 10; ++i) {
            model.setObjectRects({{{0, 0}, QRectF(i + 1, 0, 50, 5)}});
            model.setBandAttribute(1, QStringLiteral("height"), QString::number(11 + i));
        }
        const int count = model.undoStack()->count();
        QCOMPARE(count, 20);
        const QByteArray top = writeXml(model.xml());
        // A thousand undos, with a redoAll after every twentieth. The count must stay at 20, so
        // undoing never drops a step.
        for (int i = 0; i < 1000; ++i) {
            model.undoStack()->undo();
            if (i % 20 == 19)
                redoAll(model);
            QCOMPARE(model.undoStack()->count(), count);
        }
        redoAll(model);
        QCOMPARE(writeXml(model.xml()), top);
    }

    void saveIsCleanAndUndoMakesModified()
    {
        // The fixture is written to a file so that load sets a file name and so the untouched
        // original can be checked at the end.
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath(QStringLiteral("t.fr3")), Unknowns);
        DesignModel model;
        QString error;
        QVERIFY(model.load(path, &error));
        model.setBandAttribute(0, QStringLiteral("height"), QStringLiteral("9"));
        QVERIFY(model.isModified());
        // The other file name has non-ASCII characters. Saving there makes it the model's file
        // name and marks the model unmodified.
        const QString other = dir.filePath(QStringLiteral("jiná.fr3"));
        QVERIFY(model.save(other, &error));
        QCOMPARE(model.fileName(), other);
        QVERIFY(!model.isModified());
        // Undoing past the save point marks the model modified again, and redoing back to that
        // point marks it clean.
        model.undoStack()->undo();
        QVERIFY(model.isModified());
        model.undoStack()->redo();
        QVERIFY(!model.isModified());
        QCOMPARE(fileBytes(path), Unknowns); // the first file untouched
    }

    void saveFails()
    {
        QTemporaryDir dir;
        // The folder name is non-ASCII, and the message check below contains the target path built
        // from it.
        const QString folder = dir.filePath(QStringLiteral("zamčeno"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = writeFile(folder + QStringLiteral("/t.fr3"), Unknowns);
        DesignModel model;
        QString error;
        QVERIFY(model.load(path, &error));
        model.setBandAttribute(0, QStringLiteral("height"), QStringLiteral("9"));

        // Root writes anywhere despite the mode; the immutable flag stops even root.
        bool immutable
            = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
        // When chattr +i fails, the folder falls back to read and execute permission for its
        // owner.
        if (!immutable)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Restores both the immutable flag and write permission, so QTemporaryDir can delete the
        // folder even when a check returns early.
        const auto restore = qScopeGuard([&] {
            if (immutable)
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
            QFile::setPermissions(
                folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        {
            // Probes whether a file can still be created in the folder. If it can, the test cannot
            // show a failed save here and is skipped.
            QFile probe(folder + QStringLiteral("/probe"));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QSKIP("the folder cannot be made read-only here");
            }
        }
        // A new file cannot be made there (the template itself would be written in place).
        const QString target = folder + QStringLiteral("/nový.fr3");
        // The save must fail with a message that names the target path.
        QVERIFY(!model.save(target, &error));
        QCOMPARE(error,
                 QStringLiteral("Soubor \"%1\" nelze zapsat: složka je jen pro čtení. "
                                "Zvolte jinou složku.")
                     .arg(target));
        // The model stays modified, keeps its old file name, and leaves the first file's bytes and
        // the folder's list of files as they were.
        QVERIFY(model.isModified());
        QCOMPARE(model.fileName(), path);
        QCOMPARE(fileBytes(path), Unknowns);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {QStringLiteral("t.fr3")});
    }

    void loadFails_data()
    {
        // Empty content means the file is never written, so it is missing. Each reason is a
        // substring expected in the Czech error message.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << "soubor neexistuje.";
        QTest::newRow("foreign") << QByteArray("<html/>") << "soubor není předlohou tisku";
        QTest::newRow("broken") << QByteArray("<report><page></report>") << "není platný XML";
    }

    void loadFails()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // Loads the Czech translations so the error text comes out in Czech. The guard clears them
        // again whatever the outcome.
        QVERIFY(loadTranslations(QStringLiteral(SHIPPED_TEMPLATES_DIR "/Lokalizace/Czech.xml")));
        const auto restore = qScopeGuard([] { clearTranslations(); });
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("t.fr3"));
        if (!content.isEmpty())
            writeFile(path, content);
        DesignModel model;
        // A template is open under the file name puvodni.fr3 before the failing load.
        model.setXml(parse(Unknowns), QStringLiteral("puvodni.fr3"));
        QString error;
        // The message must start with the failed path and contain the row's reason.
        QVERIFY(!model.load(path, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Předlohu tisku \"%1\" nelze načíst: ").arg(path)),
                 qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // The open template stays.
        QCOMPARE(model.fileName(), QStringLiteral("puvodni.fr3"));
        // A failed load keeps the open template, its three bands and its file name.
        QCOMPARE(model.bandCount(), 3);
    }
};

// QTEST_MAIN supplies main and runs every test slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestDesignModel)
#include "tst_designmodel.moc"
