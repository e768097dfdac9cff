/*
 * Drives the program-settings form, the user and owner profile forms and the detail form as a user
 * would, and checks what they show, when saving is enabled and what reaches the settings file and
 * the register's settings table. FormScript takes over the dialog seam: each form request goes to
 * the next queued lambda, which works the form's controls and presses its buttons, while messages
 * get their default button. registerWithLog gives a register whose settings writes are logged by
 * SQLite triggers, so tests can assert which owner keys were written and in what order. The
 * same*() helpers compare records member by member. Failure cases use a directory below a plain
 * file, a directory in place of the settings file, or a trigger refusing one key.
 */
#include "apptestfixture.h"

#include "app/detail_f.h"
#include "app/nastav_programu_f.h"
#include "record_store/sqlite_db.h"
#include "utilities/application.h"
#include "utilities/inifile.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <functional>

namespace {

using User = std::function<void(QDialog &)>;

// Plays the user of the program's own forms: each form that reaches the dialog seam goes to the
// next scripted user, who works its controls and presses its buttons; the form's result is the
// answer (a form left without a button press counts as closed). Messages are confirmed.
class FormScript
{
public:
    // The interceptor records every request in the fixture's list before answering. A form request
    // is served only while users are queued, and the form is looked up by the request's name among
    // the main window's children, so it must exist as a named child of that window when the
    // request arrives.
    explicit FormScript(AppFixture &app) : m_app(app)
    {
        setDialogInterceptor([this](const DialogRequest &r) {
            m_app.dialogs.seen.append(r);
            DialogAnswer a;
            if (r.kind == DialogRequest::Kind::Other && !users.isEmpty()) {
                QDialog *form = m_app.window->findChild<QDialog *>(r.name);
                // qFatal ends the whole run, since no user can act on a form that cannot be found.
                if (!form)
                    qFatal("form %s not found", qPrintable(r.name));
                users.takeFirst()(*form);
                // A form closed without setting a result leaves 0, which is reported as Cancel, so
                // the caller sees it as closed.
                a.result = form->result() ? form->result() : int(ModalResult::Cancel);
                return a;
            }
            if (onMessage)
                onMessage(r);
            // With no users left, form requests land here too and get the default button or
            // Cancel.
            a.result = r.defaultButton ? r.defaultButton : ModalResult::Cancel;
            return a;
        });
    }
    // Clears the interceptor so later requests do not reach this destroyed object through the
    // captured this.
    ~FormScript() { setDialogInterceptor({}); }

    // Queued in the order the forms are expected; each is removed as its form arrives, so an empty
    // list afterwards shows that every scripted form was shown.
    QList<User> users;
    std::function<void(const DialogRequest &)> onMessage;

private:
    AppFixture &m_app;
};

// Uses qFatal because QVERIFY and QCOMPARE return from the enclosing function and cannot be used
// in one returning a pointer; a missing control stops the run instead of dereferencing null.
template<class W> W *child(QDialog &form, const QString &name)
{
    W *w = form.findChild<W *>(name);
    if (!w)
        qFatal("no %s", qPrintable(name));
    return w;
}

QLineEdit *edit(QDialog &form, const QString &name)
{
    // Line edits are the control most tests read and type into, so they get a shorter form of
    // child.
    return child<QLineEdit>(form, name);
}

// Clicking Tl_Ok runs the form's own save or check path, as a user's click would.
void pressOk(QDialog &form)
{
    child<QPushButton>(form, QStringLiteral("Tl_Ok"))->click();
}

void pressStorno(QDialog &form)
{
    child<QPushButton>(form, QStringLiteral("Tl_Storno"))->click();
}

// Akce looks the action up by name; triggering it runs the whole command, including the form
// request.
void trigger(Thlavni *w, const QString &action)
{
    w->Akce(action)->trigger();
}

// Only Message requests, as "title | text", so forms and error requests are left out.
QStringList messageTexts(const AppFixture &app)
{
    QStringList out;
    for (const DialogRequest &r : app.dialogs.seen) {
        if (r.kind == DialogRequest::Kind::Message)
            out << r.title + QLatin1String(" | ") + r.text;
    }
    return out;
}

// Compares each member listed in UzivatelKeys through its member pointer; a member absent from
// that list is not compared.
bool sameUser(const TUzivatel &a, const TUzivatel &b)
{
    for (const TextMember &m : UzivatelKeys) {
        if (a.*m.member != b.*m.member)
            return false;
    }
    return true;
}

// Compares each member listed in MajitelKeys in the same way.
bool sameOwner(const TMajitel &a, const TMajitel &b)
{
    for (const OwnerMember &m : MajitelKeys) {
        if (a.*m.member != b.*m.member)
            return false;
    }
    return true;
}

// The seven defaults that the settings form writes to the settings file.
bool sameDefaults(const TNastavProgramu &a, const TNastavProgramu &b)
{
    return a.VychoziTypUkonu == b.VychoziTypUkonu && a.VychoziDatum == b.VychoziDatum
        && a.VychoziRevTechnik == b.VychoziRevTechnik
        && a.VychoziMerPristroj1 == b.VychoziMerPristroj1
        && a.VychoziMerPristroj2 == b.VychoziMerPristroj2 && a.Jazyk == b.Jazyk
        && a.PosledniSoubor == b.PosledniSoubor;
}

// A register whose writes to its settings table are logged, in order, in the table `zapis`;
// a write of refusedKey fails inside SQLite.
QString registerWithLog(AppFixture &app, const QString &refusedKey = QString())
{
    // The log triggers exist before the three owner settings are inserted, so those inserts are
    // logged too and the final DELETE empties the log; afterwards it holds only writes the test
    // causes.
    const QString file = app.newRegister();
    record_store::Connection c;
    c.open(file);
    c.exec("CREATE TABLE zapis (Id INTEGER PRIMARY KEY, Klic TEXT, Hodnota TEXT);"
           "CREATE TRIGGER zapis_i AFTER INSERT ON nastaveni BEGIN "
           "INSERT INTO zapis (Klic, Hodnota) VALUES (NEW.Klic, NEW.Hodnota); END;"
           "CREATE TRIGGER zapis_u AFTER UPDATE ON nastaveni BEGIN "
           "INSERT INTO zapis (Klic, Hodnota) VALUES (NEW.Klic, NEW.Hodnota); END;"
           "INSERT INTO nastaveni (Klic, Hodnota) VALUES ('Nazev', 'Pekárna Novák'),"
           "('Mesto', 'Brno'), ('Email', 'info@pekarna.cz');"
           "DELETE FROM zapis;");
    if (!refusedKey.isEmpty()) {
        // The refusing trigger fires on INSERT only, so it refuses a key not yet stored; an UPDATE
        // of an existing row with that key passes.
        c.exec("CREATE TRIGGER odmitnout BEFORE INSERT ON nastaveni WHEN NEW.Klic = '" + refusedKey
               + "' BEGIN SELECT RAISE(ABORT, 'zápis odmítnut'); END;");
    }
    c.close();
    return file;
}

// Returns "key=value" entries in log order, that is, in the order the writes happened.
QStringList writtenKeys(const QString &file)
{
    record_store::Connection c;
    c.open(file);
    record_store::Statement st = c.prepare("SELECT Klic, Hodnota FROM zapis ORDER BY Id");
    QStringList out;
    while (st.step())
        out << st.columnText(0) + QLatin1Char('=') + st.columnText(1);
    return out;
}

// VychoziDatum=1 selects the second date radio button, PosledniSoubor=0 leaves the check box clear
// and the second instrument is empty; the cancelling tests compare the file with this text byte
// for byte.
const QByteArray DefaultsSection = "[Nastaveni]\n"
                                   "VychoziTypUkonu=Zkouska\n"
                                   "VychoziDatum=1\n"
                                   "VychoziRevTechnik=Jan Novák, RT, 123/2020\n"
                                   "VychoziMerPristroj1=Metrel MI 3152, 1234, KL-7\n"
                                   "VychoziMerPristroj2=\n"
                                   "Jazyk=Czech\n"
                                   "PosledniSoubor=0\n";

} // namespace

