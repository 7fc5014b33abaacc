// The platform layer on Windows: the C runtime's descriptors opened in
// binary mode and not inherited, with 64-bit sizes, and Win32 calls where
// the runtime has no counterpart.
//
// Paths are UTF-8 and go to the system through its wide ("W") calls, so any
// name Windows can hold can be given: a name with a surrogate out of its
// pair travels as WTF-8 (Wtf8.h). Bytes that are neither are taken in the
// ANSI code page instead, which is what a program of the system's own code
// page would have passed. A path too long for the plain form goes in its
// \\?\ form (LongPath.h).
//
// What Windows does not have is left out plainly: no event tells when a
// pipe has room for a write (it is tried again every few milliseconds),
// there are no POSIX owners or modes to copy, no broken-pipe signal, and symbolic links
// are looked at as the files they name (so a save replaces a link with a
// file instead of writing through it).
#include "platform/Platform.h"
#include "platform/InterruptRegistry.h"
#include "platform/LongPath.h"
#include "platform/Wtf8.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h> // CommandLineToArgvW
#undef ReplaceFile // the name of a Win32 call, made a macro by windows.h

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <thread>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace Platform {

namespace {

// --- Errors -----------------------------------------------------------------

// Why the last call failed: a C runtime errno or a Win32 error code.
struct TLastError {
    bool Win32 = false;
    unsigned long Code = 0;
};
thread_local TLastError lastError;

void SetErrno() { lastError = {false, static_cast<unsigned long>(errno)}; }
void SetWin32Error() { lastError = {true, ::GetLastError()}; }

// --- Text ---------------------------------------------------------------------

std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return {};
    std::u16string utf16;
    if (Utf16FromWtf8(text, utf16))
        return std::wstring(utf16.begin(), utf16.end());
    const int length = static_cast<int>(text.size());
    const int count = ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<size_t>(count > 0 ? count : 0), L'\0');
    if (count > 0)
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), count);
    return wide;
}

std::string Narrow(const wchar_t* text, size_t length)
{
    return Wtf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

// `path` as the system's wide calls take it: in its \\?\ form when it is
// too long for the plain one, counted from the current folder when it is
// relative. Messages keep naming the path as it was given.
std::wstring SystemPath(const std::string& path)
{
    std::wstring wide = Wide(path);
    size_t full = wide.size();
    if (!IsAbsoluteWindowsPath(path) && full < ShortPathLimit)
        full += ::GetCurrentDirectoryW(0, nullptr);
    if (full < ShortPathLimit)
        return wide;
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring current(size, L'\0');
    current.resize(::GetCurrentDirectoryW(size, current.data()));
    return Wide(LongPathForm(path, Narrow(current.data(), current.size())));
}

HANDLE HandleOf(int fd)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// A C runtime descriptor that owns `handle` from now on; -1, with the
// handle closed, when the runtime has none to give.
int DescriptorOf(HANDLE handle, int flags)
{
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        SetErrno();
        ::CloseHandle(handle);
    }
    return fd;
}

// --- Files --------------------------------------------------------------------

// The permission bits Windows shows: everyone may read, and write unless
// the file is read-only; folders may be entered.
unsigned ModeOf(DWORD attributes)
{
    unsigned mode = 0444;
    if (!(attributes & FILE_ATTRIBUTE_READONLY))
        mode |= 0222;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        mode |= 0111;
    return mode;
}

