// Every writer of the program on a full disk. The write runs in a child process (this binary
// again) with a small file size limit, so writes fail with EFBIG as they do on a full disk,
// without mounting anything. The child leaves SIGXFSZ to the program's own start-up (its
// application object): were the signal not ignored there, the limit would kill the child.

#include "readonlypath.h"

#include "report_designer/designmodel.h"
#include "report_engine/enginesettings.h"
#include "report_engine/pdfoutput.h"
#include "report_engine/report.h"
#include "utilities/application.h"
#include "utilities/exporters.h"
#include "utilities/inifile.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

using dataset::FieldDef;
using dataset::FieldType;
using dataset::MemTable;

namespace {

// Every writer below writes well over this many bytes.
constexpr rlim_t FileSizeLimit = 1024;
// Bytes every target holds before the write; the checks compare the file with these afterwards, so
// a truncated or partly overwritten file is caught.
const QByteArray OldContents = "[Uzivatel]\nNazev=Stará firma\n";
// 3000 one-byte characters in UTF-8, nearly three times FileSizeLimit, so any writer that includes
// it must exceed the limit.
const QString LongText = QString(3000, QLatin1Char('x'));

// A common result for writers that throw and writers that return a flag; its three fields become
// the three lines the child prints.
struct Outcome
{
    bool ok = false;
    QString message;
    QString details;
};

// One text element holds LongText, so the serialised template is over 3000 bytes; the parsed
// result is dereferenced directly, so this fixed XML must parse.
report::XmlNode largeTemplate()
{
    const QByteArray xml = "<report><page width=\"210\" height=\"297\"><band type=\"title\" "
                           "height=\"20\"><text left=\"0\" top=\"0\" width=\"50\" height=\"5\">"
        + LongText.toUtf8() + "</text></band></page></report>";
    return *report::readXml(xml, nullptr);
}

// 50 rows of 100 characters give 5000 bytes of names before any markup or separators, well over
// the limit in each export format.
void fillTable(MemTable &table)
{
    MemTable::Loader loader(table, {FieldDef {"Nazev", FieldType::String, 200, false, QString()}});
    for (int row = 0; row < 50; ++row) {
        loader.addRow();
        loader.setValue(0, LongText.left(100));
    }
    loader.finish();
}

// For writers that report failure by throwing FileError; any other exception type passes through.
Outcome fileOutcome(const std::function<void()> &write)
{
    try {
        write();
        return {true, {}, {}};
    } catch (const FileError &e) {
        return {false, e.message(), e.details()};
    }
}

// For writers that return false and fill a message and details through the two pointers.
Outcome textOutcome(const std::function<bool(QString *, QString *)> &write)
{
    Outcome outcome;
    outcome.ok = write(&outcome.message, &outcome.details);
    return outcome;
}

Outcome exportOutcome(const std::function<void(MemTable &)> &write)
{
    // A new filled table for each call; the lambda captures it by reference, and it lives until
    // fileOutcome returns.
    MemTable table;
    fillTable(table);
    return fileOutcome([&] { write(table); });
}

Outcome runWriter(const QString &writer, const QString &path)
{
    if (writer == "settings") {
        return fileOutcome([&] {
            IniFile ini(path);
            ini.writeString("Uzivatel", "Nazev", LongText);
            ini.save();
        });
    }
    if (writer == "engine settings") {
        // Points the engine at the test's file; the test resets the setting afterwards.
        // writeSettings returns only a flag, so message and details stay empty, which is why these
        // rows have tellsTheUser false.
        report::setSettingsFile(path);
        return {report::writeSettings("Okno", {{"Poznamka", LongText}}), {}, {}};
    }
    if (writer == "template (engine)") {
        report::Report r;
        r.templateXml() = largeTemplate();
        return textOutcome([&](QString *e, QString *d) { return r.save(path, e, d); });
    }
    if (writer == "template (designer)") {
        report::DesignModel model;
        model.setXml(largeTemplate(), QString());
        return textOutcome([&](QString *e, QString *d) { return model.save(path, e, d); });
    }
    if (writer == "export XML")
        return exportOutcome([&](MemTable &t) { ExportXML(t, path); });
    if (writer == "export JSON")
        return exportOutcome([&](MemTable &t) { ExportJSON(t, path); });
    if (writer == "export TSV")
        return exportOutcome([&](MemTable &t) { ExportDelimited(t, path, true, '\t'); });
    if (writer == "export HTML")
        return exportOutcome([&](MemTable &t) { ExportHTML(t, path, "Spotřebiče", true); });
    if (writer == "PDF") {
        report::Document doc;
        // Noise does not compress: the picture alone is far over the limit.
        QImage noise(64, 64, QImage::Format_RGB32);
        // 64 by 64 gives 4096 random pixels; the alpha byte of each generated value is unused in
        // Format_RGB32.
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, QRandomGenerator::global()->generate());
        }
        report::Item picture;
        picture.kind = report::Item::Kind::Picture;
        picture.rect = QRectF(10, 10, 60, 60);
        picture.resource = doc.addPicture(noise);
        picture.style = doc.styleIndex(report::Style());
        doc.addPage(QSizeF(210, 297)).items.push_back(picture);
        doc.setFinished(true);
        return textOutcome(
            [&](QString *e, QString *d) { return report::writePdf(doc, path, "Testy", e, d); });
    }
    // qFatal aborts, which in the child shows as a crash and fails the NormalExit check in the
    // parent.
    qFatal("unknown writer");
}

