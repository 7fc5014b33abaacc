// The window program's arguments: the parser, the answers given without a
// display, the refusal to start without one, and a FILE loaded at start-up.
// The real program runs as a child process where its exit matters.
#include <map>

#include <QtGlobal>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "app/AppCommandLine.h"
#include "app/DisplayCheck.h"
#include "UiTestSupport.h"
#include "ui/umain.h"

using UiTest::ErrorBoxRecorder;
using UiTest::LogLines;

namespace {

struct TRun {
    int exitCode = -1; // -1 when the program crashed
    QString out;
    QString err;
};

// The environment with no display and no platform chosen, plus `set`.
QProcessEnvironment Without(const std::map<QString, QString>& set = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    for (const auto& [name, value] : set)
        env.insert(name, value);
    return env;
}

// Why QProcess cannot start a program on this machine, or empty when it
// can; tried once. Under qemu-user 7.2 (Debian 12's) it cannot: Qt starts
// the child with clone(CLONE_PIDFD) once the kernel has answered that it
// knows pidfds, and qemu refuses that clone with EINVAL.
QString CannotStartPrograms()
{
    static const QString reason = [] {
        QProcess process;
        process.start(QStringLiteral(TESSALOOM_APP_PATH), {QStringLiteral("--version")});
        if (process.waitForStarted(60000)) {
            process.waitForFinished(60000);
            return QString();
        }
        return "QProcess cannot start a program here (" + process.errorString() +
               "); under qemu-user 7.2, Qt's clone(CLONE_PIDFD) is refused";
    }();
    return reason;
}

TRun RunTessaloom(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TESSALOOM_APP_PATH), args);
    if (!process.waitForStarted(60000))
        return {-1, {}, "did not start: " + process.errorString()};
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {-1, {}, QStringLiteral("did not finish")};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

QString LastLine(const QString& text)
{
    return text.trimmed().split(QLatin1Char('\n')).last();
}

TEnvironment EnvOf(const std::map<std::string, std::string>& vars)
{
    return [vars](const char* name) -> const char* {
        const auto found = vars.find(name);
        return found == vars.end() ? nullptr : found->second.c_str();
    };
}

} // namespace

class ArgumentsTest : public QObject {
    Q_OBJECT

private slots:
    void parses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error"); // empty when the arguments are good
        const int open = int(TAppAction::Open), help = int(TAppAction::Help);
        const int version = int(TAppAction::Version);
        QTest::newRow("none") << QStringList{} << open << "" << "";
        QTest::newRow("file") << QStringList{"a.bin"} << open << "a.bin" << "";
        QTest::newRow("dash is a file") << QStringList{"-"} << open << "-" << "";
        QTest::newRow("file after --") << QStringList{"--", "--help"} << open << "--help" << "";
        QTest::newRow("-h") << QStringList{"-h"} << help << "" << "";
        QTest::newRow("help ends the reading") << QStringList{"a", "--help", "--bad"} << help << "a" << "";
        QTest::newRow("version") << QStringList{"--version", "a", "b"} << version << "" << "";
        QTest::newRow("unknown long") << QStringList{"--open=x"} << open << ""
                                      << "unknown option '--open'";
        QTest::newRow("unknown short") << QStringList{"-x"} << open << "" << "unknown option '-x'";
        QTest::newRow("Qt's own option") << QStringList{"-platform", "offscreen"} << open << ""
                                         << "unknown option '-platform'";
        QTest::newRow("value to --help") << QStringList{"--help=yes"} << open << ""
                                         << "option '--help' takes no value";
        QTest::newRow("two files") << QStringList{"a", "b"} << open << "" << "unexpected argument 'b'";
        QTest::newRow("empty file") << QStringList{""} << open << "" << "FILE is an empty name";
    }
    void parses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QString, file);
        QFETCH(QString, error);
        std::vector<std::string> argv;
        for (const QString& arg : args)
            argv.push_back(arg.toStdString());
        try {
            const TAppCommandLine line = ParseAppCommandLine(argv);
            QVERIFY2(error.isEmpty(), "no usage error");
            QCOMPARE(int(line.Action), action);
            QCOMPARE(QString::fromStdString(line.File), file);
        } catch (const EUsageError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void displayNeeded_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("missing");
        QTest::newRow("nothing set") << "" << "" << "" << true;
        QTest::newRow("X11") << ":0" << "" << "" << false;
        QTest::newRow("Wayland") << "" << "wayland-0" << "" << false;
        QTest::newRow("platform chosen") << "" << "" << "offscreen" << false;
    }
    void displayNeeded()
    {
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(QString, platform);
        QFETCH(bool, missing);
        // An empty variable counts as unset.
        const TEnvironment env = EnvOf({{"DISPLAY", display.toStdString()},
                                        {"WAYLAND_DISPLAY", wayland.toStdString()},
                                        {"QT_QPA_PLATFORM", platform.toStdString()}});
        QCOMPARE(MissingDisplayMessage(env).empty(), !missing);
    }

    // The answers that need no display, from the real program with none.
    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--help") << QStringList{"--help"} << 0
                                << QString::fromStdString(AppUsageText()) << "";
        QTest::newRow("-h") << QStringList{"-h", "x"} << 0 << QString::fromStdString(AppUsageText()) << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0
                                   << "tessaloom " TESSALOOM_VERSION "\n" << "";
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << 2 << ""
            << "tessaloom: unknown option '--bogus' (see 'tessaloom --help')\n";
        QTest::newRow("two files") << QStringList{"a", "b"} << 2 << ""
                                   << "tessaloom: unexpected argument 'b' (see 'tessaloom --help')\n";
        QTest::newRow("no display")
            << QStringList{"a.bin"} << 1 << ""
            << "tessaloom: " + QString::fromStdString(MissingDisplayMessage(EnvOf({}))) + "\n";
    }
    void answersWithoutDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
