// Runs tessaloom-cli (or any program) as a child process with chosen
// standard streams, and a scratch directory to run it in.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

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

// A fresh directory, removed with its content when the object goes.
class TScratchDir {
public:
    TScratchDir();
    ~TScratchDir();
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

    std::string Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;

private:
    std::string path_;
};

// The 5-byte file of the worked examples: 0x00 0x7F 0x80 0xFF 0x10.
inline const std::string FiveBytes("\x00\x7F\x80\xFF\x10", 5);
