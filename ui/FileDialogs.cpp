#include "FileDialogs.h"

#include <utility>

#include <QApplication>
#include <QFileDialog>

namespace {

std::optional<QString>& NextFileName()
{
    static std::optional<QString> next;
    return next;
}

} // namespace

namespace FileDialogs {

bool Execute(QFileDialog& dialog, QString& path)
{
    QStringList chosen;
    if (std::optional<QString> next = std::exchange(NextFileName(), std::nullopt)) {
        if (next->isEmpty())
            return false;
        dialog.selectFile(*next);
        chosen = dialog.selectedFiles();
    } else {
        const int result = dialog.exec();
        // Enter in the name box closes the dialog even while the box's
        // completion list is open, and that list would stay on the window,
        // taking the next click. Nothing of the dialog stays.
        while (QWidget* popup = QApplication::activePopupWidget())
            if (!popup->close())
                break;
        if (result != QDialog::Accepted)
            return false;
        chosen = dialog.selectedFiles();
    }
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return false;
    path = chosen.front();
    return true;
}

void SetNextFileName(std::optional<QString> name)
{
    NextFileName() = std::move(name);
}

} // namespace FileDialogs