bool InfoOfWin32Handle(HANDLE handle, TFileInfo& info)
{
    if (handle == INVALID_HANDLE_VALUE) {
        lastError = {true, ERROR_INVALID_HANDLE};
        return false;
    }
    info = TFileInfo{};
    switch (::GetFileType(handle)) {
    case FILE_TYPE_PIPE: info.Kind = TFileKind::Fifo; return true;
    case FILE_TYPE_CHAR: info.Kind = TFileKind::Device; return true;
    case FILE_TYPE_DISK: break;
    default: info.Kind = TFileKind::Other; return true;
    }
    BY_HANDLE_FILE_INFORMATION data{};
    if (!::GetFileInformationByHandle(handle, &data)) {
        // Some handles tell their size only (wine's for a file that a Unix
        // shell redirected): a regular file of no known identity.
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(handle, &size)) {
            SetWin32Error();
            return false;
        }
        info.Kind = TFileKind::Regular;
        info.Size = size.QuadPart;
        info.Mode = 0666;
        return true;
    }
    info.Kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? TFileKind::Directory : TFileKind::Regular;
    info.Size = static_cast<int64_t>((uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
    info.Device = data.dwVolumeSerialNumber;
    info.Inode = (uint64_t{data.nFileIndexHigh} << 32) | data.nFileIndexLow;
    info.Mode = ModeOf(data.dwFileAttributes);
    info.Links = data.nNumberOfLinks;
    // FILETIME counts 100 ns steps since 1601; 1970 is 11644473600 s later.
    const int64_t ticks = static_cast<int64_t>((uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                               data.ftLastWriteTime.dwLowDateTime);
    const int64_t sinceEpoch = ticks - 116444736000000000LL;
    info.ModifiedSeconds = sinceEpoch >= 0 ? sinceEpoch / 10000000 : -((-sinceEpoch + 9999999) / 10000000);
    info.ModifiedNanoseconds = (sinceEpoch - info.ModifiedSeconds * 10000000) * 100;
    return true;
}

// A handle for looking at `path` (a file or a folder), or
// INVALID_HANDLE_VALUE.
HANDLE OpenToLookAt(const std::string& path)
{
    const HANDLE handle =
        ::CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        SetWin32Error();
    return handle;
}

// --- Interrupts ---------------------------------------------------------------

// Runs on a thread of its own when Ctrl-C, Ctrl-Break or closing the
// console stops the process. The files to remove may still be open for
// writing: they were created shareable for deletion (CreateExclusive), so
// they go once the process has ended. The process then ends at once, with
// the code Windows gives a program that Ctrl-C ends, wherever its other
// threads are (reading a pipe, say); the system's own ending would run the
// program's exit handlers under their feet, and under wine would report
// success.
BOOL WINAPI OnConsoleControl(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        ForEachRegisteredFile([](const char* path) { ::DeleteFileW(SystemPath(path).c_str()); });
        ::TerminateProcess(::GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
        return TRUE;
    default: return FALSE;
    }
}

// --- Memory -------------------------------------------------------------------

// Large pages need the "lock pages in memory" privilege, which processes
// rarely hold: after the first refusal they are not asked for again.
std::atomic<bool> largePagesRefused{false};

void* MapLargePages(size_t length, size_t alignment)
{
    const size_t large = ::GetLargePageMinimum();
    if (large == 0 || largePagesRefused.load() || length % large != 0 || large % alignment != 0)
        return nullptr;
    void* block = ::VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE);
    if (!block)
        largePagesRefused = true;
    return block;
}

} // namespace

// --- The program ----------------------------------------------------------------

std::vector<std::string> Arguments(int /*argc*/, char* /*argv*/[])
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return arguments;
    for (int k = 1; k < count; ++k)
        arguments.push_back(Narrow(wide[k], std::wcslen(wide[k])));
    ::LocalFree(wide);
    return arguments;
}

const char* Environment(const char* name)
{
    return std::getenv(name);
}

