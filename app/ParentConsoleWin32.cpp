// The only Windows calls of the window program; see ParentConsole.h.
#include "ParentConsole.h"

#include <cstdio>

#include <windows.h>

namespace {

// A standard handle that the starting process gave us: a file, a pipe or a
// console. A program started without a console gets none.
bool LeadsSomewhere(DWORD which)
{
    const HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void AttachParentConsole()
{
    const bool output = LeadsSomewhere(STD_OUTPUT_HANDLE);
    const bool error = LeadsSomewhere(STD_ERROR_HANDLE);
    if ((output && error) || !::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // The C runtime's streams were set up before there was a console. In
    // binary mode, as main made them: text mode would add a CR before
    // every LF.
    if (!output && std::freopen("CONOUT$", "wb", stdout) == nullptr)
        return;
    if (!error)
        std::freopen("CONOUT$", "wb", stderr);
}
