// The process runner and the scratch directory on Windows: CreateProcessW
// with the standard streams handed down as inherited handles. Arguments are
// UTF-8 (WTF-8) and are quoted the way the C runtime splits a command line.
#include "CliProcess.h"

#include "platform/Wtf8.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <io.h>
#include <random>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what + " failed with Windows error " + std::to_string(::GetLastError()));
}

// `text` as Windows takes it. WTF-8, as the programs' paths are, so that a
// test can hand them a name with a surrogate out of its pair.
std::wstring Wide(const std::string& text)
{
    std::u16string utf16;
    if (!Platform::Utf16FromWtf8(text, utf16))
        throw std::runtime_error("not UTF-8, so not a Windows argument: " + text);
    return std::wstring(utf16.begin(), utf16.end());
}

// `arg` as the C runtime's command line parser gives it back: in quotes when
// empty or holding blanks or quotes, with backslashes doubled where they
// precede a quote.
std::wstring Quoted(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

// An unnamed temporary file that captures one output stream of the child,
// gone when closed.
HANDLE CaptureFile()
{
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (!::GetTempPathW(MAX_PATH + 1, folder) || !::GetTempFileNameW(folder, L"tlc", 0, name))
        Fail("GetTempFileName");
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE file = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail("CreateFile");
    return file;
}

std::string ReadAll(HANDLE file)
{
    if (::SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        Fail("SetFilePointer");
    std::string text;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    return text;
}

// A copy of the descriptor's handle that the child inherits.
HANDLE InheritableCopy(int fd)
{
    HANDLE copy = nullptr;
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE,
                           DUPLICATE_SAME_ACCESS))
        Fail("DuplicateHandle");
    return copy;
}

} // namespace

TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const TProcessSetup& setup)
{
    std::wstring commandLine = Quoted(Wide(program));
    for (const std::string& arg : args)
        commandLine += L" " + Quoted(Wide(arg));

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE inRead = nullptr;
    HANDLE inWrite = nullptr;
    if (!::CreatePipe(&inRead, &inWrite, &inherited, 0))
        Fail("CreatePipe");
    ::SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    const HANDLE out = setup.StdoutFd >= 0 ? InheritableCopy(setup.StdoutFd) : CaptureFile();
    const HANDLE err = CaptureFile();

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION child{};
    const std::wstring workDir = Wide(setup.WorkDir);
    const bool started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          workDir.empty() ? nullptr : workDir.c_str(), &startup, &child);
    ::CloseHandle(inRead);

    TProcessResult result;
    if (started) {
        // The child reads its input whole before it writes anything, and its
        // output goes to files, so writing all of it here cannot deadlock. A
        // child that stops early breaks the pipe; that failure is expected.
        size_t done = 0;
        while (done < setup.Input.size()) {
            DWORD written = 0;
            const auto count = static_cast<DWORD>(std::min<size_t>(setup.Input.size() - done, 1 << 20));
            if (!::WriteFile(inWrite, setup.Input.data() + done, count, &written, nullptr) || written == 0)
                break;
            done += written;
        }
        ::CloseHandle(inWrite);
        ::WaitForSingleObject(child.hProcess, INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(child.hProcess, &code);
        result.ExitCode = static_cast<int>(code);
        ::CloseHandle(child.hThread);
        ::CloseHandle(child.hProcess);
    } else {
        ::CloseHandle(inWrite);
        result.ExitCode = 127; // as a shell says of a program it cannot start
    }
    if (setup.StdoutFd < 0)
        result.Out = ReadAll(out);
    result.Err = ReadAll(err);
    ::CloseHandle(out);
    ::CloseHandle(err);
    return result;
}

namespace {

// Swallows the Ctrl-C events the test sends its children, which reach every
// process on the console, the test's own included.
BOOL WINAPI IgnoreCtrlC(DWORD event)
{
    return event == CTRL_C_EVENT;
}

// Gives the test a console of its own that the children it starts share, so
// that a Ctrl-C event can be sent to them. Once per process.
void ShareAConsole()
{
    static const bool done = [] {
        ::FreeConsole();
        if (!::AllocConsole())
            Fail("AllocConsole");
        ::SetConsoleCtrlHandler(IgnoreCtrlC, TRUE);
        return true;
    }();
    static_cast<void>(done);
}

} // namespace

struct TRunningProcess::TState {
    PROCESS_INFORMATION Child{};
    HANDLE Input = nullptr;  // the write end of the child's standard input
    HANDLE Output = nullptr; // the read end of its standard output, when kept
    bool Ended = false;
    int Status = 0;
};

TRunningProcess::TRunningProcess(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& workDir, bool keepOutput)
    : state_(new TState)
{
    ShareAConsole();
    std::wstring commandLine = Quoted(Wide(program));
    for (const std::string& arg : args)
        commandLine += L" " + Quoted(Wide(arg));
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE inRead = nullptr;
    if (!::CreatePipe(&inRead, &state_->Input, &inherited, 0))
        Fail("CreatePipe");
    ::SetHandleInformation(state_->Input, HANDLE_FLAG_INHERIT, 0);
    const HANDLE null = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                      OPEN_EXISTING, 0, nullptr);
    HANDLE outWrite = nullptr;
    if (keepOutput) {
        if (!::CreatePipe(&state_->Output, &outWrite, &inherited, 0))
            Fail("CreatePipe");
        ::SetHandleInformation(state_->Output, HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = keepOutput ? outWrite : null;
    startup.hStdError = null;
    const std::wstring dir = Wide(workDir);
    const bool started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          dir.empty() ? nullptr : dir.c_str(), &startup, &state_->Child);
    ::CloseHandle(inRead);
    ::CloseHandle(null);
    if (outWrite)
        ::CloseHandle(outWrite);
    if (!started) {
        ::CloseHandle(state_->Input);
        delete state_;
        Fail("CreateProcess");
    }
}

TRunningProcess::~TRunningProcess()
{
    if (!state_->Ended) {
        ::TerminateProcess(state_->Child.hProcess, 1);
        Wait();
    }
    CloseInput();
    if (state_->Output)
        ::CloseHandle(state_->Output);
    ::CloseHandle(state_->Child.hThread);
    ::CloseHandle(state_->Child.hProcess);
    delete state_;
}

void TRunningProcess::WriteInput(const std::string& bytes)
{
    DWORD written = 0;
    if (!::WriteFile(state_->Input, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        Fail("WriteFile");
}

void TRunningProcess::CloseInput()
{
    if (state_->Input)
        ::CloseHandle(state_->Input);
    state_->Input = nullptr;
}

size_t TRunningProcess::ReadOutput(char* buffer, size_t capacity)
{
    DWORD n = 0;
    if (!::ReadFile(state_->Output, buffer, static_cast<DWORD>(capacity), &n, nullptr))
        return 0;
    return n;
}

void TRunningProcess::Interrupt()
{
    if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
        Fail("GenerateConsoleCtrlEvent");
}

int TRunningProcess::Wait()
{
    if (!state_->Ended) {
        ::WaitForSingleObject(state_->Child.hProcess, INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(state_->Child.hProcess, &code);
        state_->Ended = true;
        state_->Status = static_cast<int>(code);
    }
    return state_->Status;
}
