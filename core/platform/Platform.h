// The only place where the core meets the operating system. Everything else
// in the project (core, CLI, window) calls these functions instead of the
// system's own, so one file per system (PlatformPosix.cpp, PlatformWin32.cpp)
// holds all that differs between Linux, other POSIX systems and Windows.
//
// Files are C runtime descriptors (`int`) everywhere: POSIX descriptors, and
// the CRT's descriptors on Windows (whose handle _get_osfhandle gives). Every
// file is opened in binary mode, is not inherited by child processes, and
// has 64-bit sizes and offsets. Interrupted calls are retried inside; a
// function that fails leaves its reason for LastErrorText on the same
// thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

// --- The program ----------------------------------------------------------------

// The arguments after the program's name, as main received them on POSIX.
// On Windows they are read from the UTF-16 command line and given as UTF-8,
// the form every path of this namespace takes there (main's argv holds the
// ANSI code page's form, which cannot spell every name).
std::vector<std::string> Arguments(int argc, char* argv[]);

// The value of the environment variable `name`, as getenv gives it:
// nullptr when it is unset.
const char* Environment(const char* name);

// A Windows program made for a window has no console of its own: what it
// prints would go nowhere, even when it was started from a console. This
// leads standard output and error that lead nowhere (no file, pipe or
// console was handed over) to the console of the process that started this
// one, when that has one, so --help, --version and usage errors reach it.
// Started from the Start menu or a file manager, no console window appears.
// Elsewhere the output always has somewhere to go, and it does nothing.
void AttachParentConsole();

// --- Errors -----------------------------------------------------------------

// The system's words for why the last failed call of this namespace on the
// calling thread failed, e.g. "No space left on device".
std::string LastErrorText();

// What kind of failure the last failed call met, where callers act on it.
enum class TFailure {
    Other,
    NoReader,    // a named pipe opened without blocking has no reader yet
    Exists,      // an exclusive create found the name taken
    NotAllowed,  // permission denied, read-only file system, and the like
};
TFailure LastFailure();

// --- Descriptors ------------------------------------------------------------

inline constexpr int StdInput = 0;
inline constexpr int StdOutput = 1;

// Puts standard input and output in binary mode (a no-op on POSIX).
void UseBinaryStandardStreams();

// Opens an existing file for reading. `nonBlocking` opens a named pipe
// without waiting for a writer, and reads from it may then return
// WouldBlock. Returns -1 on failure.
int OpenForReading(const std::string& path, bool nonBlocking);

// Opens a file for writing from its start: creates it with mode 0666 less
// the umask, or truncates it. `nonBlocking` opens a named pipe without
// waiting for a reader (failing with TFailure::NoReader while there is
// none) and writes to it may then return WouldBlock. Returns -1 on failure.
int OpenForWriting(const std::string& path, bool nonBlocking);

// Creates `path`, which must not exist yet, for writing, with `mode` less
// the umask. Returns -1 on failure (TFailure::Exists when the name is
// taken).
int CreateExclusive(const std::string& path, unsigned mode);

// Closes `fd`. False when the system reports that data may not have reached
// the file; the descriptor is closed either way.
bool Close(int fd);

// Makes reads and writes on `fd` wait again (undoes nonBlocking).
void SetBlocking(int fd);

// Returned by Read and Write when a non-blocking descriptor has nothing to
// give or no room to take.
inline constexpr int64_t WouldBlock = -2;

// Reads up to `count` bytes at the current offset. Returns the number read,
// 0 at the end, -1 on failure, or WouldBlock.
int64_t Read(int fd, void* buffer, size_t count);

// Reads up to `count` bytes at `offset` without moving the current offset.
// Returns the number read, 0 at the end, or -1 on failure.
int64_t ReadAt(int fd, void* buffer, size_t count, int64_t offset);

// A descriptor of its own through which a second thread reads the regular
// file `fd` with ReadAt while `fd` is read too, or -1 where `fd` serves
// both. POSIX systems read one descriptor at several offsets at once; Windows
// takes the reads on one handle in turn, so there the file is opened once
// more (the same file, whatever its name has become), and -1 means it could
// not be. The caller closes it.
int SecondReader(int fd);

// Writes up to `count` bytes. Returns the number written (at least 1), -1
// on failure, or WouldBlock.
int64_t Write(int fd, const void* data, size_t count);

// The current offset of `fd`, or -1 when it has none (a pipe).
int64_t Offset(int fd);
bool SetOffset(int fd, int64_t offset);

// Waits at most `milliseconds` until `fd` can be read without blocking (or
// is at its end, or in error). False when the time ran out. Where the
// system cannot tell, returns true at once.
bool WaitReadable(int fd, int milliseconds);
// The same for writing. A pipe on Windows cannot tell either: there it
// returns true after a few milliseconds, for the write to be tried again,
// and false once `milliseconds` have passed since a write last went through.
bool WaitWritable(int fd, int milliseconds);

void Sleep(int milliseconds);

// The processors the process may run on, at least 1: fewer than the
// machine has when it is bound to some (`taskset -c 0,1` gives 2), so that
// work is not split into more threads than can run at once.
unsigned UsableProcessors();

// Forces what was written to `fd` onto the storage device.
bool SyncToDisk(int fd);

// --- Files and folders --------------------------------------------------------

enum class TFileKind { Regular, Directory, Fifo, Device, Symlink, Other };

