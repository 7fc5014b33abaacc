// Runs tessaloom-cli (or any program) as a child process with chosen
// standard streams, in a scratch folder (ScratchDir.h) if asked.
#pragma once

#include <filesystem>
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

// The 5-byte file of the worked examples: 0x00 0x7F 0x80 0xFF 0x10.
inline const std::string FiveBytes("\x00\x7F\x80\xFF\x10", 5);