namespace {

// A standard handle that the starting process gave us: a file, a pipe or a
// console. A program started without a console gets none.
bool LeadsSomewhere(DWORD which)
{
    const HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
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

// --- Errors -----------------------------------------------------------------

std::string LastErrorText()
{
    if (!lastError.Win32)
        return std::strerror(static_cast<int>(lastError.Code));
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        lastError.Code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 ? Narrow(text, length) : "Error " + std::to_string(lastError.Code);
    ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

TFailure LastFailure()
{
    if (lastError.Win32) {
        switch (lastError.Code) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return TFailure::Exists;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_SHARING_VIOLATION: return TFailure::NotAllowed;
        default: return TFailure::Other;
        }
    }
    switch (lastError.Code) {
    case EEXIST: return TFailure::Exists;
    case EACCES:
    case EPERM:
    case EROFS: return TFailure::NotAllowed;
    default: return TFailure::Other;
    }
}

// --- Descriptors ------------------------------------------------------------

void UseBinaryStandardStreams()
{
    // Text mode would end input at a byte 0x1A, turn CR LF into LF on the way
    // in and add a CR before every LF on the way out. Standard error too, so
    // messages are the same bytes on every system.
    for (int fd : {0, 1, 2})
        ::_setmode(fd, _O_BINARY);
}

int OpenForReading(const std::string& path, bool /*nonBlocking*/)
{
    const int fd = ::_wopen(SystemPath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        // A folder cannot be opened as a file here at all; say so as POSIX
        // systems do rather than "Permission denied".
        const int reason = errno;
        TFileInfo info;
        errno = reason == EACCES && InfoOfPath(path, info) && info.Kind == TFileKind::Directory ? EISDIR : reason;
        SetErrno();
    }
    return fd;
}

int OpenForWriting(const std::string& path, bool nonBlocking)
{
    const int fd = ::_wopen(SystemPath(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                            _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        SetErrno();
        return fd;
    }
    // A named pipe whose reader takes nothing would hold a write for good:
    // its writes return at once instead, with what fitted (see Write).
    const HANDLE handle = HandleOf(fd);
    DWORD noWait = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    if (nonBlocking && ::GetFileType(handle) == FILE_TYPE_PIPE)
        ::SetNamedPipeHandleState(handle, &noWait, nullptr, nullptr);
    return fd;
}

int CreateExclusive(const std::string& path, unsigned mode)
{
    // Shareable for deletion and renaming, so an interrupt can remove the
    // file while it is still being written, and it can be put in place
    // before its last handle is closed.
    SECURITY_ATTRIBUTES notInherited{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    const DWORD attributes = (mode & 0222) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    const HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        &notInherited, CREATE_NEW, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        SetWin32Error();
        return -1;
    }
    const int fd = DescriptorOf(handle, _O_WRONLY | _O_BINARY);
    if (fd < 0)
        ::DeleteFileW(SystemPath(path).c_str());
    return fd;
}

bool Close(int fd)
{
    if (::_close(fd) == 0)
        return true;
    SetErrno();
    return false;
}

void SetBlocking(int /*fd*/)
{
    // Descriptors on Windows always block.
}

namespace {
// The runtime's reads and writes take an unsigned int count.
constexpr size_t MaxTransfer = size_t{1} << 30;
} // namespace

// Touches every page of `buffer` before a read fills it. wine reads into
// memory the program has not touched yet far more slowly than into memory
// it has, and two reading threads gain little or lose (512 MiB in 8 MiB
// reads: 0.53 to 0.67 s with one thread, 0.73 to 1.8 s with two; touched
// first by each reader, 0.35 to 0.39 s and 0.21 to 0.30 s). On Windows it
// only moves the page faults out of the read.
void Touch(void* buffer, size_t count)
{
    constexpr size_t Page = 4096;
    auto* bytes = static_cast<volatile uint8_t*>(buffer);
    for (size_t at = 0; at < count; at += Page)
        bytes[at] = 0;
}

int64_t Read(int fd, void* buffer, size_t count)
{
    count = std::min(count, MaxTransfer);
    Touch(buffer, count);
    const int n = ::_read(fd, buffer, static_cast<unsigned>(count));
    if (n < 0)
        SetErrno();
    return n;
}

int64_t ReadAt(int fd, void* buffer, size_t count, int64_t offset)
{
    // Several threads may read one file at their own offsets this way; the
    // handle's offset is left wherever the last of them ended, so callers
    // set it afterwards where they need it.
    count = std::min(count, MaxTransfer);
    Touch(buffer, count);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    DWORD got = 0;
    if (::ReadFile(HandleOf(fd), buffer, static_cast<DWORD>(count), &got, &at))
        return got;
    if (::GetLastError() == ERROR_HANDLE_EOF)
        return 0;
    SetWin32Error();
    return -1;
}

int SecondReader(int fd)
{
    // A handle of its own for the same file: Windows serialises the
    // synchronous reads on one file object, whatever offsets they name.
    const HANDLE handle = ::ReOpenFile(HandleOf(fd), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (handle == INVALID_HANDLE_VALUE) {
        SetWin32Error();
        return -1;
    }
    return DescriptorOf(handle, _O_RDONLY | _O_BINARY);
}

namespace {

// When a write to a pipe last went through on this thread (GetTickCount64).
thread_local ULONGLONG pipeWrittenAt = 0;

// Writes to a pipe: what fitted, WouldBlock when nothing did (a pipe made
// not to wait, see OpenForWriting), or -1. Windows writes what fits of a
// write too large for the room left; wine writes all or nothing, so a
// smaller part is tried before giving up.
int64_t WriteToPipe(HANDLE pipe, const void* data, size_t count)
{
    for (DWORD part = static_cast<DWORD>(std::min(count, MaxTransfer));; part /= 2) {
        DWORD written = 0;
        if (!::WriteFile(pipe, data, part, &written, nullptr)) {
            const DWORD reason = ::GetLastError();
            if (reason == ERROR_NO_DATA || reason == ERROR_BROKEN_PIPE) {
                errno = EPIPE; // the reader has gone
                SetErrno();
            } else {
                SetWin32Error();
            }
            return -1;
        }
        if (written > 0) {
            pipeWrittenAt = ::GetTickCount64();
            return written;
        }
        if (part <= 1)
            return WouldBlock;
    }
}

} // namespace

int64_t Write(int fd, const void* data, size_t count)
{
    if (count > 0 && ::GetFileType(HandleOf(fd)) == FILE_TYPE_PIPE)
        return WriteToPipe(HandleOf(fd), data, count);
    const int n = ::_write(fd, data, static_cast<unsigned>(std::min(count, MaxTransfer)));
    if (n < 0 || (n == 0 && count > 0)) {
        const DWORD reason = ::GetLastError();
        if (n == 0)
            errno = ENOSPC; // the runtime's way of telling a full disk
        else if (reason == ERROR_NO_DATA || reason == ERROR_BROKEN_PIPE)
            errno = EPIPE; // the runtime says EINVAL: the reader has gone
        SetErrno();
        return -1;
    }
    return n;
}

int64_t Offset(int fd)
{
    // Pipes and consoles have no offset, whatever a seek on them returns.
    if (::GetFileType(HandleOf(fd)) != FILE_TYPE_DISK)
        return -1;
    const int64_t offset = ::_lseeki64(fd, 0, SEEK_CUR);
    if (offset < 0)
        SetErrno();
    return offset;
}

bool SetOffset(int fd, int64_t offset)
{
    if (::_lseeki64(fd, offset, SEEK_SET) == offset)
        return true;
    SetErrno();
    return false;
}

bool WaitReadable(int fd, int milliseconds)
{
    // A pipe can be asked how many bytes wait in it without taking them; no
    // event tells when more arrive, so it is asked again every few
    // milliseconds until the time is up. Other kinds of handle are taken
    // to be ready.
    const HANDLE handle = HandleOf(fd);
    if (::GetFileType(handle) != FILE_TYPE_PIPE)
        return true;
    constexpr DWORD LookEvery = 5;
    const ULONGLONG until = ::GetTickCount64() + static_cast<ULONGLONG>(milliseconds > 0 ? milliseconds : 0);
    for (;;) {
        DWORD waiting = 0;
        // A writer that has gone fails the look: the read then finds the end.
        if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0)
            return true;
        if (::GetTickCount64() >= until)
            return false;
        ::Sleep(LookEvery);
    }
}

bool WaitWritable(int fd, int milliseconds)
{
    // Nothing tells when a pipe's reader has made room: the write is tried
    // again after a short look, and once a whole wait has passed with
    // nothing written the time counts as run out, so the caller hears of
    // it. Other kinds of handle are taken to be ready.
    if (::GetFileType(HandleOf(fd)) != FILE_TYPE_PIPE)
        return true;
    constexpr DWORD LookEvery = 5;
    ::Sleep(LookEvery);
    const ULONGLONG now = ::GetTickCount64();
    if (now - pipeWrittenAt < static_cast<ULONGLONG>(milliseconds > 0 ? milliseconds : 0))
        return true;
    pipeWrittenAt = now;
    return false;
}

void Sleep(int milliseconds)
{
    ::Sleep(static_cast<DWORD>(milliseconds > 0 ? milliseconds : 0));
}

unsigned UsableProcessors()
{
    DWORD_PTR process = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned count = 0;
        for (; process != 0; process &= process - 1)
            ++count;
        return count;
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

bool SyncToDisk(int fd)
{
    if (::FlushFileBuffers(HandleOf(fd)))
        return true;
    SetWin32Error();
    return false;
}

// --- Files and folders --------------------------------------------------------

bool InfoOfHandle(int fd, TFileInfo& info)
{
    return InfoOfWin32Handle(HandleOf(fd), info);
}

bool InfoOfPath(const std::string& path, TFileInfo& info)
{
    const HANDLE handle = OpenToLookAt(path);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool known = InfoOfWin32Handle(handle, info);
    ::CloseHandle(handle);
    return known;
}

bool InfoOfLink(const std::string& path, TFileInfo& info)
{
    return InfoOfPath(path, info);
}

bool ListFolder(const std::string& path, std::vector<std::string>& names)
{
    std::wstring pattern = Wide(path);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        SetWin32Error();
        return false;
    }
    names.clear();
    do {
        const std::string name = Narrow(found.cFileName, std::wcslen(found.cFileName));
        if (name != "." && name != "..")
            names.push_back(name);
    } while (::FindNextFileW(search, &found));
    const DWORD reason = ::GetLastError();
    ::FindClose(search);
    if (reason != ERROR_NO_MORE_FILES) {
        lastError = {true, reason};
        return false;
    }
    return true;
}

bool SameFile(const TFileInfo& a, const TFileInfo& b)
{
    return a.Inode != 0 && a.Device == b.Device && a.Inode == b.Inode;
}

std::string ReadLink(const std::string& /*path*/)
{
    return {};
}

namespace {

// What `fill` (a call that fills a buffer of the given size and returns the
// length it wrote, or the size it needs, or 0 on failure) gives, in a
// buffer as large as it takes; empty on failure.
template <typename Fill>
std::wstring Filled(const Fill& fill)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        if (length > 65536) // no path is that long
            return {};
        buffer.resize(length + 1);
    }
}

// A full path as UTF-8. The system's form starts with \\?\ (or with
// \\?\UNC\ for a share); the plain form reads better, but only a short
// path can take it.
std::string PlainForm(std::wstring full)
{
    if (full.size() < 4 + ShortPathLimit) {
        if (full.rfind(L"\\\\?\\UNC\\", 0) == 0)
            full = L"\\\\" + full.substr(8);
        else if (full.rfind(L"\\\\?\\", 0) == 0)
            full = full.substr(4);
    }
    return Narrow(full.data(), full.size());
}

} // namespace

std::string CanonicalPath(const std::string& path)
{
    const HANDLE handle = OpenToLookAt(path);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    std::wstring full = Filled([handle](wchar_t* buffer, DWORD size) {
        return ::GetFinalPathNameByHandleW(handle, buffer, size, 0);
    });
    ::CloseHandle(handle);
    // Some file systems cannot name a file from its handle (and wine cannot
    // past MAX_PATH): its full path then stands in, with the links on its
    // way unresolved.
    if (full.empty()) {
        const std::wstring system = SystemPath(path);
        full = Filled([&system](wchar_t* buffer, DWORD size) {
            return ::GetFullPathNameW(system.c_str(), size, buffer, nullptr);
        });
    }
    if (full.empty()) {
        SetWin32Error();
        return {};
    }
    return PlainForm(full);
}

std::string AbsolutePath(const std::string& path)
{
    const std::wstring system = SystemPath(path.empty() ? "." : path);
    std::wstring full = Filled([&system](wchar_t* buffer, DWORD size) {
        return ::GetFullPathNameW(system.c_str(), size, buffer, nullptr);
    });
    if (full.empty()) {
        SetWin32Error();
        return {};
    }
    return PlainForm(full);
}

bool IsSuperUser()
{
    return false;
}

unsigned EffectiveUser()
{
    return 0;
}

void CopyOwnerAndMode(int /*fd*/, const TFileInfo& /*like*/)
{
    // No POSIX owners or modes: a new file gets its folder's permissions.
}

bool ReplaceFile(const std::string& from, const std::string& to)
{
    // While another program has the target open without sharing its
    // deletion (a virus scanner, an indexer, another save replacing it at
    // the same moment), the rename is refused for a while: try again for
    // about a second before giving up.
    const std::wstring source = SystemPath(from);
    const std::wstring target = SystemPath(to);
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        SetWin32Error();
        const DWORD reason = ::GetLastError();
        const bool busy = reason == ERROR_ACCESS_DENIED || reason == ERROR_SHARING_VIOLATION ||
                          reason == ERROR_LOCK_VIOLATION;
        if (!busy || attempt == 20)
            return false;
        ::Sleep(static_cast<DWORD>(5 + 5 * attempt));
    }
}