class TstNastaveni : public QObject
{
    Q_OBJECT
private slots:
    // Checks captions, lists and initial values against DefaultsSection. Uložit is disabled while
    // nothing has changed and is neither default nor auto-default. The three tool buttons carry
    // tags 1 to 3, which detailButtonsEditTheirFields maps to the technician and the two
    // instruments.
    void programDefaultsFormShowsTheDefaults()
    {
        AppFixture app;
        app.writeIni(DefaultsSection);
        Thlavni *w = app.start();
        FormScript script(app);
        // A failing QCOMPARE inside a user returns only from that lambda; the form then has no
        // result and counts as cancelled, while the test is still marked as failed.
        script.users << [](QDialog &f) {
            QCOMPARE(f.windowTitle(), QString("Nastavení programu"));
            QCOMPARE(f.size(), QSize(498, 366));
            QCOMPARE(child<QGroupBox>(f, "GBox_Vychozi")->title(),
                     QString("Výchozí hodnoty pro novou revizi / zkoušku"));
            const QList<QPair<QString, QString>> labels = {
                {"La_TypUkonu", "Typ úkonu"},
                {"La_RevTechnik", "Osoba technika"},
                {"La_MerPristroj1", "Měřící přístroj 1"},
                {"La_MerPristroj2", "Měřící přístroj 2"},
                {"La_Jazyk", "Jazyk"},
            };
            for (const auto &[name, caption] : labels)
                QCOMPARE(child<QLabel>(f, name)->text(), caption);
            auto *typ = child<QComboBox>(f, "CB_TypUkonu");
            QCOMPARE(typ->count(), 2);
            QCOMPARE(typ->itemText(0), QString("Revize"));
            QCOMPARE(typ->itemText(1), QString("Zkouska"));
            // Zkouska from the file is preselected although Revize is the first item.
            QCOMPARE(typ->currentText(), QString("Zkouska"));
            QVERIFY(!typ->isEditable());
            auto *jazyk = child<QComboBox>(f, "CB_Jazyk");
            QCOMPARE(jazyk->count(), 2);
            QCOMPARE(jazyk->itemText(1), QString("Slovak"));
            QCOMPARE(jazyk->currentText(), QString("Czech"));
            QCOMPARE(child<QGroupBox>(f, "RG_VychoziDatum")->title(),
                     QString("Datum pro nový záznam revize / zkoušky"));
            // The radio buttons' suffixes match the stored VychoziDatum values 0 and 1.
            auto *today = child<QRadioButton>(f, "RG_VychoziDatum_0");
            auto *last = child<QRadioButton>(f, "RG_VychoziDatum_1");
            QCOMPARE(today->text(), QString("Podle aktuálního data (vhodné pro průběžné revize)"));
            QCOMPARE(last->text(), QString("Podle naposledy vloženého"));
            QVERIFY(last->isChecked());
            QCOMPARE(edit(f, "Ed_RevTechnik")->text(), QString("Jan Novák, RT, 123/2020"));
            QCOMPARE(edit(f, "Ed_MerPristroj1")->text(), QString("Metrel MI 3152, 1234, KL-7"));
            QCOMPARE(edit(f, "Ed_MerPristroj2")->text(), QString());
            auto *posledni = child<QCheckBox>(f, "ChBox_PosledniSoubor");
            QCOMPARE(posledni->text(), QString("Po startu otevřít poslední soubor"));
            QVERIFY(!posledni->isChecked());
            for (int tag = 1; tag <= 3; ++tag) {
                auto *b = child<QToolButton>(f, QStringLiteral("SpeedButton%1").arg(tag));
                QCOMPARE(b->property("Tag").toInt(), tag);
            }
            auto *ok = child<QPushButton>(f, "Tl_Ok");
            auto *storno = child<QPushButton>(f, "Tl_Storno");
            QCOMPARE(ok->text(), QString("Uložit"));
            QCOMPARE(storno->text(), QString("Zrušit"));
            QVERIFY(!ok->isEnabled());
            QVERIFY(!ok->isDefault() && !ok->autoDefault());
            pressStorno(f);
        };
        // After the trigger the one queued user has been consumed and exactly one Other request
        // for "nastav_programu" was seen.
        trigger(w, "Akce_NastavProgramu");
        QVERIFY(script.users.isEmpty());
        QCOMPARE(app.dialogs.seen.size(), 1);
        QCOMPARE(app.dialogs.seen[0].kind, DialogRequest::Kind::Other);
        QCOMPARE(app.dialogs.seen[0].name, QString("nastav_programu"));
        QCOMPARE(app.dialogs.seen[0].caption, QString("Nastavení programu"));
    }

