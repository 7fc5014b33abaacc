// Draws the main window as it opens into a PNG file, so the README's
// picture can be made again whenever the window changes:
//   QT_QPA_PLATFORM=offscreen tessaloom_screenshot docs/window.png
// (or: cmake --build <dir> --target screenshot)
#include <cstdio>

#include <QApplication>
#include <QPixmap>

#include "ui/AppInfo.h"
#include "ui/umain.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::Title);
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tessaloom_screenshot OUTPUT.png\n");
        return 2;
    }

    TForm1 Form1;
    Form1.show();
    QApplication::processEvents();
    if (!Form1.grab().save(args[1], "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
