// The one place where a user command's failure is turned into an error box.
#pragma once

#include <functional>

class QWidget;

// Runs one user command (a button press, a dropped file). A failure ends
// the command where it happened; its message is shown in the modal error
// box over `owner`, and the event loop goes on. Qt must not see an
// exception leave a slot or an event handler, so every command goes
// through here. EAbort, a command the user cancelled, shows no box. A
// command asked for while another runs is not started.
void RunCommand(QWidget* owner, const std::function<void()>& command);