struct TFileInfo {
    TFileKind Kind = TFileKind::Other;
    int64_t Size = 0;
    uint64_t Device = 0;
    uint64_t Inode = 0; // with Device, names the file; 0 where unknown
    unsigned Mode = 0;  // permission bits with setuid, setgid and sticky
    unsigned Links = 1;
    unsigned Owner = 0;
    unsigned Group = 0;
    // The last change of the content: seconds since 1970 (UTC), and the
    // nanoseconds within that second where the system keeps them.
    int64_t ModifiedSeconds = 0;
    int64_t ModifiedNanoseconds = 0;
};

// False when there is no such file (or it cannot be looked at).
bool InfoOfHandle(int fd, TFileInfo& info);
bool InfoOfPath(const std::string& path, TFileInfo& info); // follows symlinks
bool InfoOfLink(const std::string& path, TFileInfo& info); // a symlink itself

// The names in the folder `path`, without "." and "..", in the order the
// system lists them. On Windows a name that is no valid UTF-16 comes as
// WTF-8 (its lone surrogates encoded as if they were characters), which no
// UTF-8 reader takes. False when the folder cannot be read.
bool ListFolder(const std::string& path, std::vector<std::string>& names);

// Whether both name one file (device and inode), when both exist.
bool SameFile(const TFileInfo& a, const TFileInfo& b);

// What the symlink `path` points to, as stored in it; empty when `path` is
// not a symlink or the system has none.
std::string ReadLink(const std::string& path);

// The absolute, symlink-free form of an existing `path`; empty on failure.
// On Windows a path too long for the plain form keeps its \\?\ form, in
// which only PathSeparator() separates.
std::string CanonicalPath(const std::string& path);

// `path` made absolute against the current folder, its links left as
// they are (a path that is absolute already comes back as it is on POSIX;
// Windows gives its full form, separators and all); empty on failure.
std::string AbsolutePath(const std::string& path);

// Whether the process may change owners and any file's mode (root).
bool IsSuperUser();
// The user the process acts as, comparable with TFileInfo::Owner.
unsigned EffectiveUser();

// Gives the file open as `fd` the owner, group and permission bits of
// `like`, as far as the process may; owner and group first, so setuid and
// setgid survive. Best effort: parts the process may not set are skipped.
void CopyOwnerAndMode(int fd, const TFileInfo& like);

// Puts `from` in the place of `to` in one step, replacing a file there.
// Both lie in one folder.
bool ReplaceFile(const std::string& from, const std::string& to);

bool RemoveFile(const std::string& path);

// The folder the system keeps temporary files in, without a final
// separator: TMPDIR, else /tmp, on POSIX; GetTempPathW's on Windows.
std::string TemporaryFolder();

// Whether `path`, or the open `fd`, is the device that takes every write
// and keeps nothing (/dev/null, NUL): two outputs there splice nothing. On
// Windows only a path can tell, by its name.
bool IsNullDevice(const std::string& path);
bool IsNullDevice(int fd);

// Whether the file `path` lies on a file system whose files' stated sizes
// are not their lengths (Linux's /proc and /sys, and their kin), which can
// be known only by reading each whole. False where the system has none.
bool OnPseudoFileSystem(const std::string& path);

// Whether `c` separates folders in a path: '/' everywhere, '\\' too on
// Windows.
bool IsPathSeparator(char c) noexcept;

// The separator that joins a folder and a name: '\\' on Windows.
char PathSeparator() noexcept;

// --- Signals ------------------------------------------------------------------

// A reader that goes away shows up as a failed write, not as a signal that
// ends the process. For the whole process, or for the calling thread only.
void IgnoreBrokenPipe();
void BlockBrokenPipeInThisThread();

// While registered, `path` is removed if the process is stopped by an
// interrupt (Ctrl-C, SIGINT, SIGTERM, SIGHUP), once InstallInterruptCleanup
// has been called. The string must stay alive until it is unregistered:
// KeepOnInterrupt returns once no interrupt's clean-up can still be reading
// it. Returns false when the registry is full.
bool RemoveOnInterrupt(const char* path);
void KeepOnInterrupt(const char* path);
void InstallInterruptCleanup();

// --- Memory -------------------------------------------------------------------

// A private block of `length` bytes (a multiple of `alignment`) starting on
// an `alignment` boundary, backed by huge pages where the system has them;
// nullptr when the system has none to give.
void* MapAligned(size_t length, size_t alignment);
void Unmap(void* block, size_t length);

// Moves the mapping `from` (`fromLength` bytes) onto `to` (`toLength`
// bytes, a mapping of MapAligned) by its page tables, keeping its content.
// False where the system cannot: `from` is then as it was, and `to` may be
// partly gone, so the caller unmaps `to` and maps anew.
bool MoveMapping(void* from, size_t fromLength, void* to, size_t toLength);

// --- Hashes -------------------------------------------------------------------

inline constexpr size_t Sha256Bytes = 32;
using TSha256Digest = std::array<uint8_t, Sha256Bytes>;

// SHA-256 (FIPS 180-4), by a library the system keeps up: nettle on POSIX
// systems, the system's own BCrypt on Windows. Fed in pieces of any size;
// Finish gives the hash of all that was fed and starts afresh. Throws
// EStreamError where the system cannot give a hasher (memory exhausted).
class TSha256 {
public:
    TSha256();
    ~TSha256();
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;

    void Update(const void* bytes, size_t count);
    TSha256Digest Finish();

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

} // namespace Platform
