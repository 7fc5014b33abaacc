// The platform layer on Linux and other POSIX systems. TESSALOOM_PLAIN_POSIX
// leaves out what only Linux has (mremap, MADV_HUGEPAGE), so the path other
// POSIX systems take can be built and tested on Linux too.
#include "platform/Platform.h"
#include "platform/InterruptRegistry.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__) && !defined(TESSALOOM_PLAIN_POSIX)
#define TESSALOOM_LINUX_MEMORY 1
#define TESSALOOM_LINUX_PROCESSORS 1
#define TESSALOOM_LINUX_FILE_SYSTEMS 1
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace Platform {

namespace {

// The errno of the last failure met here on this thread. Kept apart from
// errno, which the C library may change before the caller asks. A thread
// that hands work to another takes the reason of a failure there along with
// the failure (as the parallel read does).
thread_local int lastError = 0;

// Records errno as the reason of a failure; returns what the failing
// function then returns.
int Fail()
{
    lastError = errno;
    return -1;
}

bool Failed()
{
    lastError = errno;
    return false;
}

} // namespace

std::string LastErrorText()
{
    return std::strerror(lastError);
}

TFailure LastFailure()
{
    switch (lastError) {
    case ENXIO: return TFailure::NoReader;
    case EEXIST: return TFailure::Exists;
    case EACCES:
    case EPERM:
    case EROFS: return TFailure::NotAllowed;
    default: return TFailure::Other;
    }
}

// --- Descriptors --------------------------------------------------------------

std::vector<std::string> Arguments(int argc, char* argv[])
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void UseBinaryStandardStreams() {}

const char* Environment(const char* name)
{
    return std::getenv(name);
}

void AttachParentConsole() {}

namespace {

int OpenRetrying(const std::string& path, int flags, unsigned mode)
{
    for (;;) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        if (errno != EINTR)
            return Fail();
    }
}

} // namespace

int OpenForReading(const std::string& path, bool nonBlocking)
{
    return OpenRetrying(path, O_RDONLY | (nonBlocking ? O_NONBLOCK : 0), 0);
}

int OpenForWriting(const std::string& path, bool nonBlocking)
{
    return OpenRetrying(path, O_WRONLY | O_CREAT | O_TRUNC | (nonBlocking ? O_NONBLOCK : 0), 0666);
}

int CreateExclusive(const std::string& path, unsigned mode)
{
    return OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
}

bool Close(int fd)
{
    // After EINTR the descriptor is gone on Linux; nothing is known to be
    // lost, so it does not count as a failure.
    if (::close(fd) == 0 || errno == EINTR)
        return true;
    return Failed();
}

void SetBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int64_t Read(int fd, void* buffer, size_t count)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, count);
        if (n >= 0)
            return n;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return WouldBlock;
        if (errno != EINTR)
            return Fail();
    }
}

int64_t ReadAt(int fd, void* buffer, size_t count, int64_t offset)
{
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, count, static_cast<off_t>(offset));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return Fail();
    }
}

int SecondReader(int /*fd*/)
{
    return -1; // pread at two offsets runs at once on one descriptor
}

int64_t Write(int fd, const void* data, size_t count)
{
    for (;;) {
        const ssize_t n = ::write(fd, data, count);
        if (n > 0)
            return n;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return WouldBlock;
        if (n == 0)
            errno = EIO; // a write that takes nothing will not take more
        if (errno != EINTR)
            return Fail();
    }
}

int64_t Offset(int fd)
{
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    return at < 0 ? Fail() : static_cast<int64_t>(at);
}

bool SetOffset(int fd, int64_t offset)
{
    if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0)
        return true;
    return Failed();
}

namespace {

// Waits for `events` on `fd`. An interrupted wait counts as a wait that ran
// out: callers wait in steps anyway.
bool WaitFor(int fd, short events, int milliseconds)
{
    pollfd ready{fd, events, 0};
    const int n = ::poll(&ready, 1, milliseconds);
    return n > 0 || (n < 0 && errno != EINTR);
}

} // namespace

bool WaitReadable(int fd, int milliseconds)
{
    return WaitFor(fd, POLLIN, milliseconds);
}

bool WaitWritable(int fd, int milliseconds)
{
    return WaitFor(fd, POLLOUT, milliseconds);
}

void Sleep(int milliseconds)
{
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

unsigned UsableProcessors()
{
#ifdef TESSALOOM_LINUX_PROCESSORS
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

bool SyncToDisk(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return Failed();
    }
    return true;
}

// --- Files and folders --------------------------------------------------------

namespace {

TFileInfo ToInfo(const struct stat& st)
{
    TFileInfo info;
    if (S_ISREG(st.st_mode))
        info.Kind = TFileKind::Regular;
    else if (S_ISDIR(st.st_mode))
        info.Kind = TFileKind::Directory;
    else if (S_ISFIFO(st.st_mode))
        info.Kind = TFileKind::Fifo;
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        info.Kind = TFileKind::Device;
    else if (S_ISLNK(st.st_mode))
        info.Kind = TFileKind::Symlink;
    info.Size = static_cast<int64_t>(st.st_size);
    info.Device = static_cast<uint64_t>(st.st_dev);
    info.Inode = static_cast<uint64_t>(st.st_ino);
    info.Mode = static_cast<unsigned>(st.st_mode & 07777);
    info.Links = static_cast<unsigned>(st.st_nlink);
    info.Owner = static_cast<unsigned>(st.st_uid);
    info.Group = static_cast<unsigned>(st.st_gid);
#if defined(__APPLE__)
    info.ModifiedSeconds = static_cast<int64_t>(st.st_mtimespec.tv_sec);
    info.ModifiedNanoseconds = static_cast<int64_t>(st.st_mtimespec.tv_nsec);
#else
    info.ModifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    info.ModifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
#endif
    return info;
}

} // namespace

bool InfoOfHandle(int fd, TFileInfo& info)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return Failed();
    info = ToInfo(st);
    return true;
}

