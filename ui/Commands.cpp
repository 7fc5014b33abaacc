#include "Commands.h"

#include <exception>
#include <new>

#include <QString>

#include "ErrorBox.h"
#include "Progress.h"

void RunCommand(QWidget* owner, const std::function<void()>& command)
{
    try {
        command();
    } catch (const EAbort&) {
        // The user cancelled: the command has undone its part, nothing to say.
    } catch (const std::bad_alloc&) {
        ErrorBox::Show(owner, QStringLiteral("Out of memory"));
    } catch (const std::exception& error) {
        // Messages carry paths in the file system's encoding.
        ErrorBox::Show(owner, QString::fromLocal8Bit(error.what()));
    }
}