// The child: limits file sizes, writes, and prints the outcome on three lines.
int writeLimited(int argc, char **argv)
{
    // Reading the current limits first keeps the hard limit; only the soft limit is lowered, which
    // is allowed while it stays at or below the hard one. Exit code 2 marks a failed setrlimit and
    // fails the parent's exit code check.
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = FileSizeLimit;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 2;
    // The limit is set before the application object exists and the write runs only after its
    // start-up, so the write sees both the limit and the start-up's signal setting.
    Application app(argc, argv);
    const Outcome outcome = runWriter(QString::fromUtf8(argv[2]), QFile::decodeName(argv[3]));
    // The parent reads these by position: the status word, the message and the details, each ended
    // by a newline.
    const QByteArray text = (outcome.ok ? QByteArray("ok") : QByteArray("failed")) + '\n'
        + outcome.message.toUtf8() + '\n' + outcome.details.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}

// An unreadable file yields an empty array, which then differs from OldContents.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TstFullDisk : public QObject
{
    Q_OBJECT

private slots:
    // Rows whose folder is read-only prevent creating any sibling file, so the writer must write
    // in place; tellsTheUser is false only for the engine settings rows.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("tellsTheUser"); // the engine's windows carry on silently
        // The file is writable, its folder is not: it is written in place.
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("settings") << "settings"
                                  << "Lumeta.ini" << true << false;
        QTest::newRow("engine settings") << "engine settings"
                                         << "FRKonfig.ini" << false << false;
        QTest::newRow("template (engine)") << "template (engine)"
                                           << "Protokol.fr3" << true << false;
        QTest::newRow("template (designer)") << "template (designer)"
                                             << "Protokol.fr3" << true << false;
        QTest::newRow("export XML") << "export XML"
                                    << "spotrebice.xml" << true << false;
        QTest::newRow("export JSON") << "export JSON"
                                     << "spotrebice.json" << true << false;
        QTest::newRow("export TSV") << "export TSV"
                                    << "spotrebice.txt" << true << false;
        QTest::newRow("export HTML") << "export HTML"
                                     << "spotrebice.html" << true << false;
        QTest::newRow("PDF") << "PDF"
                             << "novy_soubor.pdf" << true << false;
        QTest::newRow("settings in a read-only folder") << "settings"
                                                        << "Lumeta.ini" << true << true;
        QTest::newRow("engine settings in a read-only folder") << "engine settings"
                                                               << "FRKonfig.ini" << false << true;
        QTest::newRow("template in a read-only folder") << "template (designer)"
                                                        << "Protokol.fr3" << true << true;
        QTest::newRow("export in a read-only folder") << "export TSV"
                                                      << "spotrebice.txt" << true << true;
        QTest::newRow("PDF in a read-only folder") << "PDF"
                                                   << "novy_soubor.pdf" << true << true;
    }

    // Each row writes OldContents, optionally locks the folder, runs the writer in a limited
    // child, checks the reported failure, the untouched old file and a folder with no leftovers,
    // then repeats the write without the limit in this process.
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, writer);
        QFETCH(QString, fileName);
        QFETCH(bool, tellsTheUser);
        QFETCH(bool, readOnlyFolder);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir("slozka"));
        const QDir dir(root.filePath("slozka"));
        const QString path = dir.filePath(fileName);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(OldContents), OldContents.size());
        old.close();
        // Declared after root, so it is destroyed first and the folder is writable again before
        // QTemporaryDir removes it.
        const auto locked = readOnlyFolder ? std::make_unique<ReadOnlyPath>(dir.path()) : nullptr;
        if (locked && !locked->ok())
            QSKIP("a folder cannot be made read-only here (root without chattr)");

        QProcess child;
        // Relaunches this binary; main takes the child branch only with exactly these three
        // arguments.
        child.start(QCoreApplication::applicationFilePath(), {"--write-limited", writer, path});
        // Returns false after 60 seconds without the child finishing.
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // Output "failed\nmsg\ndetails\n" splits into four parts, the last empty, hence at least
        // three lines.
        const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split('\n');
        QVERIFY2(lines.size() >= 3, qPrintable(lines.join('\n')));

        QCOMPARE(lines[0], QString("failed"));
        // For a read-only folder the message names the temporary folder from QDir::tempPath();
        // otherwise it names only the target, both with native separators.
        if (tellsTheUser) {
            // In place the new bytes wait in the temporary folder, which is full first.
            QCOMPARE(lines[1],
                     readOnlyFolder
                         ? QString("Soubor \"%1\" nelze zapsat: dočasná složka \"%2\" je plná. "
                                   "Uvolněte místo na jejím disku a zkuste to znovu.")
                               .arg(QDir::toNativeSeparators(path),
                                    QDir::toNativeSeparators(QDir::tempPath()))
                         : QString("Na disku není dost místa pro soubor \"%1\". Uvolněte "
                                   "místo na disku nebo zvolte jiný disk.")
                               .arg(QDir::toNativeSeparators(path)));
            QVERIFY(!lines[2].isEmpty());
        }
        QCOMPARE(readFile(path), OldContents);
        // Hidden entries are included, so a temporary or backup file left beside the target would
        // show up as a second entry.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList(fileName));

        // Without the limit the same write succeeds and is larger than the limit was.
        const Outcome free = runWriter(writer, path);
        // Runs in this process with no limit and, for read-only rows, with the folder still
        // locked, so the in-place write must succeed there as well.
        QVERIFY2(free.ok, qPrintable(free.message));
        // The written file is larger than 1024 bytes, so the child's write was one the limit had
        // to stop.
        QVERIFY(QFileInfo(path).size() > qint64(FileSizeLimit));
        report::setSettingsFile(QString());
    }
};

int main(int argc, char **argv)
{
    // The child branch runs before any QApplication is created here; the child creates the
    // program's Application itself.
    if (argc == 4 && qstrcmp(argv[1], "--write-limited") == 0)
        return writeLimited(argc, argv);
    QApplication app(argc, argv);
    TstFullDisk test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fulldisk.moc"
