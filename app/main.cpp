// Tessaloom: reads the arguments, starts the application and runs the main
// window until it is closed.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include "AppCommandLine.h"
#include "DisplayCheck.h"
#include "platform/Platform.h"
#include "ui/AppInfo.h"
#include "ui/CorePath.h"
#include "ui/umain.h"

namespace {

constexpr int ExitNoWindow = 1;

} // namespace

int main(int argc, char* argv[])
{
    // --help, --version and the messages are the same bytes on every system.
    Platform::UseBinaryStandardStreams();
    // On Windows the arguments come from the UTF-16 command line as UTF-8,
    // so a FILE with any letters in its name reaches its file.
    TAppCommandLine line;
    try {
        line = ParseAppCommandLine(Platform::Arguments(argc, argv));
    } catch (const EUsageError& e) {
        Platform::AttachParentConsole();
        std::fprintf(stderr, "tessaloom: %s (see 'tessaloom --help')\n", e.what());
        return ExitUsage;
    }
    if (line.Action != TAppAction::Open) {
        Platform::AttachParentConsole();
        const std::string text = line.Action == TAppAction::Help ? AppUsageText() : AppVersionText();
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? EXIT_SUCCESS : EXIT_FAILURE;
    }

    // X11 and Wayland name the display in a variable; Windows and macOS have
    // theirs whatever the environment says.
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    if (const std::string missing = MissingDisplayMessage(Platform::Environment); !missing.empty()) {
        std::fprintf(stderr, "tessaloom: %s\n", missing.c_str());
        return ExitNoWindow;
    }
#endif

    // The arguments are ours alone: Qt sees none, so a FILE named like one
    // of Qt's options is still a file.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    auto guard = std::make_unique<TPlatformStartGuard>(Platform::Environment);
    QApplication app(qtArgc, qtArgv);
    guard.reset();

    QApplication::setApplicationName(AppInfo::Title);
    QApplication::setApplicationDisplayName(AppInfo::Title);
    QApplication::setApplicationVersion(QStringLiteral(TESSALOOM_VERSION));
    QGuiApplication::setDesktopFileName(AppInfo::DesktopName);
    QApplication::setWindowIcon(QIcon::fromTheme(AppInfo::DesktopName));

    TForm1 Form1;
    Form1.show();
    if (!line.File.empty())
        Form1.LoadFileLater(QFileInfo(CorePath::ToQt(line.File)).absoluteFilePath());
    return app.exec();
}