bool RemoveFile(const std::string& path)
{
    if (::DeleteFileW(SystemPath(path).c_str()))
        return true;
    SetWin32Error();
    return false;
}

std::string TemporaryFolder()
{
    // GetTempPathW's answer ends with a separator, and fits in MAX_PATH + 1.
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 2, buffer);
    std::string path = length > 0 && length <= MAX_PATH + 1 ? Narrow(buffer, length) : std::string(".");
    while (path.size() > 3 && IsPathSeparator(path.back()))
        path.pop_back();
    return path;
}

bool IsNullDevice(const std::string& path)
{
    // NUL is a name in every folder, in any case. (Older systems take it
    // with any extension too, newer ones not: "nul.txt" may be a file.)
    size_t start = path.size();
    while (start > 0 && !IsPathSeparator(path[start - 1]) && path[start - 1] != ':')
        --start;
    std::string name = path.substr(start);
    for (char& c : name)
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return name == "NUL";
}

bool IsNullDevice(int /*fd*/)
{
    return false; // a character device's handle does not say which one it is
}

bool OnPseudoFileSystem(const std::string& /*path*/)
{
    return false;
}

bool IsPathSeparator(char c) noexcept
{
    return c == '/' || c == '\\';
}

char PathSeparator() noexcept
{
    return '\\'; // the only one a path in its \\?\ form knows
}

