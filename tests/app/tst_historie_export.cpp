#include "apptestfixture.h"

#include "app/usporadat_historii_f.h"
#include "dataset/memtable.h"
#include "utilities/application.h"
#include "utilities/exporters.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace {

using Edit = std::function<void(Tusporadat_historii &)>;

QStringList column2(const Tusporadat_historii &form)
{
    QStringList out;
    for (int i = 0; i < form.ListView1->topLevelItemCount(); ++i)
        out << form.ListView1->topLevelItem(i)->text(1);
    return out;
}

int selectedRow(const Tusporadat_historii &form)
{
    const QList<QTreeWidgetItem *> selected = form.ListView1->selectedItems();
    return selected.isEmpty() ? -1 : form.ListView1->indexOfTopLevelItem(selected.first());
}

void clickRow(Tusporadat_historii &form, int row)
{
    QTreeWidgetItem *item = form.ListView1->topLevelItem(row);
    form.ListView1->scrollToItem(item);
    QTest::mouseClick(form.ListView1->viewport(), Qt::LeftButton, {},
                      form.ListView1->visualItemRect(item).center());
}

QStringList noneList()
{
    return QStringList(20, QStringLiteral("none"));
}

QStringList history(const Thlavni *w)
{
    return QStringList(w->HistorieSouboru.begin(), w->HistorieSouboru.end());
}

// The shown history items as "<object name>=<caption>".
QStringList shownMenu(const Thlavni *w)
{
    QStringList out;
    for (const QAction *item : w->HMenu_Historie->actions()) {
        if (item->isVisible())
            out << item->objectName() + QLatin1Char('=') + item->text();
    }
    return out;
}

// Values of the keys "Hist1".."Hist20" as the settings file holds them; a missing key is "?".
QStringList iniHistory(const QByteArray &ini)
{
    QHash<QString, QString> values;
    for (const QByteArray &line : ini.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (text.startsWith(QLatin1String("Hist")) && eq > 0)
            values.insert(text.left(eq), text.mid(eq + 1));
    }
    QStringList out;
    for (int k = 1; k <= 20; ++k)
        out << values.value(QStringLiteral("Hist%1").arg(k), QStringLiteral("?"));
    return out;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the organiser by working on the live form, then closing it with result; every other
// dialog gets its default answer and is recorded.
void answerOrganiser(Thlavni *w, QList<DialogRequest> &seen, int result, const Edit &edit)
{
    setDialogInterceptor([w, &seen, result, edit](const DialogRequest &r) {
        seen.append(r);
        if (r.name == QLatin1String("usporadat_historii")) {
            if (auto *form = w->findChild<Tusporadat_historii *>())
                edit(*form);
            return DialogAnswer {result, {}};
        }
        return DialogAnswer {r.defaultButton ? r.defaultButton : ModalResult::Cancel, {}};
    });
}

} // namespace