    // labels lists name=caption pairs in their expected order from top to bottom; edits lists the
    // record keys, each shown in the edit named Ed_ plus the key. The user form adds web address
    // and two reserves to the common labels, the owner form two notes.
    void profileFormsShowTheRecord_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("formName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("labels"); // name=caption, top to bottom
        QTest::addColumn<QStringList>("edits");
        const QStringList common = {"La_Nazev=Název",
                                    "La_UliceCislo=Ulice a číslo",
                                    "La_Psc_Mesto=PSČ / Město",
                                    "La_Stat=Stát",
                                    "La_ICO=IČO",
                                    "La_Osoba=Odpovědná osoba",
                                    "La_Tel=Telefon/mobil",
                                    "La_Email=Email"};
        QTest::newRow("user") << "Akce_UdajeUzivatele"
                              << "nastav_uziv"
                              << "Nastavení uživatele" << QSize(430, 423)
                              << common
                + QStringList {"La_WWW=URL webu", "La_Rezerva1=Rezerva 1", "La_Rezerva2=Rezerva 2"}
                              << QStringList {"Nazev", "UliceCislo", "Mesto",    "PSC",
                                              "Stat",  "ICO",        "Osoba",    "Tel",
                                              "Email", "WWW",        "Rezerva1", "Rezerva2"};
        QTest::newRow("owner") << "Akce_UdajeMajitele"
                               << "nastav_majitele"
                               << "Údaje majitele spotřebičů" << QSize(430, 390)
                               << common
                + QStringList {"La_Poznamka1=Poznámka 1", "La_Poznamka2=Poznámka 2"}
                               << QStringList {"Nazev", "UliceCislo", "Mesto",    "PSC",
                                               "Stat",  "ICO",        "Osoba",    "Tel",
                                               "Email", "Poznamka1",  "Poznamka2"};
    }
    void profileFormsShowTheRecord()
    {
        QFETCH(QString, action);
        QFETCH(QString, formName);
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, edits);
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        // Each member holds its own key, so a swapped binding shows.
        for (const TextMember &m : UzivatelKeys)
            w->Uzivatel.*m.member = QLatin1String(m.key) + QLatin1String(" u");
        for (const OwnerMember &m : MajitelKeys)
            w->Majitel.*m.member = QLatin1String(m.key) + QLatin1String(" m");
        // Picks the suffix of whichever record the form under test edits.
        const QString suffix = formName == "nastav_uziv" ? " u" : " m";
        // Snapshot so the test can show that cancelling left the settings file untouched.
        const QByteArray iniBefore = app.readIni();
        FormScript script(app);
        script.users << [&](QDialog &f) {
            QCOMPARE(f.objectName(), formName);
            QCOMPARE(f.windowTitle(), caption);
            QCOMPARE(f.size(), size);
            int lastTop = -1;
            // The form is never shown, so its layout is activated by hand to give the labels their
            // geometry before their y positions are compared.
            f.layout()->activate();
            for (const QString &l : labels) {
                const QString name = l.section('=', 0, 0);
                auto *label = child<QLabel>(f, name);
                QCOMPARE(label->text(), l.section('=', 1));
                // Each label must lie strictly below the one before it.
                QVERIFY2(label->y() > lastTop, qPrintable(name));
                lastTop = label->y();
            }
            // Counting all line edits rules out an edit bound to none of the listed keys.
            QCOMPARE(f.findChildren<QLineEdit *>().size(), edits.size());
            for (const QString &e : edits)
                QCOMPARE(edit(f, "Ed_" + e)->text(), e + suffix);
            auto *ok = child<QPushButton>(f, "Tl_Ok");
            QCOMPARE(ok->text(), QString("Uložit"));
            QCOMPARE(child<QPushButton>(f, "Tl_Storno")->text(), QString("Zrušit"));
            QVERIFY(ok->isDefault());
            QVERIFY(!ok->isEnabled());
            // The town shares the postcode's row.
            QCOMPARE(edit(f, "Ed_Mesto")->y(), edit(f, "Ed_PSC")->y());
            QVERIFY(edit(f, "Ed_Mesto")->x() > edit(f, "Ed_PSC")->x());
            // Any edit enables saving; Zrušit then keeps everything as it was.
            edit(f, "Ed_Mesto")->setText("Jinde");
            QVERIFY(ok->isEnabled());
            pressStorno(f);
        };
        // Copies taken before the form opens, compared afterwards to show that Zrušit left both
        // records unchanged.
        const TUzivatel user = w->Uzivatel;
        const TMajitel owner = w->Majitel;
        trigger(w, action);
        QVERIFY(script.users.isEmpty());
        QCOMPARE(app.dialogs.seen.size(), 1);
        QCOMPARE(app.dialogs.seen[0].caption, caption);
        QVERIFY(sameUser(w->Uzivatel, user));
        QVERIFY(sameOwner(w->Majitel, owner));
        QCOMPARE(app.readIni(), iniBefore);
        // The fresh register has no stored town, so an empty setting shows that the typed town was
        // not written.
        QCOMPARE(w->DBModel->GetSetting("Mesto"), QString());
    }

    void cancellingTheProgramDefaultsWritesNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Zrušit") << false;
        QTest::newRow("closed without a button") << true;
    }
    // Language and technician are both changed and Uložit becomes enabled, so there is something
    // to discard; reject() stands for closing the form without a button and must give the same
    // Cancel as Zrušit.
    void cancellingTheProgramDefaultsWritesNothing()
    {
        QFETCH(bool, escape);
        AppFixture app;
        app.writeIni(DefaultsSection);
        Thlavni *w = app.start();
        const TNastavProgramu before = w->NastavProgramu;
        FormScript script(app);
        script.users << [escape](QDialog &f) {
            child<QComboBox>(f, "CB_Jazyk")->setCurrentIndex(1);
            edit(f, "Ed_RevTechnik")->setText("Někdo jiný, OZ, 1");
            QVERIFY(child<QPushButton>(f, "Tl_Ok")->isEnabled());
            if (escape)
                f.reject();
            else
                pressStorno(f);
            QCOMPARE(f.result(), int(ModalResult::Cancel));
        };
        trigger(w, "Akce_NastavProgramu");
        // The in-memory defaults, the file's bytes and the message list all show that nothing was
        // applied.
        QVERIFY(sameDefaults(w->NastavProgramu, before));
        QCOMPARE(app.readIni(), DefaultsSection);
        QCOMPARE(messageTexts(app), QStringList());
    }

    // The file starts with a foreign section only; after Uložit the seven keys are appended as a
    // new section in a fixed order, the untouched defaults (Revize, date 0, empty texts, Czech)
    // included. The restart message appears only if the language finally differs from before, so
    // choosing Slovak and then Czech again gives none.
    void programDefaultsWriteAllSevenKeys_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QStringList>("messages");
        const QString restart
            = "Nastavení programu | Změna jazyku se projeví po restartu programu.";
        QTest::newRow("default date of the last inserted measurement")
            << "date"
            << QByteArray("[Nastaveni]\nVychoziTypUkonu=Revize\nVychoziDatum=1\n"
                          "VychoziRevTechnik=\nVychoziMerPristroj1=\nVychoziMerPristroj2=\n"
                          "Jazyk=Czech\nPosledniSoubor=0\n")
            << QStringList();
        QTest::newRow("kind of act and last file")
            << "kind"
            << QByteArray("[Nastaveni]\nVychoziTypUkonu=Zkouska\nVychoziDatum=0\n"
                          "VychoziRevTechnik=\nVychoziMerPristroj1=\nVychoziMerPristroj2=\n"
                          "Jazyk=Czech\nPosledniSoubor=1\n")
            << QStringList();
        QTest::newRow("language")
            << "language"
            << QByteArray("[Nastaveni]\nVychoziTypUkonu=Revize\nVychoziDatum=0\n"
                          "VychoziRevTechnik=\nVychoziMerPristroj1=\nVychoziMerPristroj2=\n"
                          "Jazyk=Slovak\nPosledniSoubor=0\n")
            << QStringList {restart};
        QTest::newRow("language chosen and chosen back")
            << "language back"
            << QByteArray("[Nastaveni]\nVychoziTypUkonu=Revize\nVychoziDatum=0\n"
                          "VychoziRevTechnik=\nVychoziMerPristroj1=\nVychoziMerPristroj2=\n"
                          "Jazyk=Czech\nPosledniSoubor=0\n")
            << QStringList();
    }
    void programDefaultsWriteAllSevenKeys()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, section);
        QFETCH(QStringList, messages);
        AppFixture app;
        // The comment line and the foreign section must survive unchanged ahead of the new
        // section.
        app.writeIni("; ruční poznámka\n[Formular]\nZleva=10\nZhora=20\n");
        Thlavni *w = app.start();
        FormScript script(app);
        script.users << [&change](QDialog &f) {
            auto *jazyk = child<QComboBox>(f, "CB_Jazyk");
            if (change == "date") {
                // The second radio button stores VychoziDatum=1.
                child<QRadioButton>(f, "RG_VychoziDatum_1")->click();
            } else if (change == "kind") {
                child<QComboBox>(f, "CB_TypUkonu")->setCurrentIndex(1);
                child<QCheckBox>(f, "ChBox_PosledniSoubor")->setChecked(true);
            } else {
                // Index 1 is Slovak; index 0 returns to Czech.
                jazyk->setCurrentIndex(1);
                if (change == "language back")
                    jazyk->setCurrentIndex(0);
            }
            pressOk(f);
        };
        trigger(w, "Akce_NastavProgramu");
        // The written file is the old text, one blank line, then the section.
        QCOMPARE(app.readIni(), "; ruční poznámka\n[Formular]\nZleva=10\nZhora=20\n\n" + section);
        QCOMPARE(messageTexts(app), messages);
        // Reading the file back through ReadNastavProgramu ties the in-memory defaults to what was
        // actually stored.
        TNastavProgramu expected;
        ReadNastavProgramu(IniFile(app.path("Lumeta.ini")), expected);
        QVERIFY(sameDefaults(w->NastavProgramu, expected));
    }

    void restartMessageComesAfterTheFileIsWritten()
    {
        AppFixture app;
        Thlavni *w = app.start();
        FormScript script(app);
        script.users << [](QDialog &f) {
            child<QComboBox>(f, "CB_Jazyk")->setCurrentIndex(1);
            pressOk(f);
        };
        QByteArray iniAtMessage;
        // The snapshot is taken while the restart message is being answered, so it shows the file
        // was already written by then.
        script.onMessage = [&](const DialogRequest &) { iniAtMessage = app.readIni(); };
        trigger(w, "Akce_NastavProgramu");
        QVERIFY(iniAtMessage.contains("Jazyk=Slovak\n"));
        // The language in memory changes at once, although the message says it takes effect after
        // a restart.
        QCOMPARE(w->NastavProgramu.Jazyk, QString("Slovak"));
    }

    void valuesOutsideTheListsAreKept_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("shownTyp");
        QTest::addColumn<QString>("shownJazyk");
        QTest::addColumn<int>("shownDatum");
        QTest::addColumn<QString>("storedTyp");
        QTest::addColumn<QString>("storedJazyk");
        QTest::addColumn<int>("storedDatum");
        QTest::addColumn<QStringList>("messages");
        // Unknown values show as no combo selection and no checked radio button (-1), yet survive
        // a save unchanged; since the language text stays the same, no restart message follows.
        QTest::newRow("unknown values")
            << QByteArray("[Nastaveni]\nVychoziTypUkonu=Kontrola\nVychoziDatum=5\nJazyk=German\n")
            << ""
            << "" << -1 << "Kontrola"
            << "German" << 5 << QStringList();
        // Another letter case is the list's item: the dialog stores its spelling, which the
        // interval table needs at the next start.
        QTest::newRow("other letter case")
            << QByteArray("[Nastaveni]\nVychoziTypUkonu=zkouska\nJazyk=czech\n") << "Zkouska"
            << "Czech" << 0 << "Zkouska"
            << "Czech" << 0
            << QStringList {"Nastavení programu | Změna jazyku se projeví po restartu programu."};
    }
    void valuesOutsideTheListsAreKept()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, shownTyp);
        QFETCH(QString, shownJazyk);
        QFETCH(int, shownDatum);
        QFETCH(QString, storedTyp);
        QFETCH(QString, storedJazyk);
        QFETCH(int, storedDatum);
        QFETCH(QStringList, messages);
        AppFixture app;
        app.writeIni(ini);
        Thlavni *w = app.start();
        // Start-up requests are dropped so messageTexts covers only this form.
        app.dialogs.seen.clear();
        FormScript script(app);
        script.users << [&](QDialog &f) {
            // The form arrives as a QDialog; the cast reaches Tnastav_programu's members directly.
            auto &form = static_cast<Tnastav_programu &>(f);
            QCOMPARE(form.CB_TypUkonu->currentText(), shownTyp);
            QCOMPARE(form.CB_Jazyk->currentText(), shownJazyk);
            QCOMPARE(form.RG_VychoziDatumItems->checkedId(), shownDatum);
            // The check box is the only control changed here; the other values reach the file as
            // the form holds them.
            form.ChBox_PosledniSoubor->setChecked(true);
            pressOk(f);
        };
        trigger(w, "Akce_NastavProgramu");
        const IniFile stored(app.path("Lumeta.ini"));
        QCOMPARE(stored.readString("Nastaveni", "VychoziTypUkonu"), storedTyp);
        QCOMPARE(stored.readString("Nastaveni", "Jazyk"), storedJazyk);
        QCOMPARE(stored.readInteger("Nastaveni", "VychoziDatum", -1), storedDatum);
        QCOMPARE(stored.readBool("Nastaveni", "PosledniSoubor", false), true);
        QCOMPARE(w->NastavProgramu.Jazyk, storedJazyk);
        QCOMPARE(messageTexts(app), messages);
    }

    // On Uložit the user form writes all twelve keys, the unchanged ones included, whereas
    // ownerWritesOnlyChangedKeys shows the owner form writing only changed keys.
    void userDetailsRewriteAllTwelveKeys()
    {
        AppFixture app;
        app.writeIni("[Uzivatel]\nNazev=Elektro Dvořák\nWWW=elektro.cz\n[Historie]\nHist1=none\n");
        Thlavni *w = app.start();
        FormScript script(app);
        script.users << [](QDialog &f) {
            QLineEdit *nazev = edit(f, "Ed_Nazev");
            nazev->setFocus();
            // The stored name is shown from its beginning; the user goes to its end.
            QCOMPARE(nazev->cursorPosition(), 0);
            // End, Backspace and "k" remove and retype the last letter, so the name ends as it
            // began.
            QTest::keyClick(nazev, Qt::Key_End);
            QTest::keyClick(nazev, Qt::Key_Backspace);
            QTest::keyClicks(nazev, "k");
            QCOMPARE(nazev->text(), QString("Elektro Dvořák"));
            pressOk(f);
        };
        trigger(w, "Akce_UdajeUzivatele");
        // The two stored keys keep their place and text, the ten others follow them empty in
        // record order before [Historie], and that section survives untouched.
        QCOMPARE(app.readIni(),
                 QByteArray("[Uzivatel]\nNazev=Elektro Dvořák\nWWW=elektro.cz\nUliceCislo=\n"
                            "Mesto=\nPSC=\nStat=\nICO=\nOsoba=\nTel=\nEmail=\nRezerva1=\n"
                            "Rezerva2=\n[Historie]\nHist1=none\n"));
        QCOMPARE(w->Uzivatel.Nazev, QString("Elektro Dvořák"));
        QCOMPARE(w->Uzivatel.WWW, QString("elektro.cz"));
    }

    // Only keys whose text differs from what was stored are written: letter case and surrounding
    // spaces count, clearing a stored value counts, and typing a value back writes nothing.
    // Several changes are written in record order, not in typing order.
    void ownerWritesOnlyChangedKeys_data()
    {
        QTest::addColumn<QStringList>("typed"); // edit=text
        QTest::addColumn<QStringList>("written");
        QTest::newRow("town only")
            << QStringList {"Mesto=Olomouc"} << QStringList {"Mesto=Olomouc"};
        QTest::newRow("letter case only")
            << QStringList {"Nazev=PEKÁRNA Novák"} << QStringList {"Nazev=PEKÁRNA Novák"};
        QTest::newRow("typed back") << QStringList {"Mesto=Brn", "Mesto=Brno"} << QStringList();
        QTest::newRow("several, in record order")
            << QStringList {"Poznamka2=druhá", "Email=", "PSC=602 00", "Nazev= Pekárna Novák "}
            << QStringList {"Nazev= Pekárna Novák ", "PSC=602 00", "Email=", "Poznamka2=druhá"};
    }
    void ownerWritesOnlyChangedKeys()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, written);
        AppFixture app;
        Thlavni *w = app.start();
        // The register comes with three owner settings stored, which the owner record picks up
        // when the register opens.
        const QString file = registerWithLog(app);
        w->OtevritDatabazi(file);
        QCOMPARE(w->Majitel.Mesto, QString("Brno"));
        const QByteArray ini = app.readIni();
        FormScript script(app);
        script.users << [&typed](QDialog &f) {
            // Each entry sets the edit named Ed_ plus its key; later entries for the same key
            // overwrite earlier ones, as in "typed back".
            for (const QString &t : typed)
                edit(f, "Ed_" + t.section('=', 0, 0))->setText(t.section('=', 1));
            pressOk(f);
        };
        // The expected owner is the record as loaded, with each written key replaced by its new
        // text.
        TMajitel expected = w->Majitel;
        for (const QString &t : written) {
            for (const OwnerMember &m : MajitelKeys) {
                if (t.section('=', 0, 0) == QLatin1String(m.key))
                    expected.*m.member = t.section('=', 1);
            }
        }
        trigger(w, "Akce_UdajeMajitele");
        QCOMPARE(writtenKeys(file), written);
        QVERIFY(sameOwner(w->Majitel, expected));
        // Owner data go to the register only, never to the settings file, and the form is the only
        // request.
        QCOMPARE(app.readIni(), ini);
        QCOMPARE(app.dialogs.seen.size(), 1);
    }

    // The value holds quotes, a semicolon, an equals sign, commas, a percent sign, non-ASCII
    // letters and spaces at both ends; quoted is a whole value in double quotes. Both must come
    // back unchanged after a restart, from the settings file and from the register.
    void valuesRoundTrip()
    {
        const QString value = QStringLiteral("  \"Elektro, s.r.o.\"; Šťastný = 50 %, 'ř'  ");
        const QString quoted = QStringLiteral("\"Revize\"");
        AppFixture app;
        Thlavni *w = app.start();
        const QString file = app.newRegister();
        w->OtevritDatabazi(file);
        FormScript script(app);
        // Users are queued in the order of the three triggers below.
        script.users << [&](QDialog &f) {
            edit(f, "Ed_Nazev")->setText(value);
            edit(f, "Ed_Rezerva2")->setText(quoted);
            pressOk(f);
        };
        script.users << [&](QDialog &f) {
            edit(f, "Ed_Poznamka1")->setText(value);
            pressOk(f);
        };
        script.users << [&](QDialog &f) {
            edit(f, "Ed_MerPristroj2")->setText(value);
            pressOk(f);
        };
        trigger(w, "Akce_UdajeUzivatele");
        trigger(w, "Akce_UdajeMajitele");
        trigger(w, "Akce_NastavProgramu");
        QVERIFY(script.users.isEmpty());

        // Destroying the window and starting a new one makes the user record and defaults come
        // from the file; the reopened register supplies the owner.
        app.window.reset();
        w = app.start();
        QCOMPARE(w->Uzivatel.Nazev, value);
        QCOMPARE(w->Uzivatel.Rezerva2, quoted);
        QCOMPARE(w->NastavProgramu.VychoziMerPristroj2, value);
        w->OtevritDatabazi(file);
        QCOMPARE(w->Majitel.Poznamka1, value);
    }

    void unsavableSettingsFileIsReportedAndNothingChanges_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("defaults") << "Akce_NastavProgramu";
        QTest::newRow("user") << "Akce_UdajeUzivatele";
    }
    // Uložit must fail when the settings file cannot be created: an Error request names the file
    // and carries details, no message follows, both records stay as they were and no file appears.
    void unsavableSettingsFileIsReportedAndNothingChanges()
    {
        QFETCH(QString, action);
        AppFixture app;
        Thlavni *w = app.start();
        // A program directory below a plain file can hold no settings file.
        QFile blocker(app.path("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        w->AdresarProgramu = app.path("blocker") + "/";
        // iniName is read after the directory change, and the error text and the final file check
        // both use it.
        const QString iniName = w->IniFileName();
        const TNastavProgramu defaults = w->NastavProgramu;
        const TUzivatel user = w->Uzivatel;
        FormScript script(app);
        // The settings form gets a language change and the user form a new name, so each has
        // something to save.
        script.users << [](QDialog &f) {
            if (f.objectName() == "nastav_programu")
                child<QComboBox>(f, "CB_Jazyk")->setCurrentIndex(1);
            else
                edit(f, "Ed_Nazev")->setText("Nový");
            pressOk(f);
        };
        trigger(w, action);
        const DialogRequest *error = app.dialogs.find(DialogRequest::Kind::Error);
        QVERIFY(error);
        // The error text names the file that could not be created; expandedText carries the
        // details.
        QVERIFY2(error->text.startsWith("Soubor \"" + iniName + "\" nelze vytvořit: "),
                 qPrintable(error->text));
        QVERIFY(!error->expandedText.isEmpty());
        // No restart message: the language did not change.
        QCOMPARE(messageTexts(app), QStringList());
        // Neither record changes in memory and no settings file is left behind.
        QVERIFY(sameDefaults(w->NastavProgramu, defaults));
        QVERIFY(sameUser(w->Uzivatel, user));
        QVERIFY(!QFileInfo(iniName).isFile());
    }

    // Start-up said that such a file is neither read nor replaced: a confirmed change holds for
    // this run, and nothing else is said.
    void refusedSettingsFileKeepsTheChangeForThisRun_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("defaults") << "Akce_NastavProgramu";
        QTest::newRow("user") << "Akce_UdajeUzivatele";
    }
    void refusedSettingsFileKeepsTheChangeForThisRun()
    {
        QFETCH(QString, action);
        AppFixture app;
        // A directory in the settings file's place makes start-up warn once; that warning is the
        // one request seen before the form.
        QVERIFY(QDir().mkpath(app.path("Lumeta.ini")));
        Thlavni *w = app.start();
        QCOMPARE(app.dialogs.seen.size(), 1);
        FormScript script(app);
        // Each form gets one change and is saved, so the test can look for that change in memory.
        script.users << [](QDialog &f) {
            if (f.objectName() == "nastav_programu")
                edit(f, "Ed_RevTechnik")->setText("Jan Nový");
            else
                edit(f, "Ed_Nazev")->setText("Nový");
            pressOk(f);
        };
        trigger(w, action);
        QCOMPARE(app.dialogs.seen.size(), 2); // the start-up warning and the form
        if (action == "Akce_NastavProgramu")
            QCOMPARE(w->NastavProgramu.VychoziRevTechnik, QString("Jan Nový"));
        else
            QCOMPARE(w->Uzivatel.Nazev, QString("Nový"));
        // The directory is left in place, not replaced by a file.
        QVERIFY(QFileInfo(app.path("Lumeta.ini")).isDir());
    }

    // The trigger refuses the Stat insert. In record order Mesto is written before Stat and Email
    // after it, so writing stops at Stat: Mesto is logged and kept in memory, Stat keeps its
    // stored empty value, Email its stored value, and the register stays open.
    void failingOwnerWriteKeepsWhatWasStored()
    {
        AppFixture app;
        Thlavni *w = app.start();
        const QString file = registerWithLog(app, "Stat");
        w->OtevritDatabazi(file);
        FormScript script(app);
        script.users << [](QDialog &f) {
            edit(f, "Ed_Email")->setText("novy@pekarna.cz");
            edit(f, "Ed_Stat")->setText("Česko");
            edit(f, "Ed_Mesto")->setText("Olomouc");
            pressOk(f);
        };
        trigger(w, "Akce_UdajeMajitele");
        const DialogRequest *error = app.dialogs.find(DialogRequest::Kind::Error);
        QVERIFY(error);
        // The Error request carries SQLite's abort text from the trigger.
        QVERIFY2(error->text.contains("zápis odmítnut"), qPrintable(error->text));
        QCOMPARE(writtenKeys(file), QStringList {"Mesto=Olomouc"});
        QCOMPARE(w->Majitel.Mesto, QString("Olomouc"));
        QCOMPARE(w->Majitel.Stat, QString());
        QCOMPARE(w->Majitel.Email, QString("info@pekarna.cz"));
        QVERIFY(w->DBModel);
    }

    // NastavDetail splits the text at commas into three fields, keeping the space after each
    // comma, and the third field takes the rest of the text. Uložit trims the fields and joins
    // them with ", ", putting a technician's role in capitals. An empty confirmed column means the
    // check refuses: one message, result 0, Vysledek empty.
    void detailSplitsTheText_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("confirmed"); // empty: refused
        QTest::newRow("instrument")
            << 2 << "Metrel MI 3152, 1234, KL-7" << QStringList {"Metrel MI 3152", " 1234", " KL-7"}
            << "Metrel MI 3152, 1234, KL-7";
        // With no comma the second and third fields stay empty, and the joined result still
        // carries both separators.
        QTest::newRow("instrument, type only")
            << 3 << "Fluke 1664" << QStringList {"Fluke 1664", "", ""} << "Fluke 1664, , ";
        QTest::newRow("technician, role in small letters")
            << 1 << "Ing. Jan Dvořák, rt, e-123/2020"
            << QStringList {"Ing. Jan Dvořák", " rt", " e-123/2020"}
            << "Ing. Jan Dvořák, RT, e-123/2020";
        QTest::newRow("four parts keep the fourth in the third field")
            << 2 << "Typ, 1, KL-7, platí do 2025"
            << QStringList {"Typ", " 1", " KL-7, platí do 2025"} << "Typ, 1, KL-7, platí do 2025";
        // A comma inside the name shifts every part, so a given name lands in the role field and
        // is refused.
        QTest::newRow("comma in a name shifts the parts")
            << 1 << "Dvořák, Jan, OZ, 5" << QStringList {"Dvořák", " Jan", " OZ, 5"} << "";
        // Blank or comma-only text gives three empty fields and is refused for the missing type.
        QTest::newRow("blank") << 2 << "   " << QStringList {"", "", ""} << "";
        QTest::newRow("empty parts") << 2 << ",," << QStringList {"", "", ""} << "";
    }
    void detailSplitsTheText()
    {
        QFETCH(int, variant);
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QFETCH(QString, confirmed);
        // Catches the refusal message so the test can count it.
        DialogScript dialogs;
        Tdetail form;
        form.NastavDetail(variant, text);
        QCOMPARE(QStringList({form.Edit1->text(), form.Edit2->text(), form.Edit3->text()}), fields);
        // Vysledek stays empty until Uložit accepts.
        QCOMPARE(form.Vysledek, QString());
        pressOk(form);
        QCOMPARE(form.Vysledek, confirmed);
        // A refused form does not close, so its result stays 0; exactly one message is seen on
        // refusal and none on acceptance.
        QCOMPARE(form.result(), confirmed.isEmpty() ? 0 : int(ModalResult::Ok));
        QCOMPARE(dialogs.seen.size(), confirmed.isEmpty() ? 1 : 0);
    }

    // Variant 1 refuses an empty name and a role that is empty, three letters long or has a letter
    // outside a to z; variants 2 and 3 refuse an empty type and accept any middle part. A refusal
    // shows a "Pozor" message and moves focus to the offending field, named in the focus column.
    void detailChecksTheFields_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("result"); // empty: refused
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString role = "Kolonka Role (RT / OZ / OP) může obsahovat pouze některý z kódů "
                             "uvedený v závorce.";
        // Spaces around each field are trimmed and "op" is put in capitals.
        QTest::newRow("technician accepted")
            << 1 << QStringList {"  Jan Dvořák ", " op ", " 12 "} << "Jan Dvořák, OP, 12"
            << ""
            << "";
        // Variant 3 does not check the middle part and accepts an empty third field.
        QTest::newRow("instrument, any middle part")
            << 3 << QStringList {"A", " xyz", ""} << "A, xyz, "
            << ""
            << "";
        QTest::newRow("role of three letters")
            << 1 << QStringList {"Jan", "RTX", ""} << "" << role << "Edit2";
        QTest::newRow("empty role") << 1 << QStringList {"Jan", "  ", "1"} << "" << role << "Edit2";
        QTest::newRow("role with a letter outside a to z")
            << 1 << QStringList {"Jan", "rť", "1"} << "" << role << "Edit2";
        // A name of spaces only counts as empty.
        QTest::newRow("technician without a name")
            << 1 << QStringList {" ", "RT", "1"} << ""
            << "Kolonka Jméno a příjmení, titul musí být vyplněna."
            << "Edit1";
        QTest::newRow("instrument without a type") << 2 << QStringList {"", "1", "2"} << ""
                                                   << "Kolonka Typ musí být vyplněna."
                                                   << "Edit1";
    }
    void detailChecksTheFields()
    {
        QFETCH(int, variant);
        QFETCH(QStringList, typed);
        QFETCH(QString, result);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        DialogScript dialogs;
        Tdetail form;
        form.NastavDetail(variant, QString());
        // The form is shown and exposed so that focus moves take effect before focusWidget is
        // compared.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Edit1->setText(typed[0]);
        form.Edit2->setText(typed[1]);
        form.Edit3->setText(typed[2]);
        // Focus starts on Edit3, so a refusal has to move it to the offending field.
        form.Edit3->setFocus();
        pressOk(form);
        if (!result.isEmpty()) {
            QCOMPARE(form.result(), int(ModalResult::Ok));
            QVERIFY(dialogs.seen.isEmpty());
            QCOMPARE(form.Vysledek, result);
            return;
        }
        // A refused form stays open with the typed text untouched.
        QVERIFY(form.isVisible());
        QCOMPARE(dialogs.texts(), QStringList {"Pozor | " + message});
        QCOMPARE(form.focusWidget()->objectName(), focus);
        QCOMPARE(form.Vysledek, QString());
        QCOMPARE(QStringList({form.Edit1->text(), form.Edit2->text(), form.Edit3->text()}), typed);
        // Zrušit closes without any check.
        pressStorno(form);
        // Zrušit hides the form with Cancel and shows no further message.
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(ModalResult::Cancel));
        QCOMPARE(form.Vysledek, QString());
        QCOMPARE(dialogs.seen.size(), 1);
    }

    void detailCaptionsFollowTheVariant_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("captions");
        // Variant 1 uses the technician captions; variants 2 and 3 share the instrument captions.
        const QStringList technician = {"Osoba technika", "Jméno a příjmení, titul",
                                        "Role (RT / OZ / OP)", "Osvědčení TIČR"};
        const QStringList instrument
            = {"Údaje použitého měřícího přístroje", "Typ", "Sériové číslo", "Kalibrační list"};
        QTest::newRow("1") << 1 << technician;
        QTest::newRow("2") << 2 << instrument;
        QTest::newRow("3") << 3 << instrument;
    }
    void detailCaptionsFollowTheVariant()
    {
        QFETCH(int, variant);
        QFETCH(QStringList, captions);
        Tdetail form;
        // The variant before leaves its captions for an unknown one.
        form.NastavDetail(variant == 1 ? 2 : 1, QString());
        form.NastavDetail(variant, QString());
        // Variant 7 is not one of the three, so the captions checked below are those the variant
        // under test set.
        form.NastavDetail(7, QString());
        QCOMPARE(QStringList({form.windowTitle(), form.Label1->text(), form.Label2->text(),
                              form.Label3->text()}),
                 captions);
        // Size and default-button state are the same for every variant checked.
        QCOMPARE(form.size(), QSize(402, 187));
        QVERIFY(!form.Tl_Ok->isDefault() && !form.Tl_Ok->autoDefault());
        QVERIFY(!form.Tl_Storno->isDefault() && !form.Tl_Storno->autoDefault());
    }

    // Tag 1 opens the detail for the technician and tags 2 and 3 for the two instruments, each
    // with its variant's caption.
    void detailButtonsEditTheirFields_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::newRow("technician") << 1 << "Ed_RevTechnik"
                                    << "Osoba technika";
        QTest::newRow("instrument 1") << 2 << "Ed_MerPristroj1"
                                      << "Údaje použitého měřícího přístroje";
        QTest::newRow("instrument 2") << 3 << "Ed_MerPristroj2"
                                      << "Údaje použitého měřícího přístroje";
    }
    void detailButtonsEditTheirFields()
    {
        QFETCH(int, tag);
        QFETCH(QString, field);
        QFETCH(QString, caption);
        AppFixture app;
        app.writeIni(DefaultsSection);
        Thlavni *w = app.start();
        const TNastavProgramu before = w->NastavProgramu;
        FormScript script(app);
        QString shownInDetail;
        // The settings form is the first user and opens the detail twice through the same button;
        // the second and third users serve those two detail forms in turn.
        script.users << [&](QDialog &f) {
            const QString old = edit(f, field)->text();
            // A cancelled detail leaves the field as it was.
            child<QToolButton>(f, QStringLiteral("SpeedButton%1").arg(tag))->click();
            QCOMPARE(edit(f, field)->text(), old);
            // A cancelled detail leaves Uložit disabled as well.
            QVERIFY(!child<QPushButton>(f, "Tl_Ok")->isEnabled());
            child<QToolButton>(f, QStringLiteral("SpeedButton%1").arg(tag))->click();
            // Only a technician's role is put in capitals.
            QCOMPARE(edit(f, field)->text(), tag == 1 ? QString("Nový, OP, 7") : "Nový, op, 7");
            // An accepted detail changes the field, which enables Uložit; Zrušit then discards
            // that change.
            QVERIFY(child<QPushButton>(f, "Tl_Ok")->isEnabled());
            pressStorno(f);
        };
        // Records the first field the detail received and cancels it.
        script.users << [&](QDialog &d) {
            auto &detail = static_cast<Tdetail &>(d);
            shownInDetail = detail.Edit1->text();
            pressStorno(d);
        };
        // Fills the second detail with a lower-case role and accepts it.
        script.users << [](QDialog &d) {
            auto &detail = static_cast<Tdetail &>(d);
            detail.Edit1->setText("Nový");
            detail.Edit2->setText("op");
            detail.Edit3->setText("7");
            pressOk(d);
        };
        trigger(w, "Akce_NastavProgramu");
        QVERIFY(script.users.isEmpty());
        // Three requests: the settings form and its two detail forms; the first detail's caption
        // follows the tag.
        QCOMPARE(app.dialogs.seen.size(), 3);
        QCOMPARE(app.dialogs.seen[1].name, QString("detail"));
        QCOMPARE(app.dialogs.seen[1].caption, caption);
        const QString stored = tag == 1 ? before.VychoziRevTechnik
            : tag == 2                  ? before.VychoziMerPristroj1
                                        : before.VychoziMerPristroj2;
        // The detail receives the stored text split at commas, so its first field is the part
        // before the first comma; the empty second instrument gives an empty first field.
        QCOMPARE(shownInDetail, stored.section(',', 0, 0));
        QVERIFY(sameDefaults(w->NastavProgramu, before));
    }
};

// Runs the tests inside the program's Application object instead of the one QTEST_MAIN would
// create.
int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TstNastaveni test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_nastaveni.moc"
