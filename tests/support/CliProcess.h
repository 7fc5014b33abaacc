// Runs tessaloom-cli (or any program) as a child process with chosen
// standard streams, in a scratch folder (ScratchDir.h) if asked.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ScratchDir.h"

struct TProcessResult {
    int ExitCode = -1; // 128 + signal number when killed by a signal
    std::string Out;   // empty when standard output was not captured
    std::string Err;
};

struct TProcessSetup {
    std::string Input;     // written to the child's standard input, a pipe
    int StdoutFd = -1;     // the child's standard output; -1 captures it
    std::string WorkDir;   // the child's working directory; empty keeps ours

    static TProcessSetup WithInput(std::string input)
    {
        TProcessSetup s;
        s.Input = std::move(input);
        return s;
    }
    static TProcessSetup StdoutTo(int fd)
    {
        TProcessSetup s;
        s.StdoutFd = fd;
        return s;
    }
    static TProcessSetup InDir(std::string dir)
    {
        TProcessSetup s;
        s.WorkDir = std::move(dir);
        return s;
    }
};

// Runs `program` (looked up in PATH when it has no slash) with `args`.
TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const TProcessSetup& setup = {});

// Runs the tessaloom-cli under test.
TProcessResult RunCli(const std::vector<std::string>& args, const TProcessSetup& setup = {});

// What runs a program built for the machine under test: nothing natively;
// in a cross build for another Linux machine, qemu-user with the options
// it needs there (the build's CMAKE_CROSSCOMPILING_EMULATOR), put in front
// of the program whether or not the kernel could start it by itself
// (binfmt_misc). Windows programs under wine need none: the test program
// runs under wine itself, and so does everything it starts.
const std::vector<std::string>& TargetEmulator();

// Runs `program`, built for the machine under test, through TargetEmulator.
TProcessResult RunTargetProgram(const std::string& program, const std::vector<std::string>& args,
                                const TProcessSetup& setup = {});

// The command that starts the tessaloom-cli under test: TargetEmulator's
// words, then the program's absolute path.
std::vector<std::string> CliCommand();

// The 5-byte file of the worked examples: 0x00 0x7F 0x80 0xFF 0x10.
inline const std::string FiveBytes("\x00\x7F\x80\xFF\x10", 5);

// A program left running while the test acts on it. Its standard input is
// a pipe that stays open until CloseInput, like a writer that has gone
// quiet; its errors are thrown away, and its output too unless
// `keepOutput`, when ReadUntil reads it.
class TRunningProcess {
public:
    TRunningProcess(const std::string& program, const std::vector<std::string>& args, const std::string& workDir = {},
                    bool keepOutput = false);
    ~TRunningProcess(); // ends the program if it still runs
    TRunningProcess(const TRunningProcess&) = delete;
    TRunningProcess& operator=(const TRunningProcess&) = delete;

    void WriteInput(const std::string& bytes);
    void CloseInput();
    // What the program wrote up to a line that is `line`, which is read too
    // and left out; with keepOutput only. Throws when the output ends first.
    std::string ReadUntil(const std::string& line);
    // What Ctrl-C does at a terminal: SIGINT on POSIX, the Ctrl-C event of
    // the console the program shares with the test on Windows.
    void Interrupt();
#ifndef _WIN32
    void Signal(int signal);
#endif
    // Waits for the program to end: its exit code (128 + the signal's
    // number when a signal ended it).
    int Wait();

private:
    // Up to `capacity` more bytes of the output; 0 once it has ended.
    size_t ReadOutput(char* buffer, size_t capacity);

    struct TState;
    TState* state_;
    std::string read_; // of the output, what ReadUntil has not given yet
};

// tessaloom-cli, left running.
std::unique_ptr<TRunningProcess> StartCli(const std::vector<std::string>& args, const std::string& workDir = {});

// The exit code of a program that Ctrl-C ended, as its parent sees it.
#ifdef _WIN32
inline constexpr int InterruptedExitCode = static_cast<int>(0xC000013A); // STATUS_CONTROL_C_EXIT
#else
inline constexpr int InterruptedExitCode = 128 + 2; // SIGINT
#endif
