#include "Commands.h"

#include <exception>
#include <new>

#include <QScopedValueRollback>
#include <QString>

#include "CorePath.h"
#include "ErrorBox.h"
#include "io/Progress.h"

void RunCommand(QWidget* owner, const std::function<void()>& command)
{
    // One command at a time. A command waiting for its work keeps the event
    // loop running; whatever gets past the blocked input then (a click
    // made by an accessibility tool, say) starts nothing.
    static bool running = false;
    if (running)
        return;
    const QScopedValueRollback<bool> guard(running, true);
    try {
        command();
    } catch (const EAbort&) {
        // The user cancelled: the command has undone its part, nothing to say.
    } catch (const std::bad_alloc&) {
        ErrorBox::Show(owner, QStringLiteral("Out of memory"));
    } catch (const std::exception& error) {
        // Messages carry paths as the core takes them.
        ErrorBox::Show(owner, CorePath::ToQt(error.what()));
    }
}
