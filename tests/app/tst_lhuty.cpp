/*
 * Checks the table of months between checks, keyed by kind, group, protection class and type, from
 * its built-in text through lookups to the Tinterak_panel chooser and the main window's interval
 * command. Expected months come from the Months array, indexed by group and by class * 2 + type -
 * 1. The expected line of each key follows the loop order kind, group, class, type, which is also
 * the table's own order. czechTable starts one main window the first time it is needed, and the
 * tests compare against that copy. Dialogs go through the seam recorded by DialogScript or the
 * fixture's dialogs, so the chooser and the interval command are checked by what they asked to
 * show rather than by a running modal loop.
 */
#include "apptestfixture.h"

#include "app/interak_panel_f.h"
#include "app/lhuty.h"
#include "utilities/textroutines.h"

#include <QAction>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Kinds come in table order: the 30 Zkouska lines precede the 30 Revize lines, which the running
// line counter in everyKeyOfTheTable_data relies on.
const char *const Kinds[] = {"Zkouska", "Revize"};
// Key parts as they appear inside keys; the class is written without a point here, while lookups
// are given it with a trailing point, as in "II.".
const char *const Groups[] = {"A", "B", "C", "D", "E"};
const char *const Classes[] = {"I", "II", "III"};
// Months by group, then class and type (I 1, I 2, II 1, II 2, III 1, III 2); both kinds alike.
const int Months[5][6] = {{0, 0, 0, 0, 0, 0},
                          {3, 6, 6, 6, 6, 6},
                          {6, 24, 12, 24, 12, 24},
                          {12, 24, 12, 24, 12, 24},
                          {12, 24, 12, 24, 12, 24}};
// Expected y of each chooser cell, by group and then class; the cells of one class row share a
// top, apart from the three 2-pixel exceptions handled in chooserShowsTheTableOfOneKind.
// backgroundIsDrawn also samples each group's band 8 pixels below its middle row.
const int RowTops[5][3]
    = {{46, 72, 98}, {124, 150, 176}, {200, 228, 256}, {280, 306, 332}, {358, 382, 408}};

// The table a main window fills at start-up with the default language "Czech".
const QStringList &czechTable()
{
    // The static is initialised on the first call only, so the window is started once per process;
    // the lambda returns the list by value, so it outlives the fixture destroyed at the end of the
    // lambda.
    static const QStringList table = [] {
        AppFixture app;
        return app.start()->Lhuty;
    }();
    return table;
}

// Mirrors the word rule asserted in monthWord: 0 and 1 take the first form, 2 to 4 the second,
// larger counts the third; for example 3 gives "3 měsíce" and 24 gives "24 měsíců". Only the
// values 0, 3, 6, 12 and 24 of Months reach it, so the empty word expected for -1 and 101 never
// matters here.
QString monthsText(int months)
{
    const char *word = months <= 1 ? " měsíc" : months <= 4 ? " měsíce" : " měsíců";
    return QString::number(months) + QString::fromUtf8(word);
}

// Appends one appliance to the open register's memory table and stores it through ZapsatSpotrebic,
// giving the interval command a current appliance; group, class and type are QVariants so a row
// can hand over invalid ones.
void addAppliance(AppFixture &app, const QVariant &group, const QVariant &cls, const QVariant &type)
{
    dataset::MemTable *t = app.window->MemSpotrebice;
    t->append();
    t->setValue(QStringLiteral("Nazev"), QStringLiteral("Vrtačka"));
    t->setValue(QStringLiteral("SkupPouz"), group);
    t->setValue(QStringLiteral("TridaOchrany"), cls);
    t->setValue(QStringLiteral("TypNepripevSpotreb"), type);
    app.window->ZapsatSpotrebic();
}

} // namespace

class TstLhuty : public QObject
{
    Q_OBJECT
private slots:
    // The 60 "key=months" lines are joined by 59 CRLF pairs with none after the last line; the
    // count of '\n' equalling the count of "\r\n" shows that no line ends in a lone LF. qstrlen
    // counts bytes, so 1082 includes the two-byte separators.
    void builtInTextIsExact()
    {
        QCOMPARE(qstrlen(TextLhut), 1082u);
        const QByteArray text(TextLhut);
        QVERIFY(text.startsWith("Zkouska-A-I-1=0\r\nZkouska-A-I-2=0\r\nZkouska-A-II-1=0\r\n"));
        QVERIFY(text.endsWith("\r\nRevize-E-III-1=12\r\nRevize-E-III-2=24"));
        QCOMPARE(text.count("\r\n"), 59);
        QCOMPARE(text.count('\n'), 59);
    }