class TstHistorieExport : public QObject
{
    Q_OBJECT
private slots:
    void organiserShowsTheList()
    {
        AppFixture app;
        app.writeIni("[Historie]\nHist1=/data/a.sqlite\nHist3=/data/b.sqlite\n");
        Thlavni *w = app.start();
        Tusporadat_historii form(w);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QString("Uspořádat historii"));
        QCOMPARE(form.size(), QSize(615, 395));
        QCOMPARE(form.ListView1->headerItem()->text(0), QString("Poř."));
        QCOMPARE(form.ListView1->headerItem()->text(1), QString("Název"));
        QCOMPARE(form.ListView1->columnWidth(0), 35);
        QCOMPARE(form.ListView1->columnWidth(1), form.ListView1->viewport()->width() - 35);
        QCOMPARE(form.ListView1->topLevelItemCount(), 20);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(form.ListView1->topLevelItem(i)->text(0), QString::number(i + 1) + ".");
        QStringList expected = noneList();
        expected[0] = "/data/a.sqlite";
        expected[2] = "/data/b.sqlite";
        QCOMPARE(column2(form), expected);
        QCOMPARE(selectedRow(form), 0);
        QVERIFY(form.Tl_Dolu->isEnabled());
        QVERIFY(!form.Tl_Nahoru->isEnabled());
        QCOMPARE(form.Tl_SmazatNeexist->text(), QString(" Smazat neexist."));
        for (QPushButton *b : form.findChildren<QPushButton *>())
            QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));
    }

    void moveButtons()
    {
        AppFixture app;
        app.writeIni("[Historie]\nHist1=A\nHist2=B\nHist20=Z\n");
        Thlavni *w = app.start();
        Tusporadat_historii form(w);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // Down from row 1: the paths change places, the order numbers stay, the selection follows.
        form.Tl_Dolu->click();
        QCOMPARE(column2(form).mid(0, 2), QStringList({"B", "A"}));
        QCOMPARE(form.ListView1->topLevelItem(0)->text(0), QString("1."));
        QCOMPARE(form.ListView1->topLevelItem(1)->text(0), QString("2."));
        QCOMPARE(selectedRow(form), 1);
        QVERIFY(form.Tl_Nahoru->isEnabled());
        form.Tl_Nahoru->click();
        QCOMPARE(column2(form).mid(0, 2), QStringList({"A", "B"}));
        QCOMPARE(selectedRow(form), 0);
        QVERIFY(!form.Tl_Nahoru->isEnabled());
        form.Tl_Nahoru->click(); // disabled: nothing happens
        QCOMPARE(column2(form).mid(0, 2), QStringList({"A", "B"}));

        clickRow(form, 19);
        QVERIFY(!form.Tl_Dolu->isEnabled());
        QVERIFY(form.Tl_Nahoru->isEnabled());
        form.Tl_Nahoru->click();
        QCOMPARE(column2(form).mid(18), QStringList({"Z", "none"}));
        QCOMPARE(selectedRow(form), 18);

        // The keyboard does not update the buttons; at the last row Down only disables itself.
        clickRow(form, 18);
        QTest::keyClick(form.ListView1, Qt::Key_Down);
        QCOMPARE(selectedRow(form), 19);
        QVERIFY(form.Tl_Dolu->isEnabled());
        const QStringList before = column2(form);
        form.Tl_DoluClick();
        QCOMPARE(column2(form), before);
        QVERIFY(!form.Tl_Dolu->isEnabled());

        // Without a selection the move buttons do nothing.
        form.ListView1->clearSelection();
        form.Tl_DoluClick();
        form.Tl_NahoruClick();
        QCOMPARE(column2(form), before);
        QCOMPARE(selectedRow(form), -1);
    }

    void oprava_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("row");
        QTest::newRow("trimmed") << 1 << " \t/data/new.sqlite  "
                                 << "/data/new.sqlite";
        QTest::newRow("empty") << 1 << ""
                               << "none";
        QTest::newRow("spaces only") << 1 << "   "
                                     << "none";
        QTest::newRow("cancelled") << 2 << "/data/other.sqlite"
                                   << "/data/b.sqlite";
    }
    void oprava()
    {
        QFETCH(int, result);
        QFETCH(QString, typed);
        QFETCH(QString, row);
        AppFixture app;
        app.writeIni("[Historie]\nHist1=/data/a.sqlite\nHist2=/data/b.sqlite\n");
        Thlavni *w = app.start();
        Tusporadat_historii form(w);
        form.Tl_DoluClick();
        app.dialogs.answer(result, typed);
        form.Tl_Oprava->click();
        const DialogRequest *input = app.dialogs.find(DialogRequest::Kind::Input);
        QVERIFY(input);
        QCOMPARE(input->caption, QString("Oprava"));
        QCOMPARE(input->text, QString("Opravte výraz nebo zadejte nový :"));
        QCOMPARE(input->defaultText, QString("/data/a.sqlite"));
        QStringList expected = noneList();
        expected[0] = "/data/b.sqlite";
        expected[1] = result == 1 ? row : QString("/data/a.sqlite");
        QCOMPARE(column2(form), expected);
    }

    void buttonsWithoutSelection_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Oprava") << "Tl_Oprava";
        QTest::newRow("Smazat") << "Tl_Smazat";
    }
    void buttonsWithoutSelection()
    {
        QFETCH(QString, button);
        AppFixture app;
        app.writeIni("[Historie]\nHist1=/data/a.sqlite\n");
        Thlavni *w = app.start();
        Tusporadat_historii form(w);
        form.ListView1->clearSelection();
        auto *b = form.findChild<QPushButton *>(button);
        b->click();
        QCOMPARE(app.dialogs.texts(), QStringList({b->text() + " | Není vybraná položka"}));
        QCOMPARE(column2(form).first(), QString("/data/a.sqlite"));
    }

    void clearing()
    {
        AppFixture app;
        const QString existing = app.newRegister();
        const QString gone = app.path("zmizely.sqlite");
        const QString folder = app.path("Lokalizace");
        app.writeIni("[Historie]\nHist1=" + gone.toUtf8() + "\nHist2=" + folder.toUtf8()
                     + "\nHist3=None\nHist4=" + existing.toUtf8() + "\n");
        Thlavni *w = app.start();
        Tusporadat_historii form(w);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        clickRow(form, 19);
        QVERIFY(!form.Tl_Dolu->isEnabled());
        form.Tl_SmazatNeexist->click();
        QStringList expected = noneList();
        expected[3] = existing;
        QCOMPARE(column2(form), expected);
        QCOMPARE(selectedRow(form), 0);
        QVERIFY(!form.Tl_Dolu->isEnabled()); // kept until the next click in the list

        clickRow(form, 3);
        form.Tl_Smazat->click();
        QCOMPARE(column2(form), noneList());

        form.ListView1->topLevelItem(7)->setText(1, existing);
        clickRow(form, 10);
        form.Tl_SmazatVse->click();
        QCOMPARE(column2(form), noneList());
        QCOMPARE(selectedRow(form), 0);
        QVERIFY(app.dialogs.seen.isEmpty());
    }

    void organiserCommand_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("fileOpen");
        QTest::newRow("Uložit") << 1 << false;
        QTest::newRow("Uložit with a file open") << 1 << true;
        QTest::newRow("Zrušit") << 2 << false;
    }
    void organiserCommand()
    {
        QFETCH(int, result);
        QFETCH(bool, fileOpen);
        AppFixture app;
        const QString reg = app.newRegister();
        app.writeIni("[Uzivatel]\nJmeno=Jan\n[Historie]\nHist1=" + reg.toUtf8()
                     + "\nHist2=/data/a.sqlite\nHist3=none\nHist4=/data/b.sqlite\n"
                       "Hist5=/data/c.sqlite\n");
        Thlavni *w = app.start();
        if (fileOpen) {
            w->OtevritDatabazi(reg);
            QVERIFY(!w->HMenu_Historie->menuAction()->isEnabled());
        }
        const QStringList listBefore = history(w);
        const QStringList menuBefore = shownMenu(w);
        const QByteArray iniBefore = app.readIni();

        QList<DialogRequest> seen;
        answerOrganiser(w, seen, result, [](Tusporadat_historii &form) {
            clickRow(form, 3);
            form.Tl_Nahoru->click(); // b.sqlite into slot 3, the empty slot into slot 4
            clickRow(form, 4);
            form.Tl_Smazat->click(); // c.sqlite gone
        });
        w->Akce(QStringLiteral("Akce_UsporadatHistorii"))->trigger();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().kind, DialogRequest::Kind::Other);
        QCOMPARE(seen.first().caption, QString("Uspořádat historii"));
        QVERIFY(!w->findChild<Tusporadat_historii *>());

        if (result != 1) {
            QCOMPARE(history(w), listBefore);
            QCOMPARE(shownMenu(w), menuBefore);
            QCOMPARE(app.readIni(), iniBefore);
            return;
        }
        QStringList expected = noneList();
        expected[0] = reg;
        expected[1] = "/data/a.sqlite";
        expected[2] = "/data/b.sqlite";
        QCOMPARE(history(w), expected);
        const QByteArray ini = app.readIni();
        QVERIFY(ini.contains("Jmeno=Jan"));
        QCOMPARE(iniHistory(ini), expected);
        QCOMPARE(shownMenu(w),
                 QStringList({"Menu_Hist1=1. " + reg, "Menu_Hist2=2. /data/a.sqlite",
                              "Menu_Hist3=3. /data/b.sqlite"}));
    }

    void organiserUnchangedSaveWritesAllSlots()
    {
        AppFixture app;
        Thlavni *w = app.start();
        QVERIFY(!app.readIni().contains("Hist"));
        QList<DialogRequest> seen;
        answerOrganiser(w, seen, 1, [](Tusporadat_historii &) {});
        w->Akce(QStringLiteral("Akce_UsporadatHistorii"))->trigger();
        QCOMPARE(iniHistory(app.readIni()), noneList());
        QVERIFY(shownMenu(w).isEmpty());
    }

    // The real window, shown modally, closed with its own button or with Escape.
    void organiserRealWindow_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Uložit") << true;
        QTest::newRow("Escape") << false;
    }
    void organiserRealWindow()
    {
        QFETCH(bool, save);
        AppFixture app;
        app.writeIni("[Historie]\nHist1=/data/a.sqlite\nHist2=/data/b.sqlite\n");
        Thlavni *w = app.start();
        setDialogInterceptor({});
        bool shownModal = false;
        QTimer::singleShot(0, w, [w, save, &shownModal] {
            auto *form = w->findChild<Tusporadat_historii *>();
            if (!form)
                return;
            shownModal = form->isModal() && form->isVisible();
            form->Tl_Dolu->click();
            if (save)
                form->Tl_Ulozit->click();
            else
                QTest::keyClick(form, Qt::Key_Escape);
        });
        w->Akce(QStringLiteral("Akce_UsporadatHistorii"))->trigger();
        QVERIFY(shownModal);
        QVERIFY(!w->findChild<Tusporadat_historii *>());
        const QStringList expected = save ? QStringList({"/data/b.sqlite", "/data/a.sqlite"})
                                          : QStringList({"/data/a.sqlite", "/data/b.sqlite"});
        QCOMPARE(history(w).mid(0, 2), expected);
        QCOMPARE(app.readIni().contains("Hist1=/data/b.sqlite"), save);
    }

    // A settings file that cannot be written: the error is shown, and the menu still follows the
    // list in memory, so each item opens the file it names.
    void organiserSaveFailure()
    {
        AppFixture app;
        app.writeIni("[Historie]\nHist1=/data/a.sqlite\nHist2=/data/b.sqlite\n");
        Thlavni *w = app.start();
        // A program directory below a plain file can hold no settings file.
        QFile blocker(app.path("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        w->AdresarProgramu = app.path("blocker") + "/";
        QList<DialogRequest> seen;
        answerOrganiser(w, seen, 1, [](Tusporadat_historii &form) { form.Tl_Dolu->click(); });
        w->Akce(QStringLiteral("Akce_UsporadatHistorii"))->trigger();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.last().kind, DialogRequest::Kind::Error);
        QVERIFY(!seen.last().text.isEmpty());
        QCOMPARE(history(w).mid(0, 2), QStringList({"/data/b.sqlite", "/data/a.sqlite"}));
        QCOMPARE(shownMenu(w),
                 QStringList({"Menu_Hist1=1. /data/b.sqlite", "Menu_Hist2=2. /data/a.sqlite"}));
    }

    void exportFormats_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("format"); // 0 XML, 1 JSON, 2 tab-separated, 3 HTML
        for (const char *action : {"Akce_ExportSpotrebice", "Akce_ExportMereni"}) {
            const QByteArray a(action);
            const QString name = QString::fromLatin1(action);
            QTest::newRow(a + " xml") << name << "out.xml" << 0;
            QTest::newRow(a + " json") << name << "out.json" << 1;
            QTest::newRow(a + " csv") << name << "out.csv" << 2;
            QTest::newRow(a + " html") << name << "out.html" << 3;
        }
        QTest::newRow("upper-case extension")
            << QString("Akce_ExportSpotrebice") << QString("OUT.JSON") << 1;
        QTest::newRow("unknown extension as XML")
            << QString("Akce_ExportSpotrebice") << QString("out.txt") << 0;
    }
    void exportFormats()
    {
        QFETCH(QString, action);
        QFETCH(QString, fileName);
        QFETCH(int, format);
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        app.addAppliance("Vrtačka");
        app.addMeasurement("2024-05-01", 1);
        app.addAppliance("Pila & <spol>");
        app.addMeasurement("2023-01-15", 0);
        app.addAppliance("Lampa");
        w->MemSpotrebice->first();
        app.addMeasurement("2023-09-30", 1);
        if (action == "Akce_ExportSpotrebice") {
            // Only the shown rows, in the shown order.
            w->ParamTridFiltr.Sorts[1].FieldName = "Nazev";
            w->ParamTridFiltr.Filters[1].FieldName = "Nazev";
            w->ParamTridFiltr.Filters[1].Value = "p";
            w->DBModel->LoadAppliancesFiltered(*w->MemSpotrebice, w->ParamTridFiltr);
            QCOMPARE(w->MemSpotrebice->recordCount(), 2);
            w->MemSpotrebice->first();
        }
        const int shownMeasurements = w->MemMereni->recordCount();
        const QString target = app.path(fileName);
        app.dialogs.answer(1, target);
        w->Akce(action)->trigger();

        const bool appliances = action == "Akce_ExportSpotrebice";
        const QString table = appliances ? "spotrebice" : "mereni";
        const DialogRequest *save = app.dialogs.find(DialogRequest::Kind::SaveFile);
        QVERIFY(save);
        QCOMPARE(save->caption, "Export tabulky " + table);
        QCOMPARE(save->defaultText, table);
        QCOMPARE(save->defaultSuffix, QString("xml"));
        QCOMPARE(save->directory, QString());
        QVERIFY(save->confirmOverwrite);
        QCOMPARE(save->filter,
                 QString("Dokument XML (*.xml);;Dokumnet JSON (*.json);;"
                         "Database CSV (*.csv);;Tabulka html (*.html)"));
        QCOMPARE(app.dialogs.seen.last().title, w->Akce(action)->text());
        QCOMPARE(app.dialogs.seen.last().text, QString("Export je dokončený."));

        dataset::MemTable measurements;
        w->DBModel->LoadMeasurements(measurements);
        dataset::MemTable &exported = appliances ? *w->MemSpotrebice : measurements;
        if (appliances) {
            // The walk leaves the grid on the last row, whose measurements are then shown.
            QCOMPARE(exported.recNo(), exported.recordCount());
            QCOMPARE(exported.asString("Nazev"), QString("Pila & <spol>"));
            QCOMPARE(w->MemMereni->recordCount(), 1);
            QCOMPARE(w->MemMereni->asString("Datum"), QString("2023-01-15"));
        } else {
            QCOMPARE(measurements.recordCount(), 3);
            QCOMPARE(w->MemMereni->recordCount(), shownMeasurements);
        }
        QString expected;
        switch (format) {
        case 0:
            expected = DatasetToXML(exported);
            break;
        case 1:
            expected = DatasetToJSON(exported);
            break;
        case 2:
            expected = DatasetToDelimited(exported, true, QLatin1Char('\t'));
            QVERIFY(expected.startsWith(appliances ? "Id\tNazev\t" : "Id\tSpotrebic_id\t"));
            break;
        default:
            expected = DatasetToHTML(exported, table, true);
            QVERIFY(expected.contains("<title>" + table + "</title>"));
            break;
        }
        const QByteArray bytes = fileBytes(target);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(QString::fromUtf8(bytes.mid(3)), expected);
        if (appliances) {
            QVERIFY(expected.indexOf("Lampa") >= 0);
            QVERIFY(expected.indexOf("Lampa") < expected.indexOf("Pila"));
            QVERIFY(!expected.contains("Vrtačka"));
        } else {
            QVERIFY(expected.indexOf("2023-01-15") < expected.indexOf("2023-09-30"));
            QVERIFY(expected.indexOf("2023-09-30") < expected.indexOf("2024-05-01"));
        }
    }

    void exportRefused_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("fileOpen");
        QTest::addColumn<QString>("message");
        QTest::newRow("no appliances")
            << "Akce_ExportSpotrebice" << true << "Export | Dataset neobsahuje žádný záznam.";
        QTest::newRow("no measurements")
            << "Akce_ExportMereni" << true << "Export | Dataset neobsahuje žádný záznam.";
        QTest::newRow("table not open")
            << "Akce_ExportSpotrebice" << false << "Export | Dataset není aktivní.";
    }
    void exportRefused()
    {
        QFETCH(QString, action);
        QFETCH(bool, fileOpen);
        QFETCH(QString, message);
        AppFixture app;
        Thlavni *w = app.start();
        if (fileOpen) {
            w->OtevritDatabazi(app.newRegister());
            if (action == "Akce_ExportMereni")
                app.addAppliance("Vrtačka");
            w->Akce(action)->trigger();
        } else {
            QVERIFY(!w->MemSpotrebice->isActive());
            w->Akce_ExportSpotrebiceExecute();
        }
        QCOMPARE(app.dialogs.texts(), QStringList({message}));
    }

    void exportWhileEditing()
    {
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        app.addAppliance("Vrtačka");
        w->MemSpotrebice->edit();
        w->MemSpotrebice->setValue("Nazev", "Změna");
        w->Akce(QStringLiteral("Akce_ExportSpotrebice"))->trigger();
        QCOMPARE(app.dialogs.texts(),
                 QStringList({"Záznam je rozpracovaný | Nejprve uložte nebo zrušte změny."}));
        QVERIFY(w->MemSpotrebice->isEditing());
        QCOMPARE(w->MemSpotrebice->asString("Nazev"), QString("Změna"));
    }

    void exportCancelled()
    {
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        app.addAppliance("Vrtačka");
        const QStringList before = QDir(app.dir.path()).entryList(QDir::Files);
        app.dialogs.answer(2, app.path("nic.xml"));
        w->Akce(QStringLiteral("Akce_ExportSpotrebice"))->trigger();
        QCOMPARE(app.dialogs.seen.size(), 1);
        QCOMPARE(app.dialogs.seen.first().kind, DialogRequest::Kind::SaveFile);
        QCOMPARE(QDir(app.dir.path()).entryList(QDir::Files), before);
    }

    void exportFailure_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << "Akce_ExportSpotrebice"
                                        << "chybi/out.xml";
        QTest::newRow("missing folder, measurements") << "Akce_ExportMereni"
                                                      << "chybi/out.csv";
        QTest::newRow("a folder in the way") << "Akce_ExportSpotrebice"
                                             << "slozka.xml";
    }
    void exportFailure()
    {
        QFETCH(QString, action);
        QFETCH(QString, target);
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        app.addAppliance("Vrtačka");
        app.addMeasurement("2024-05-01", 1);
        QVERIFY(QDir(app.dir.path()).mkdir("slozka.xml"));
        const QString path = app.path(target);
        app.dialogs.answer(1, path);
        w->Akce(action)->trigger();

        QCOMPARE(app.dialogs.seen.size(), 2);
        const DialogRequest &warning = app.dialogs.seen.last();
        QCOMPARE(warning.name, QString("ShowWarning"));
        QCOMPARE(warning.caption, w->Akce(action)->text());
        QCOMPARE(warning.title, QString("Export se nezdařil."));
        QVERIFY2(warning.text.contains(QDir::toNativeSeparators(path)), qPrintable(warning.text));
        QVERIFY(!QFileInfo(path).isFile());
        QVERIFY(!QDir(app.path("chybi")).exists());
        QVERIFY(w->DBModel);
    }
};

// The program's own application object, so errors escaping a command reach its handler.
int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TstHistorieExport test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_historie_export.moc"
