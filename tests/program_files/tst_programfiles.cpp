// The build's step that puts the shipped templates and translations into the program folder,
// run as the build runs it (cmake -P) over folders of the test's own.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Manifest = QStringLiteral(".lumeta-shipped.sha256");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One build's step; what it said, or a failure.
struct Run
{
    bool ok = false;
    QString said;
};

Run install(const QString &source, const QString &program, const QStringList &folders = {})
{
    QStringList arguments {QStringLiteral("-DSOURCE_DIR=") + source,
                           QStringLiteral("-DPROGRAM_DIR=") + program};
    if (!folders.isEmpty())
        arguments << QStringLiteral("-DFOLDERS=") + folders.join(QLatin1Char(';'));
    arguments << QStringLiteral("-P") << QStringLiteral(LUMETA_PROGRAM_FILES_SCRIPT);
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(LUMETA_CMAKE_COMMAND), arguments);
    Run run;
    run.ok = cmake.waitForFinished() && cmake.exitStatus() == QProcess::NormalExit
        && cmake.exitCode() == 0;
    run.said = QString::fromUtf8(cmake.readAll()).trimmed();
    return run;
}

// Every file under `dir`, hidden ones too, by path relative to it.
QMap<QString, QByteArray> contents(const QString &dir)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        result.insert(QDir(dir).relativeFilePath(path), readFile(path));
    }
    return result;
}

} // namespace

class TestProgramFiles : public QObject
{
    Q_OBJECT

private slots:
    // Every folder of resources/ lands in a new program folder whole, without a word.
    void freshFolderGetsEveryShippedFile()
    {
        QTemporaryDir program;
        const QString resources = QStringLiteral(LUMETA_SOURCE_DIR "/resources");
        const Run run = install(resources, program.path());
        QVERIFY2(run.ok, qPrintable(run.said));
        QCOMPARE(run.said, QString());

        QMap<QString, QByteArray> shipped;
        const QStringList folders = QDir(resources).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(folders.contains(QStringLiteral("Ses_Czech")));
        for (const QString &folder : folders) {
            const QMap<QString, QByteArray> files = contents(resources + u'/' + folder);
            QVERIFY2(!files.isEmpty(), qPrintable(folder));
            for (auto it = files.cbegin(); it != files.cend(); ++it)
                shipped.insert(folder + u'/' + it.key(), it.value());
        }
        QMap<QString, QByteArray> installed = contents(program.path());
        QVERIFY(installed.remove(Manifest) == 1);
        QCOMPARE(installed.keys(), shipped.keys());
        QVERIFY(installed == shipped);
    }

    // One shipped template through an earlier build, what the user did to it since, and this
    // build. A null `earlier` means no earlier build recorded it (a folder the build filled
    // before it kept the record); a null `inFolder` means the file is not there.
    void userChangesSurviveTheBuild_data()
    {
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<QByteArray>("inFolder");
        QTest::addColumn<QByteArray>("shipped");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QByteArray>("beside"); // the ".novy" file; null: none

        const QByteArray a = "<report name=\"A\"/>\n";
        const QByteArray b = "<report name=\"B\"/>\n";
        const QByteArray user = "<report name=\"Upravená předloha\"/>\n";
        const QByteArray none;
        QTest::newRow("fresh folder") << none << none << a << a << none;
        QTest::newRow("unchanged copy updated") << a << a << b << b << none;
        QTest::newRow("unchanged copy, nothing new") << a << a << a << a << none;
        QTest::newRow("user's change kept") << a << user << a << user << none;
        QTest::newRow("user's change kept, new version beside") << a << user << b << user << b;
        QTest::newRow("user's change same as the new version") << a << b << b << b << none;
        QTest::newRow("deleted by the user, put back") << a << none << a << a << none;
        QTest::newRow("deleted by the user, new version put back") << a << none << b << b << none;
        QTest::newRow("unrecorded copy as shipped") << none << a << a << a << none;
        QTest::newRow("unrecorded copy changed, kept, new version beside")
            << none << user << a << user << a;
    }

    void userChangesSurviveTheBuild()
    {
        QFETCH(QByteArray, earlier);
        QFETCH(QByteArray, inFolder);
        QFETCH(QByteArray, shipped);
        QFETCH(QByteArray, expected);
        QFETCH(QByteArray, beside);
        QTemporaryDir source;
        QTemporaryDir program;
        const QString name = QStringLiteral("Ses_Czech/Sablona.fr3");
        const QString target = program.filePath(name);
        // A shipped file the user leaves alone goes along in the same build.
        const QString other = QStringLiteral("Ses_Czech/Jina.fr3");
        // And a file of the user's own is no business of the build.
        const QString own = program.filePath(QStringLiteral("Ses_Czech/Moje.fr3"));

        if (!earlier.isNull()) {
            QVERIFY(writeFile(source.filePath(name), earlier));
            QVERIFY(writeFile(source.filePath(other), "stará"));
            const Run run = install(source.path(), program.path(), {QStringLiteral("Ses_Czech")});
            QVERIFY2(run.ok, qPrintable(run.said));
            QCOMPARE(readFile(target), earlier);
        }
        QFile::remove(target);
        if (!inFolder.isNull())
            QVERIFY(writeFile(target, inFolder));
        QVERIFY(writeFile(own, "moje"));

        QVERIFY(writeFile(source.filePath(name), shipped));
        QVERIFY(writeFile(source.filePath(other), "nová"));
        const Run run = install(source.path(), program.path(), {QStringLiteral("Ses_Czech")});
        QVERIFY2(run.ok, qPrintable(run.said));
        QCOMPARE(readFile(target), expected);
        QCOMPARE(QFile::exists(target + QStringLiteral(".novy")), !beside.isNull());
        if (!beside.isNull()) {
            QCOMPARE(readFile(target + QStringLiteral(".novy")), beside);
            // The build says which file was kept and where the new one is.
            QVERIFY2(run.said.contains(target + QStringLiteral(" was changed")),
                     qPrintable(run.said));
            QVERIFY2(run.said.contains(target + QStringLiteral(".novy")), qPrintable(run.said));
        } else {
            QCOMPARE(run.said, QString());
        }
        QCOMPARE(readFile(program.filePath(other)), QByteArray("nová"));
        QCOMPARE(readFile(own), QByteArray("moje"));

        // The next build with nothing new changes nothing and says nothing more.
        const QMap<QString, QByteArray> before = contents(program.path());
        const Run again = install(source.path(), program.path(), {QStringLiteral("Ses_Czech")});
        QVERIFY2(again.ok, qPrintable(again.said));
        QCOMPARE(again.said, QString());
        QVERIFY(contents(program.path()) == before);
    }
};

QTEST_GUILESS_MAIN(TestProgramFiles)
#include "tst_programfiles.moc"