#ifdef Q_OS_WIN
        if (QTest::currentDataTag() == QLatin1String("no display"))
            QSKIP("Windows always has a display: the window would open");
#endif
        if (const QString cannot = CannotStartPrograms(); !cannot.isEmpty())
            QSKIP(qPrintable(cannot));
        const TRun run = RunTessaloom(args, Without());
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, exitCode);
    }

    void noDisplayMessageNamesBothVariables()
    {
        const QString message = QString::fromStdString(MissingDisplayMessage(EnvOf({})));
        QVERIFY2(message.contains("DISPLAY (X11)") && message.contains("WAYLAND_DISPLAY"),
                 qPrintable(message));
    }

    // Qt failing to start its platform ends the program with status 1 and
    // a line of ours, not with Qt's abort.
    void platformFailureIsNoAbort_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("display that is not there")
            << "DISPLAY" << ":4242"
            << "tessaloom: cannot open the window on the display (DISPLAY=:4242, WAYLAND_DISPLAY not set)";
        QTest::newRow("platform that does not exist")
            << "QT_QPA_PLATFORM" << "nosuchplatform"
            << "tessaloom: Qt could not start the platform that QT_QPA_PLATFORM names ('nosuchplatform')";
    }
    void platformFailureIsNoAbort()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(QString, lastLine);
#ifdef Q_OS_WIN
        if (variable == QLatin1String("DISPLAY"))
            QSKIP("Windows names no display in a variable");
        // Qt itself shows a message box first when a program without a
        // console cannot start its platform, and the box waits for a click.
        QSKIP("on Windows Qt tells a platform failure in a message box of its own");
#endif
        if (const QString cannot = CannotStartPrograms(); !cannot.isEmpty())
            QSKIP(qPrintable(cannot));
        QVERIFY(!QFile::exists("/tmp/.X11-unix/X4242"));
        const TRun run = RunTessaloom({}, Without({{variable, value}}));
        QCOMPARE(LastLine(run.err), lastLine);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.exitCode, 1);
    }

    // FILE given at start-up, here a named pipe: the program opening it for
    // reading is what lets the test's writer in. A relative name is found
    // from the working folder; after the load the window stays open.
    void loadsFileAtStartUp()
    {
#ifdef Q_OS_WIN
        QSKIP(UiTest::NoFifos);
#else
        if (const QString cannot = CannotStartPrograms(); !cannot.isEmpty())
            QSKIP(qPrintable(cannot));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray fifo = QFile::encodeName(dir.filePath("input pipe"));
        QCOMPARE(mkfifo(fifo.constData(), 0600), 0);

        QProcess process;
        process.setProcessEnvironment(Without({{"QT_QPA_PLATFORM", "offscreen"}}));
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(TESSALOOM_APP_PATH), {"input pipe"});
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));

        // Opening for writing without blocking fails until a reader is there.
        int fd = -1;
        QElapsedTimer waited;
        waited.start();
        while (fd < 0 && waited.elapsed() < 30000 && process.state() == QProcess::Running) {
            fd = open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                QTest::qWait(20);
        }
        QVERIFY2(fd >= 0, qPrintable("the program did not open FILE: " + process.readAllStandardError()));
        QCOMPARE(write(fd, "Hi!", 3), ssize_t(3));
        close(fd);

        QVERIFY2(!process.waitForFinished(1000), "the program ended after the load");
        process.kill();
        process.waitForFinished();
#endif
    }

    // In the window: the load waits for the event loop, then goes as a
    // drop's does; one that fails shows the error box and the window stays.
    void loadFileLater()
    {
        QTemporaryDir dir;
        const QString good = UiTest::WriteFile(dir, "five.bin", QByteArray("\x00\x7F\x80\xFF\x10", 5));
        const QString missing = dir.filePath("missing.bin");
        ErrorBoxRecorder errors;
        TForm1 form;
        form.show();
        const QStringList banner = LogLines(form);

        form.LoadFileLater(missing);
        QCOMPARE(LogLines(form), banner);
        QTRY_COMPARE(errors.boxes.size(), size_t(1));
        QCOMPARE(errors.boxes[0].text, "Cannot open file " + UiTest::Shown(missing) + ".");
        QCOMPARE(LogLines(form), banner);
        QVERIFY(form.isVisible());
        QVERIFY(!form.btSaveArray->isEnabled());

        form.LoadFileLater(good);
        QTRY_COMPARE(LogLines(form), (QStringList{"Loaded: " + UiTest::Shown(good), "Size: 5 bytes"}));
        QVERIFY(form.btSaveArray->isEnabled());
        QCOMPARE(errors.boxes.size(), size_t(1));
    }
};

QTEST_MAIN(ArgumentsTest)
#include "tst_arguments.moc"
