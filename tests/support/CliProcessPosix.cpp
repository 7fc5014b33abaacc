// The process runner and the scratch directory on POSIX systems: fork and
// exec, with the standard streams set up in between.
#include "CliProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::string ReadAll(int fd)
{
    std::string text;
    if (::lseek(fd, 0, SEEK_SET) < 0)
        Fail("lseek");
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail("read");
        if (n == 0)
            return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

// An unnamed temporary file to capture one output stream.
int CaptureFile()
{
    FILE* f = std::tmpfile();
    if (!f)
        Fail("tmpfile");
    const int fd = ::dup(::fileno(f));
    std::fclose(f);
    if (fd < 0)
        Fail("dup");
    return fd;
}

} // namespace

TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const TProcessSetup& setup)
{
    // Our own writes to a child that exits early must not kill the test.
    std::signal(SIGPIPE, SIG_IGN);

    int inPipe[2];
    if (::pipe(inPipe) != 0)
        Fail("pipe");
    const int outFd = setup.StdoutFd >= 0 ? -1 : CaptureFile();
    const int errFd = CaptureFile();

    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        Fail("fork");
    if (pid == 0) {
        // The child gets the default SIGPIPE back: an ignored signal would
        // otherwise be inherited and hide what the program does itself.
        std::signal(SIGPIPE, SIG_DFL);
        ::dup2(inPipe[0], 0);
        ::dup2(setup.StdoutFd >= 0 ? setup.StdoutFd : outFd, 1);
        ::dup2(errFd, 2);
        ::close(inPipe[0]);
        ::close(inPipe[1]);
        if (!setup.WorkDir.empty() && ::chdir(setup.WorkDir.c_str()) != 0)
            ::_exit(126);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }

    ::close(inPipe[0]);
    // The child reads its input whole before it writes anything, and its
    // output goes to files, so writing all of it here cannot deadlock. A
    // child that stops early closes the pipe; that write error is expected.
    const char* data = setup.Input.data();
    size_t left = setup.Input.size();
    while (left > 0) {
        const ssize_t n = ::write(inPipe[1], data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data += n;
        left -= static_cast<size_t>(n);
    }
    ::close(inPipe[1]);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            Fail("waitpid");

    TProcessResult result;
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (outFd >= 0) {
        result.Out = ReadAll(outFd);
        ::close(outFd);
    }
    result.Err = ReadAll(errFd);
    ::close(errFd);
    return result;
}

struct TRunningProcess::TState {
    pid_t Pid = -1;
    int Input = -1;  // the write end of the child's standard input
    int Output = -1; // the read end of its standard output, when kept
    bool Ended = false;
    int Status = 0;
};

TRunningProcess::TRunningProcess(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& workDir, bool keepOutput)
    : state_(new TState)
{
    std::signal(SIGPIPE, SIG_IGN);
    int inPipe[2];
    int outPipe[2] = {-1, -1};
    if (::pipe(inPipe) != 0 || (keepOutput && ::pipe(outPipe) != 0))
        Fail("pipe");
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    state_->Pid = ::fork();
    if (state_->Pid < 0)
        Fail("fork");
    if (state_->Pid == 0) {
        // Signals as a shell leaves them for a program it starts.
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            std::signal(signal, SIG_DFL);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(inPipe[0], 0);
        ::dup2(keepOutput ? outPipe[1] : null, 1);
        ::dup2(null, 2);
        ::close(inPipe[0]);
        ::close(inPipe[1]);
        if (keepOutput) {
            ::close(outPipe[0]);
            ::close(outPipe[1]);
        }
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0)
            ::_exit(126);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(inPipe[0]);
    state_->Input = inPipe[1];
    if (keepOutput) {
        ::close(outPipe[1]);
        state_->Output = outPipe[0];
    }
}

TRunningProcess::~TRunningProcess()
{
    if (!state_->Ended) {
        ::kill(state_->Pid, SIGKILL);
        Wait();
    }
    CloseInput();
    if (state_->Output >= 0)
        ::close(state_->Output);
    delete state_;
}

void TRunningProcess::WriteInput(const std::string& bytes)
{
    if (::write(state_->Input, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        Fail("write");
}

void TRunningProcess::CloseInput()
{
    if (state_->Input >= 0)
        ::close(state_->Input);
    state_->Input = -1;
}

size_t TRunningProcess::ReadOutput(char* buffer, size_t capacity)
{
    for (;;) {
        const ssize_t n = ::read(state_->Output, buffer, capacity);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 ? static_cast<size_t>(n) : 0;
    }
}

void TRunningProcess::Interrupt()
{
    Signal(SIGINT);
}

void TRunningProcess::Signal(int signal)
{
    ::kill(state_->Pid, signal);
}

int TRunningProcess::Wait()
{
    if (state_->Ended)
        return state_->Status;
    int status = 0;
    while (::waitpid(state_->Pid, &status, 0) < 0)
        if (errno != EINTR)
            Fail("waitpid");
    state_->Ended = true;
    state_->Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return state_->Status;
}
