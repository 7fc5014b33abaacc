/*
 * Turns a caught exception into an exit status and a printable line, going by its dynamic type.
 */
#include "error/Errors.h"

#include <new>

int ExitStatusOf(const std::exception& error) noexcept
{
    if (const auto* ours = dynamic_cast<const ETessaloomError*>(&error))
        return ours->ExitStatus();
    return ExitFailure;
}

std::string ErrorLine(const std::exception& error)
{
    // The text of bad_alloc's what() varies between standard libraries, so fixed words replace it.
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "Out of memory";
    const auto* ours = dynamic_cast<const ETessaloomError*>(&error);
    if (ours == nullptr || ours->Detail().empty())
        return error.what();
    return std::string(error.what()) + ": " + ours->Detail();
}
