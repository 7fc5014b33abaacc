// Tessaloom: starts the application and runs the main window until it is
// closed.
#include <QApplication>
#include <QIcon>

#include "AppInfo.h"
#include "umain.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::Title);
    QApplication::setApplicationDisplayName(AppInfo::Title);
    QApplication::setApplicationVersion(QStringLiteral(TESSALOOM_VERSION));
    QGuiApplication::setDesktopFileName(AppInfo::DesktopName);
    QApplication::setWindowIcon(QIcon::fromTheme(AppInfo::DesktopName));

    TForm1 Form1;
    Form1.show();
    return app.exec();
}