bool InfoOfPath(const std::string& path, TFileInfo& info)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Failed();
    info = ToInfo(st);
    return true;
}

bool InfoOfLink(const std::string& path, TFileInfo& info)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return Failed();
    info = ToInfo(st);
    return true;
}

bool ListFolder(const std::string& path, std::vector<std::string>& names)
{
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr)
        return Failed();
    names.clear();
    for (;;) {
        errno = 0;
        const struct dirent* entry = ::readdir(folder);
        if (entry == nullptr)
            break;
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    const int reason = errno;
    ::closedir(folder);
    if (reason != 0) {
        errno = reason;
        return Failed();
    }
    return true;
}

bool SameFile(const TFileInfo& a, const TFileInfo& b)
{
    return a.Inode != 0 && a.Device == b.Device && a.Inode == b.Inode;
}

std::string ReadLink(const std::string& path)
{
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) {
        Fail();
        return {};
    }
    target.resize(static_cast<size_t>(n));
    return target;
}

std::string CanonicalPath(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) {
        Fail();
        return {};
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
}

std::string AbsolutePath(const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    std::string current(256, '\0');
    while (::getcwd(current.data(), current.size()) == nullptr) {
        if (errno != ERANGE) {
            Fail();
            return {};
        }
        current.resize(current.size() * 2);
    }
    current.resize(std::strlen(current.c_str()));
    if (path.empty() || path == ".")
        return current;
    return current + (current.ends_with('/') ? "" : "/") + path;
}

bool IsSuperUser()
{
    return ::geteuid() == 0;
}

unsigned EffectiveUser()
{
    return static_cast<unsigned>(::geteuid());
}

void CopyOwnerAndMode(int fd, const TFileInfo& like)
{
    // A change of owner clears setuid and setgid, so the mode comes after.
    // Where the owner cannot be given, the group may still be.
    if (::fchown(fd, like.Owner, like.Group) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), like.Group);
    (void)::fchmod(fd, static_cast<mode_t>(like.Mode));
}

bool ReplaceFile(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    return Failed();
}

bool RemoveFile(const std::string& path)
{
    if (::unlink(path.c_str()) == 0)
        return true;
    return Failed();
}

std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder && *folder ? folder : "/tmp";
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

namespace {

bool SameAsNullDevice(const struct stat& st)
{
    struct stat null {};
    return (S_ISCHR(st.st_mode)) && ::stat("/dev/null", &null) == 0 && st.st_rdev == null.st_rdev;
}

} // namespace

bool IsNullDevice(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && SameAsNullDevice(st);
}

bool IsNullDevice(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && SameAsNullDevice(st);
}

bool OnPseudoFileSystem(const std::string& path)
{
#ifdef TESSALOOM_LINUX_FILE_SYSTEMS
    // The file systems whose files the kernel makes up as they are read:
    // /proc states 0 bytes, /sys 4096, whatever they hold.
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0)
        return Failed();
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC: return true;
    default: return false;
    }
#else
    (void)path;
    return false;
#endif
}

bool IsPathSeparator(char c) noexcept
{
    return c == '/';
}

char PathSeparator() noexcept
{
    return '/';
}

// --- Signals --------------------------------------------------------------------

void IgnoreBrokenPipe()
{
    std::signal(SIGPIPE, SIG_IGN);
}

void BlockBrokenPipeInThisThread()
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
}

namespace {

extern "C" void RemoveAndReraise(int signal)
{
    ForEachRegisteredFile([](const char* path) { ::unlink(path); });
    // Ends the process as the signal would have, so the caller sees how.
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void InstallInterruptCleanup()
{
    struct sigaction action {};
    action.sa_handler = RemoveAndReraise;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the caller's shell ignores (nohup, a background job)
        // stays ignored.
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

// --- Memory ---------------------------------------------------------------------

void* MapAligned(size_t length, size_t alignment)
{
    // Maps one alignment more than asked and gives back what lies outside
    // the aligned part.
    const size_t span = length + alignment;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + alignment - 1) & ~uintptr_t{alignment - 1};
    const size_t head = aligned - start;
    if (head > 0)
        ::munmap(raw, head);
    ::munmap(reinterpret_cast<void*>(aligned + length), alignment - head);
#ifdef TESSALOOM_LINUX_MEMORY
    // Only a hint: where transparent huge pages are off, the block works the
    // same with small pages.
    ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void Unmap(void* block, size_t length)
{
    ::munmap(block, length);
}

bool MoveMapping(void* from, size_t fromLength, void* to, size_t toLength)
{
#ifdef TESSALOOM_LINUX_MEMORY
    return ::mremap(from, fromLength, toLength, MREMAP_MAYMOVE | MREMAP_FIXED, to) != MAP_FAILED;
#else
    (void)from;
    (void)fromLength;
    (void)to;
    (void)toLength;
    return false;
#endif
}

} // namespace Platform
