/*
 * Builds the command lines for the program under test and picks single lines out of a running
 * child's output. RunCli and StartCli both put the emulator's words, if there are any, before the
 * program and its arguments; the first waits for a result, the second hands back a live process.
 * The emulator list and the program path are computed once, at first use, and then shared.
 */
#include "CliProcess.h"

#include <sstream>
#include <stdexcept>

namespace {

// Absolute, as a child started in a folder of its own (on Windows perhaps
// on another drive) must find it.
const std::string& CliPath()
{
    static const std::string cli = std::filesystem::absolute(TESSALOOM_CLI_PATH).string();
    return cli;
}

} // namespace

std::string TRunningProcess::ReadUntil(const std::string& line)
{
    for (;;) {
        // Lines end in LF, or CR LF from a Windows program (under wine too).
        for (const std::string end : {"\n", "\r\n"}) {
            // What is left in read_ starts at a line start, since each match is erased with its
            // line end, so a match at offset 0 needs no newline before it.
            const bool first = read_.starts_with(line + end);
            size_t at = first ? 0 : read_.find("\n" + line + end);
            if (at == std::string::npos)
                continue;
            // Steps past the newline that ended the previous line: with "a\nready\nb" and "ready",
            // find gives 1, so "a\n" is returned and "b" stays for the next call.
            at += first ? 0 : 1;
            std::string before = read_.substr(0, at);
            read_.erase(0, at + line.size() + end.size());
            return before;
        }
        char buffer[4096];
        const size_t n = ReadOutput(buffer, sizeof buffer);
        if (n == 0)
            throw std::runtime_error("the program's output ended before a line '" + line + "'; it wrote:\n" + read_);
        read_.append(buffer, n);
    }
}

const std::vector<std::string>& TargetEmulator()
{
    // Its words come separated by '|', as a CMake list cannot pass through
    // a compile definition.
    static const std::vector<std::string> words = [] {
        std::vector<std::string> list;
        std::istringstream text(TESSALOOM_TARGET_EMULATOR);
        for (std::string word; std::getline(text, word, '|');)
            if (!word.empty())
                list.push_back(word);
        return list;
    }();
    return words;
}

TProcessResult RunTargetProgram(const std::string& program, const std::vector<std::string>& args,
                                const TProcessSetup& setup)
{
    const std::vector<std::string>& emulator = TargetEmulator();
    if (emulator.empty())
        return RunProcess(program, args, setup);
    // The emulator becomes the program to start, so only its remaining words go before the real
    // program.
    std::vector<std::string> all(emulator.begin() + 1, emulator.end());
    all.push_back(program);
    all.insert(all.end(), args.begin(), args.end());
    return RunProcess(emulator.front(), all, setup);
}

std::vector<std::string> CliCommand()
{
    std::vector<std::string> command = TargetEmulator();
    command.push_back(CliPath());
    return command;
}

TProcessResult RunCli(const std::vector<std::string>& args, const TProcessSetup& setup)
{
    return RunTargetProgram(CliPath(), args, setup);
}

std::unique_ptr<TRunningProcess> StartCli(const std::vector<std::string>& args, const std::string& workDir)
{
    std::vector<std::string> command = CliCommand();
    // Copied before the erase removes it; TRunningProcess adds the program as the first argument
    // itself.
    const std::string program = command.front();
    command.erase(command.begin());
    command.insert(command.end(), args.begin(), args.end());
    return std::make_unique<TRunningProcess>(program, command, workDir);
}
