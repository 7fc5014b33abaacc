#include "DisplayCheck.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>

namespace {

bool IsSet(const TEnvironment& env, const char* name)
{
    const char* value = env(name);
    return value != nullptr && *value != '\0';
}

std::string Shown(const TEnvironment& env, const char* name)
{
    return IsSet(env, name) ? std::string(name) + "=" + env(name) : std::string(name) + " not set";
}

// A message held back while the platform starts, with what its context
// points to (string literals and category names, which outlive it).
struct THeldMessage {
    QtMsgType Type;
    const char* File;
    int Line;
    const char* Function;
    const char* Category;
    QString Text;
};

// The guard's state; a message handler is a plain function. Qt's threads
// may send messages while its start-up runs.
struct TGuardState {
    TEnvironment Env;
    std::vector<THeldMessage> Held;
};
std::mutex GuardMutex;
std::unique_ptr<TGuardState> Guard;

void HoldOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::unique_lock lock(GuardMutex);
    if (!Guard) {
        // The guard went while this message was on its way.
        lock.unlock();
        qt_message_output(type, context, text);
        return;
    }
    if (type != QtFatalMsg) {
        Guard->Held.push_back({type, context.file, context.line, context.function, context.category, text});
        return;
    }
    // Qt says which plugin or display failed in the messages before; its
    // fatal text only adds advice that does not fit a program installed
    // from a package, unless the user chose the platform.
    for (const THeldMessage& held : Guard->Held) {
        const QMessageLogContext heldContext(held.File, held.Line, held.Function, held.Category);
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(held.Type, heldContext, held.Text)));
    }
    if (IsSet(Guard->Env, "QT_QPA_PLATFORM"))
        std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fprintf(stderr, "tessaloom: %s\n", PlatformFailureMessage(Guard->Env).c_str());
    std::fflush(stderr);
    // Qt is half-built here: leave without running any destructor.
    std::_Exit(1);
}

} // namespace

std::string MissingDisplayMessage(const TEnvironment& env)
{
    if (IsSet(env, "QT_QPA_PLATFORM") || IsSet(env, "DISPLAY") || IsSet(env, "WAYLAND_DISPLAY"))
        return {};
    return "no display to open the window on: neither DISPLAY (X11) nor WAYLAND_DISPLAY "
           "(Wayland) is set; without a display, run it under xvfb-run";
}

std::string PlatformFailureMessage(const TEnvironment& env)
{
    if (IsSet(env, "QT_QPA_PLATFORM"))
        return "Qt could not start the platform that QT_QPA_PLATFORM names ('" +
               std::string(env("QT_QPA_PLATFORM")) + "')";
    return "cannot open the window on the display (" + Shown(env, "DISPLAY") + ", " +
           Shown(env, "WAYLAND_DISPLAY") + ")";
}

TPlatformStartGuard::TPlatformStartGuard(TEnvironment env)
{
    {
        const std::lock_guard lock(GuardMutex);
        Guard = std::make_unique<TGuardState>(TGuardState{std::move(env), {}});
    }
    Previous = qInstallMessageHandler(HoldOrFail);
}

TPlatformStartGuard::~TPlatformStartGuard()
{
    qInstallMessageHandler(Previous);
    std::vector<THeldMessage> held;
    {
        const std::lock_guard lock(GuardMutex);
        held = std::move(Guard->Held);
        Guard.reset();
    }
    for (const THeldMessage& message : held)
        qt_message_output(message.Type,
                          QMessageLogContext(message.File, message.Line, message.Function, message.Category),
                          message.Text);
}
