// A Windows program made for a window has no console of its own: what it
// prints would go nowhere, even when it was started from a console. This
// makes --help, --version and the usage errors reach the console it was
// started from. Elsewhere the output always has somewhere to go.
#pragma once

#ifdef _WIN32
// Leads standard output and error that lead nowhere (no file, pipe or
// console was handed over) to the console of the process that started this
// one, when that has one. Does nothing when started from the Start menu or
// a file manager: no console window appears.
void AttachParentConsole();
#else
inline void AttachParentConsole() {}
#endif
