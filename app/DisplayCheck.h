// Starting the window where there is no display: one clear line and exit
// status 1, never Qt's abort.
#pragma once

#include <functional>
#include <string>

#include <QtGlobal>

// Reads an environment variable as getenv does: nullptr when it is unset.
using TEnvironment = std::function<const char*(const char*)>;

// The line to print, without the program's name, when the window cannot
// hope to open because no display is named: neither DISPLAY nor
// WAYLAND_DISPLAY is set. Empty when one of them is, and when
// QT_QPA_PLATFORM names Qt's platform, which then is Qt's choice alone.
std::string MissingDisplayMessage(const TEnvironment& env);

// The line to print when Qt could not start its platform after all: the
// display named cannot be reached, or the platform plugin is missing.
std::string PlatformFailureMessage(const TEnvironment& env);

// Guards Qt's start-up (the construction of the application object). While
// it lives, Qt's messages are held back. A fatal one, Qt failing to start
// its platform, prints the held messages and PlatformFailureMessage on
// standard error and ends the process with status 1 instead of Qt's abort.
// When the guard goes, the held messages go out as they would have.
class TPlatformStartGuard {
public:
    explicit TPlatformStartGuard(TEnvironment env);
    ~TPlatformStartGuard();
    TPlatformStartGuard(const TPlatformStartGuard&) = delete;
    TPlatformStartGuard& operator=(const TPlatformStartGuard&) = delete;

private:
    QtMessageHandler Previous;
};