// --- Signals ------------------------------------------------------------------

void IgnoreBrokenPipe()
{
    // A write to a pipe whose reader has gone simply fails on Windows.
}

void BlockBrokenPipeInThisThread() {}

void InstallInterruptCleanup()
{
    static std::atomic<bool> installed{false};
    if (!installed.exchange(true))
        ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

// --- Memory -------------------------------------------------------------------

void* MapAligned(size_t length, size_t alignment)
{
    if (void* block = MapLargePages(length, alignment))
        return block;
    // VirtualAlloc places blocks on 64 KiB boundaries only. Reserve enough to
    // hold an aligned block, give it back and take the aligned part; another
    // thread may take the place in between, so try a few times.
    for (int attempt = 0; attempt < 8; ++attempt) {
        void* probe = ::VirtualAlloc(nullptr, length + alignment, MEM_RESERVE, PAGE_NOACCESS);
        if (!probe)
            return nullptr;
        const auto start = reinterpret_cast<uintptr_t>(probe);
        const uintptr_t aligned = (start + alignment - 1) & ~uintptr_t{alignment - 1};
        ::VirtualFree(probe, 0, MEM_RELEASE);
        if (void* block = ::VirtualAlloc(reinterpret_cast<void*>(aligned), length, MEM_RESERVE | MEM_COMMIT,
                                         PAGE_READWRITE))
            return block;
    }
    return nullptr;
}

void Unmap(void* block, size_t /*length*/)
{
    ::VirtualFree(block, 0, MEM_RELEASE);
}

bool MoveMapping(void* /*from*/, size_t /*fromLength*/, void* /*to*/, size_t /*toLength*/)
{
    return false; // Windows moves no pages between places: the caller copies.
}

} // namespace Platform