    void everyKeyOfTheTable_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("months");
        int line = 0;
        for (const char *kind : Kinds) {
            for (int g = 0; g < 5; ++g) {
                for (int c = 0; c < 3; ++c) {
                    for (int type = 1; type <= 2; ++type, ++line) {
                        // The class goes to the lookup with its trailing point; everyKeyOfTheTable
                        // strips the point again to build the key.
                        const QString cls = QLatin1String(Classes[c]) + QLatin1Char('.');
                        QTest::addRow("%s-%s-%s-%d", kind, Groups[g], Classes[c], type)
                            << line << QString::fromLatin1(kind) << QString::fromLatin1(Groups[g])
                            << cls << type << Months[g][c * 2 + type - 1];
                    }
                }
            }
        }
    }
    void everyKeyOfTheTable()
    {
        QFETCH(int, line);
        QFETCH(QString, kind);
        QFETCH(QString, group);
        QFETCH(QString, cls);
        QFETCH(int, type);
        QFETCH(int, months);
        // Each row checks the raw line text and the lookup result separately, so a table in the
        // wrong order fails the first check even if lookups still find their keys.
        const QStringList &table = czechTable();
        QCOMPARE(table.size(), 60);
        // remove('.') drops every point, so "III." yields the "III" used inside keys.
        const QString key
            = kind + '-' + group + '-' + QString(cls).remove('.') + '-' + QString::number(type);
        QCOMPARE(table.at(line), key + '=' + QString::number(months));
        QCOMPARE(UrcitLhutu(table, kind, group, cls, type), months);
    }

    // Rows for inputs that still resolve: letter case is ignored, points around the class are
    // dropped, B1 to B4 fold into group B, and type 0 or an empty part gives 0 instead of an
    // error. For example "B3 takes B" looks up Revize-B-III-1, which is Months[1][4] = 6.
    void lookup_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("months");
        QTest::newRow("letter case ignored") << "revize"
                                             << "c"
                                             << "ii." << 2 << 24;
        QTest::newRow("class without point") << "Zkouska"
                                             << "C"
                                             << "II" << 2 << 24;
        QTest::newRow("class with extra points") << "Revize"
                                                 << "B"
                                                 << ".I." << 1 << 3;
        QTest::newRow("B1 takes B") << "Revize"
                                    << "B1"
                                    << "I." << 1 << 3;
        QTest::newRow("B2 takes B") << "Zkouska"
                                    << "B2"
                                    << "II." << 2 << 6;
        QTest::newRow("B3 takes B") << "Revize"
                                    << "B3"
                                    << "III." << 1 << 6;
        QTest::newRow("b4 takes B") << "revize"
                                    << "b4"
                                    << "i." << 2 << 6;
        // Type 0 yields 0 even when kind, group and class match no key, as the last row shows;
        // type 3 with known parts throws instead, in keyWithoutWholeNumberThrows.
        QTest::newRow("type 0") << "Revize"
                                << "B"
                                << "I." << 0 << 0;
        QTest::newRow("empty group") << "Revize"
                                     << ""
                                     << "I." << 1 << 0;
        QTest::newRow("empty class") << "Revize"
                                     << "B"
                                     << "" << 1 << 0;
        QTest::newRow("empty kind") << ""
                                    << "B"
                                    << "I." << 1 << 0;
        QTest::newRow("type 0 of unknown key") << "Kontrola"
                                               << "X"
                                               << "IV." << 0 << 0;
    }
    void lookup()
    {
        QFETCH(QString, kind);
        QFETCH(QString, group);
        QFETCH(QString, cls);
        QFETCH(int, type);
        QFETCH(int, months);
        QCOMPARE(UrcitLhutu(czechTable(), kind, group, cls, type), months);
    }

    // With an empty table a lookup gives 0, even for a kind, group and type that throw against the
    // filled table.
    void emptyTableGivesZero()
    {
        QCOMPARE(UrcitLhutu(QStringList(), "Revize", "B", "I.", 1), 0);
        QCOMPARE(UrcitLhutu(QStringList(), "Kontrola", "X", "IV.", 7), 0);
    }

    // A key absent from the table leaves an empty value, and converting that empty text throws
    // ConvertError quoting it; a present key with a non-numeric value quotes the value itself. The
    // group is compared untrimmed and only B1 to B4 fold into B, so " B" and "B5" find nothing.
    void keyWithoutWholeNumberThrows_data()
    {
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        const QStringList czech = czechTable();
        QTest::newRow("unknown kind")
            << czech << "Kontrola"
            << "B" << 1 << QString::fromUtf8("\"\" není platné celé číslo.");
        QTest::newRow("unknown group")
            << czech << "Revize"
            << "F" << 1 << QString::fromUtf8("\"\" není platné celé číslo.");
        QTest::newRow("group not trimmed")
            << czech << "Revize"
            << " B" << 1 << QString::fromUtf8("\"\" není platné celé číslo.");
        QTest::newRow("B5 is no group")
            << czech << "Revize"
            << "B5" << 1 << QString::fromUtf8("\"\" není platné celé číslo.");
        QTest::newRow("type 3") << czech << "Revize"
                                << "B" << 3 << QString::fromUtf8("\"\" není platné celé číslo.");
        QTest::newRow("value not a number")
            << QStringList {"Revize-B-I-1=tři"} << "Revize"
            << "B" << 1 << QString::fromUtf8("\"tři\" není platné celé číslo.");
    }
    // The class is fixed at "I."; the rows vary kind, group, type and table. QFAIL marks the case
    // failed if the lookup returns without throwing.
    void keyWithoutWholeNumberThrows()
    {
        QFETCH(QStringList, table);
        QFETCH(QString, kind);
        QFETCH(QString, group);
        QFETCH(int, type);
        QFETCH(QString, message);
        try {
            UrcitLhutu(table, kind, group, "I.", type);
            QFAIL("no conversion error");
        } catch (const ConvertError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    // HodnotaLhuty compares whole keys ignoring letter case and returns the text after the first
    // '='. The first line has no '=' and is passed over, the second matches and gives "5=x", and
    // the third is never reached. "Revize-B-I" is only a prefix of the lines, matches none and
    // gives an empty string.
    void firstMatchingLineWins()
    {
        const QStringList table {"Revize-B-I-1", "REVIZE-b-i-1=5=x", "Revize-B-I-1=7"};
        QCOMPARE(HodnotaLhuty(table, "revize-B-I-1"), QString("5=x"));
        QCOMPARE(HodnotaLhuty(table, "Revize-B-I"), QString());
    }

    // SlovoMesic covers 0 to 100: 0 and 1 take one form, 2 to 4 another, 5 to 100 a third; -1 and
    // 101 give an empty string.
    void monthWord_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("word");
        QTest::newRow("-1") << -1 << "";
        QTest::newRow("0") << 0 << " měsíc";
        QTest::newRow("1") << 1 << " měsíc";
        QTest::newRow("2") << 2 << " měsíce";
        QTest::newRow("4") << 4 << " měsíce";
        QTest::newRow("5") << 5 << " měsíců";
        QTest::newRow("100") << 100 << " měsíců";
        QTest::newRow("101") << 101 << "";
    }
    void monthWord()
    {
        QFETCH(int, number);
        QFETCH(QString, word);
        QCOMPARE(SlovoMesic(number), word);
    }

    // The table is filled with no settings file and for the exact names "Czech" and "Slovak"; the
    // comparison is case-sensitive, so "czech" leaves the table empty, as does "English". Slovak
    // gets the same table as Czech.
    void tableFollowsLanguage_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("filled");
        QTest::newRow("default") << QByteArray() << true;
        QTest::newRow("Czech") << QByteArray("[Nastaveni]\nJazyk=Czech\n") << true;
        QTest::newRow("Slovak") << QByteArray("[Nastaveni]\nJazyk=Slovak\n") << true;
        QTest::newRow("czech") << QByteArray("[Nastaveni]\nJazyk=czech\n") << false;
        QTest::newRow("English") << QByteArray("[Nastaveni]\nJazyk=English\n") << false;
    }
    void tableFollowsLanguage()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, filled);
        AppFixture app;
        // An empty ini means no file is written, which gives the default row.
        if (!ini.isEmpty())
            app.writeIni(ini);
        Thlavni *w = app.start();
        QCOMPARE(w->Lhuty, filled ? czechTable() : QStringList());
        // The main window's own table is the one the record editor reads.
        QCOMPARE(UrcitLhutu("Revize", "B", "I.", 1), filled ? 3 : 0);
        QCOMPARE(UrcitLhutu("Revize", "C", "II.", 2), filled ? 24 : 0);
    }

    void chooserShowsTheTableOfOneKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("Zkouska") << "Zkouska";
        QTest::newRow("Revize") << "Revize";
        QTest::newRow("revize") << "revize";
    }
    // The panel has a fixed size and no key before a cell is clicked. NaplnitPanel takes the kind
    // unchanged as window title, and the cells still fill for "revize" because lookups ignore
    // letter case. Cells are named La_<group>_<class>_<type>, type 1 in the column at x 224 and
    // type 2 at x 392, each showing its months with the month word and a pointing-hand cursor.
    void chooserShowsTheTableOfOneKind()
    {
        QFETCH(QString, kind);
        Tinterak_panel panel;
        QCOMPARE(panel.size(), QSize(492, 475));
        QVERIFY(panel.VybranyKlic.isEmpty());
        panel.NaplnitPanel(kind, czechTable());
        QCOMPARE(panel.windowTitle(), kind);
        int cells = 0;
        for (int g = 0; g < 5; ++g) {
            for (int c = 0; c < 3; ++c) {
                for (int type = 1; type <= 2; ++type, ++cells) {
                    const QString name = QStringLiteral("La_%1_%2_%3")
                                             .arg(Groups[g], Classes[c], QString::number(type));
                    auto *cell = panel.findChild<QLabel *>(name);
                    QVERIFY2(cell, qPrintable(name));
                    QCOMPARE(cell->text(), monthsText(Months[g][c * 2 + type - 1]));
                    QCOMPARE(cell->cursor().shape(), Qt::PointingHandCursor);
                    QCOMPARE(cell->x(), type == 1 ? 224 : 392);
                    int top = RowTops[g][c];
                    // Three cells sit 2 pixels off their row: La_C_I_2 and La_E_III_2 lower,
                    // La_C_III_2 higher.
                    if (name == "La_C_I_2" || name == "La_E_III_2")
                        top += 2;
                    else if (name == "La_C_III_2")
                        top -= 2;
                    QCOMPARE(cell->y(), top);
                }
            }
        }
        QCOMPARE(cells, 30);
        // The loop alone cannot catch extra cells; the regular-expression count confirms that
        // exactly 30 labels start with La_.
        QCOMPARE(panel.findChildren<QLabel *>(QRegularExpression("^La_")).size(), 30);
        QCOMPARE(panel.findChild<QLabel *>("Skupina_C")->text(), QString("C"));
        QCOMPARE(panel.findChild<QLabel *>("Trida_D_III")->text(), QString("III."));
        QCOMPARE(panel.findChild<QLabel *>("Hlav_Nepripoj2")->text(),
                 QString("2. Ostatní nepřipev. spotřebiče"));
    }

    // The background label holds a 491 x 430 pixmap at the top-left, ending above the buttons at y
    // 440. Sampling x 250 near the middle row of each group checks a dark header and five light,
    // non-white bands of distinct colours.
    void backgroundIsDrawn()
    {
        Tinterak_panel panel;
        auto *background = panel.findChild<QLabel *>("Im_Pozadi");
        QVERIFY(background);
        QCOMPARE(background->geometry(), QRect(0, 0, 491, 430));
        const QImage image = background->pixmap().toImage();
        QCOMPARE(image.size(), QSize(491, 430));
        // The header is dark, each group's band light and of its own colour.
        QVERIFY(image.pixelColor(200, 20).lightness() < 100);
        QList<QRgb> bands;
        for (int g = 0; g < 5; ++g) {
            const QColor band = image.pixelColor(250, RowTops[g][1] + 8);
            QVERIFY(band.lightness() > 180);
            QVERIFY(band != Qt::white);
            QVERIFY(!bands.contains(band.rgb()));
            bands.append(band.rgb());
        }
    }

    void clickingACellChoosesItsKey_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("key");
        QTest::newRow("Zkouska B III 2") << "Zkouska"
                                         << "La_B_III_2"
                                         << "Zkouska-B-III-2";
        QTest::newRow("Revize C II 2") << "Revize"
                                       << "La_C_II_2"
                                       << "Revize-C-II-2";
        QTest::newRow("Revize A I 1") << "Revize"
                                      << "La_A_I_1"
                                      << "Revize-A-I-1";
        QTest::newRow("Revize E III 2") << "Revize"
                                        << "La_E_III_2"
                                        << "Revize-E-III-2";
    }
    // A left click closes the panel with ModalResult::Ok and stores the key built from the kind
    // given to NaplnitPanel and the cell's group, class and type.
    void clickingACellChoosesItsKey()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cell);
        QFETCH(QString, key);
        Tinterak_panel panel;
        panel.NaplnitPanel(kind, czechTable());
        QTest::mouseClick(panel.findChild<QLabel *>(cell), Qt::LeftButton);
        QCOMPARE(panel.result(), int(ModalResult::Ok));
        QCOMPARE(panel.VybranyKlic, key);
    }

    // After a right click the result stays 0 and no key is stored.
    void rightClickChoosesNothing()
    {
        Tinterak_panel panel;
        panel.NaplnitPanel("Revize", czechTable());
        QTest::mouseClick(panel.findChild<QLabel *>("La_B_I_1"), Qt::RightButton);
        QCOMPARE(panel.result(), 0);
        QVERIFY(panel.VybranyKlic.isEmpty());
    }

    // Zrušit and Escape both end with ModalResult::Cancel and an empty key; Escape is tried on a
    // panel that was never filled, and setResult(0) first makes sure the Cancel comes from the key
    // press.
    void cancelAndEscapeChooseNothing()
    {
        Tinterak_panel panel;
        panel.NaplnitPanel("Revize", czechTable());
        auto *storno = panel.findChild<QPushButton *>("Tl_Storno");
        QCOMPARE(storno->text(), QString("Zrušit"));
        QCOMPARE(storno->geometry(), QRect(384, 440, 80, 30));
        QTest::mouseClick(storno, Qt::LeftButton);
        QCOMPARE(panel.result(), int(ModalResult::Cancel));
        QVERIFY(panel.VybranyKlic.isEmpty());

        Tinterak_panel escaped;
        escaped.setResult(0);
        QTest::keyClick(&escaped, Qt::Key_Escape);
        QCOMPARE(escaped.result(), int(ModalResult::Cancel));
        QVERIFY(escaped.VybranyKlic.isEmpty());
    }

    // The enter event paints the text navy and underlines it; the leave event returns the colour
    // read before hovering and removes the underline.
    void hoverMarksTheCell()
    {
        Tinterak_panel panel;
        panel.NaplnitPanel("Revize", czechTable());
        auto *cell = panel.findChild<QLabel *>("La_D_II_1");
        const QColor normal = cell->palette().color(QPalette::WindowText);
        // Local, scene and global positions are the same point inside the cell.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(cell, &enter);
        QCOMPARE(cell->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        QVERIFY(cell->font().underline());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(cell, &leave);
        QCOMPARE(cell->palette().color(QPalette::WindowText), normal);
        QVERIFY(!cell->font().underline());
    }

    // DialogScript answers the one request with a scripted result and text; with result 1 the text
    // becomes the chosen key, with result 2 it is dropped and the key is empty.
    void chooserRunsThroughTheSeam_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("answered");
        QTest::addColumn<QString>("key");
        QTest::newRow("chosen") << 1 << "Zkouska-C-I-2"
                                << "Zkouska-C-I-2";
        QTest::newRow("cancelled") << 2 << "Zkouska-C-I-2"
                                   << "";
    }
    void chooserRunsThroughTheSeam()
    {
        QFETCH(int, result);
        QFETCH(QString, answered);
        QFETCH(QString, key);
        DialogScript dialogs;
        dialogs.answer(result, answered);
        // No parent window is given; the request carries the name "interak_panel" and the kind as
        // its caption.
        const DialogAnswer answer = SpustitInterakPanel(nullptr, "Zkouska", czechTable());
        QCOMPARE(dialogs.seen.size(), 1);
        QCOMPARE(dialogs.seen.first().kind, DialogRequest::Kind::Other);
        QCOMPARE(dialogs.seen.first().name, QString("interak_panel"));
        QCOMPARE(dialogs.seen.first().caption, QString("Zkouska"));
        QCOMPARE(answer.result, result);
        QCOMPARE(answer.text, key);
    }

    // An empty table or a kind with no keys throws ConvertError before any request reaches the
    // seam, so no chooser is shown.
    void chooserThatCannotBeFilledIsNotShown_data()
    {
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty table") << QStringList() << "Revize";
        QTest::newRow("unknown kind") << czechTable() << "Kontrola";
    }
    void chooserThatCannotBeFilledIsNotShown()
    {
        QFETCH(QStringList, table);
        QFETCH(QString, kind);
        DialogScript dialogs;
        QVERIFY_THROWS_EXCEPTION(ConvertError, SpustitInterakPanel(nullptr, kind, table));
        QVERIFY(dialogs.seen.isEmpty());
    }

    // Start-up requests are cleared first; with no register open the command asks for no dialog at
    // all.
    void intervalCommandWithoutFile()
    {
        AppFixture app;
        Thlavni *w = app.start();
        app.dialogs.seen.clear();
        w->Akce_LhutaExecute();
        QVERIFY(app.dialogs.seen.isEmpty());
    }

    // The command shows the months of the current appliance as a bare number, for the kind set in
    // VychoziTypUkonu. No appliance or invalid values give "0"; "B2 I. 1" for Zkouska folds to
    // group B, Months[1][0] = 3, and group A is 0 throughout.
    void intervalCommandShowsTheCurrentAppliance_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("appliance");
        QTest::addColumn<QVariant>("group");
        QTest::addColumn<QVariant>("cls");
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no appliance")
            << "Revize" << false << QVariant() << QVariant() << QVariant() << "0";
        QTest::newRow("nulls") << "Revize" << true << QVariant() << QVariant() << QVariant() << "0";
        QTest::newRow("C II. 2") << "Revize" << true << QVariant("C") << QVariant("II.")
                                 << QVariant(2) << "24";
        QTest::newRow("B2 I. 1") << "Zkouska" << true << QVariant("B2") << QVariant("I.")
                                 << QVariant(1) << "3";
        QTest::newRow("A III. 1") << "Revize" << true << QVariant("A") << QVariant("III.")
                                  << QVariant(1) << "0";
    }
    void intervalCommandShowsTheCurrentAppliance()
    {
        QFETCH(QString, kind);
        QFETCH(bool, appliance);
        QFETCH(QVariant, group);
        QFETCH(QVariant, cls);
        QFETCH(QVariant, type);
        QFETCH(QString, shown);
        AppFixture app;
        Thlavni *w = app.start();
        // The kind is set directly in the settings before the register opens, and it selects the
        // kind of key looked up.
        w->NastavProgramu.VychoziTypUkonu = kind;
        w->OtevritDatabazi(app.newRegister());
        if (appliance)
            addAppliance(app, group, cls, type);
        app.dialogs.seen.clear();
        // The command runs through its named QAction rather than the slot called in
        // intervalCommandWithoutFile.
        w->Akce(QStringLiteral("Akce_Lhuta"))->trigger();
        // Exactly one request: the ShowMsg message whose text is the number.
        QCOMPARE(app.dialogs.seen.size(), 1);
        QCOMPARE(app.dialogs.seen.first().name, QString("ShowMsg"));
        QCOMPARE(app.dialogs.seen.first().text, shown);
    }
};

// QTEST_MAIN creates the application object and runs every private slot, each _data slot feeding
// the test of the same name.
QTEST_MAIN(TstLhuty)
#include "tst_lhuty.moc"
