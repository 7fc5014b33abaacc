/* Where the reader of a bundle on the disk meets the system: listing a
   folder, looking at a path, reading a file, and the lock its listings
   are made under. POSIX's opendir, readdir, lstat, stat, open and read,
   and a pthread mutex; on Windows FindFirstFileExW, CreateFileW, ReadFile
   and a slim reader/writer lock, with the paths turned from the UTF-8 that
   tessaloom-cli stores to UTF-16 and back. BundleDisk.h includes it in the
   code that the C file written with the header compiles once
   (BundleDiskUnit.c, which asks the system for POSIX's functions first): no
   other file of the program sees these headers. It looks at files as the
   tool does (core/platform/): on Windows a link is followed, as the
   system opens it. */
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#ifdef TSL_WITH_DISK
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#endif

#include "BundleSpelling.h"

/* A run of bytes that grows: names, paths, lists. */
typedef struct TSLNAME_run_ {
    char *TSLNAME_bytes_;
    size_t TSLNAME_used_;
    size_t TSLNAME_room_;
} TSLNAME_run_;

/* Appends the `n_` bytes at `p_`; 0 when memory runs out. */
static int TSLNAME_run_add_(TSLNAME_run_ *t_, const char *p_, size_t n_)
{
    if (t_->TSLNAME_room_ - t_->TSLNAME_used_ < n_) {
        size_t room_ = t_->TSLNAME_room_ > 0 ? t_->TSLNAME_room_ : 256;
        char *grown_;
        while (room_ - t_->TSLNAME_used_ < n_)
            room_ *= 2;
        if ((grown_ = TSLNAME_CAST_(char *, realloc(t_->TSLNAME_bytes_, room_))) == TSLNAME_NULL_)
            return 0;
        t_->TSLNAME_bytes_ = grown_;
        t_->TSLNAME_room_ = room_;
    }
    if (n_ > 0)
        memcpy(t_->TSLNAME_bytes_ + t_->TSLNAME_used_, p_, n_);
    t_->TSLNAME_used_ += n_;
    return 1;
}

/* A new C string of the three runs of bytes one after another; NULL when
   memory runs out. */
static char *TSLNAME_join_(const char *a_, size_t na_, const char *b_, size_t nb_, const char *c_, size_t nc_)
{
    char *joined_ = TSLNAME_CAST_(char *, malloc(na_ + nb_ + nc_ + 1));
    if (joined_ == TSLNAME_NULL_)
        return TSLNAME_NULL_;
    memcpy(joined_, a_, na_);
    memcpy(joined_ + na_, b_, nb_);
    memcpy(joined_ + na_ + nb_, c_, nc_);
    joined_[na_ + nb_ + nc_] = '\0';
    return joined_;
}

/* What a look at a path sees. */
#define TSLNAME_KIND_OTHER_ 0  /* a pipe, a device, a socket */
#define TSLNAME_KIND_FILE_ 1   /* a regular file */
#define TSLNAME_KIND_FOLDER_ 2
#define TSLNAME_KIND_LINK_ 3   /* a symbolic link, not followed */
typedef struct TSLNAME_seen_ {
    int TSLNAME_kind_;
    uint64_t TSLNAME_bytes_;
    int64_t TSLNAME_seconds_;     /* modified, since 1970 */
    int64_t TSLNAME_nanoseconds_; /* and within that second */
    uint64_t TSLNAME_device_;     /* with the inode, names the file; 0 where unknown */
    uint64_t TSLNAME_inode_;
} TSLNAME_seen_;

/* Whether `c_` ends a folder's name in a path. */
static int TSLNAME_separator_(char c_)
{
#ifdef _WIN32
    return c_ == '/' || c_ == '\\';
#else
    return c_ == '/';
#endif
}

#ifdef _WIN32
typedef HANDLE TSLNAME_handle_;

/* The path `path_` (UTF-8) as Windows takes it, a new string: UTF-16, and
   past MAX_PATH in the \\?\ form, which takes any length but only '\'
   (the tool's paths are absolute and have no "." or ".." part). NULL when
   it is not UTF-8 or memory runs out. */
static wchar_t *TSLNAME_wide_(const char *path_)
{
    static const wchar_t long_[] = L"\\\\?\\UNC";
    const int n_ = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path_, -1, TSLNAME_NULL_, 0);
    /* A path already in a form of the kernel's (\\?\, \\.\, \??\), as
       the tool writes a long one, is taken as it is. */
    const int kernel_ = path_[0] == '\\' && (path_[1] == '\\' || path_[1] == '?') &&
                        (path_[2] == '?' || path_[2] == '.') && path_[3] == '\\';
    size_t at_ = 0, skip_ = 0, i_;
    wchar_t *wide_;
    if (n_ <= 0 || (wide_ = TSLNAME_CAST_(wchar_t *, malloc((7 + TSLNAME_CAST_(size_t, n_)) * sizeof *wide_))) ==
                       TSLNAME_NULL_)
        return TSLNAME_NULL_;
    if (n_ > 248 && !kernel_) {
        /* \\server\share\x becomes \\?\UNC\server\share\x; C:\x \\?\C:\x. */
        const int share_ = TSLNAME_separator_(path_[0]) && TSLNAME_separator_(path_[1]);
        at_ = share_ ? 7 : 4;
        skip_ = share_ ? 1 : 0;
        memcpy(wide_, long_, at_ * sizeof *wide_);
    }
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path_ + skip_, -1, wide_ + at_, n_ - TSLNAME_CAST_(int, skip_));
    for (i_ = at_; (at_ > 0 || kernel_) && wide_[i_] != L'\0'; ++i_)
        if (wide_[i_] == L'/')
            wide_[i_] = L'\\';
    return wide_;
}

/* Looks at `path_`, following links as the system does; 0 when it cannot. */
static int TSLNAME_look_(const char *path_, int follow_, TSLNAME_seen_ *seen_)
{
    wchar_t *wide_ = TSLNAME_wide_(path_);
    HANDLE handle_;
    BY_HANDLE_FILE_INFORMATION data_;
    (void)follow_;
    if (wide_ == TSLNAME_NULL_)
        return 0;
    handle_ = CreateFileW(wide_, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          TSLNAME_NULL_, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, TSLNAME_NULL_);
    free(wide_);
    if (handle_ == INVALID_HANDLE_VALUE)
        return 0;
    memset(seen_, 0, sizeof *seen_);
    if (GetFileType(handle_) != FILE_TYPE_DISK) {
        seen_->TSLNAME_kind_ = TSLNAME_KIND_OTHER_;
    } else if (GetFileInformationByHandle(handle_, &data_)) {
        /* FILETIME counts 100 ns steps since 1601; 1970 is 11644473600 s later. */
        const uint64_t written_ =
            TSLNAME_CAST_(uint64_t, data_.ftLastWriteTime.dwHighDateTime) << 32 | data_.ftLastWriteTime.dwLowDateTime;
        const int64_t epoch_ = TSLNAME_CAST_(int64_t, TSLNAME_U64_(0x019DB1DEu, 0xD53E8000u));
        const int64_t ticks_ = TSLNAME_CAST_(int64_t, written_) - epoch_;
        const int64_t ten_million_ = 10000000;
        seen_->TSLNAME_kind_ =
            (data_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TSLNAME_KIND_FOLDER_ : TSLNAME_KIND_FILE_;
        seen_->TSLNAME_bytes_ = TSLNAME_CAST_(uint64_t, data_.nFileSizeHigh) << 32 | data_.nFileSizeLow;
        seen_->TSLNAME_device_ = data_.dwVolumeSerialNumber;
        seen_->TSLNAME_inode_ = TSLNAME_CAST_(uint64_t, data_.nFileIndexHigh) << 32 | data_.nFileIndexLow;
        seen_->TSLNAME_seconds_ = ticks_ >= 0 ? ticks_ / ten_million_ : -((-ticks_ + ten_million_ - 1) / ten_million_);
        seen_->TSLNAME_nanoseconds_ = (ticks_ - seen_->TSLNAME_seconds_ * ten_million_) * 100;
    } else {
        /* A handle that tells its size only: a regular file of no known identity. */
        LARGE_INTEGER size_;
        if (!GetFileSizeEx(handle_, &size_)) {
            CloseHandle(handle_);
            return 0;
        }
        seen_->TSLNAME_kind_ = TSLNAME_KIND_FILE_;
        seen_->TSLNAME_bytes_ = TSLNAME_CAST_(uint64_t, size_.QuadPart);
    }
    CloseHandle(handle_);
    return 1;
}

/* Puts the names in the folder `folder_` into `names_`, each with a NUL,
   and their number in *count_, without "." and ".."; a name that is no
   UTF-16 the tool could store is left out. 0 when the folder cannot be
   read or memory runs out. */
static int TSLNAME_list_folder_(const char *folder_, TSLNAME_run_ *names_, size_t *count_)
{
    const size_t length_ = strlen(folder_);
    const int ends_ = length_ > 0 && TSLNAME_separator_(folder_[length_ - 1]);
    char *pattern_ = TSLNAME_join_(folder_, length_, ends_ ? "*" : "\\*", ends_ ? 1u : 2u, "", 0);
    wchar_t *wide_ = pattern_ ? TSLNAME_wide_(pattern_) : TSLNAME_NULL_;
    WIN32_FIND_DATAW found_;
    HANDLE search_;
    int whole_ = 1;
    free(pattern_);
    *count_ = 0;
    if (wide_ == TSLNAME_NULL_)
        return 0;
    search_ = FindFirstFileExW(wide_, FindExInfoBasic, &found_, FindExSearchNameMatch, TSLNAME_NULL_, 0);
    free(wide_);
    if (search_ == INVALID_HANDLE_VALUE)
        return 0;
    do {
        char name_[4 * MAX_PATH];
        const int n_ = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, found_.cFileName, -1, name_,
                                           TSLNAME_CAST_(int, sizeof name_), TSLNAME_NULL_, TSLNAME_NULL_);
        if (n_ <= 0 || strcmp(name_, ".") == 0 || strcmp(name_, "..") == 0)
            continue;
        if (!TSLNAME_run_add_(names_, name_, TSLNAME_CAST_(size_t, n_))) {
            whole_ = 0;
            break;
        }
        ++*count_;
    } while (FindNextFileW(search_, &found_));
    if (whole_ && GetLastError() != ERROR_NO_MORE_FILES)
        whole_ = 0;
    FindClose(search_);
    return whole_;
}

/* Opens the regular file `path_` for reading, sharing it with writers;
   0 when it cannot, or it is not a regular file. */
static int TSLNAME_open_(const char *path_, TSLNAME_handle_ *handle_)
{
    wchar_t *wide_ = TSLNAME_wide_(path_);
    if (wide_ == TSLNAME_NULL_)
        return 0;
    *handle_ = CreateFileW(wide_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           TSLNAME_NULL_, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, TSLNAME_NULL_);
    free(wide_);
    if (*handle_ == INVALID_HANDLE_VALUE)
        return 0;
    if (GetFileType(*handle_) != FILE_TYPE_DISK) {
        CloseHandle(*handle_);
        return 0;
    }
    return 1;
}

/* Reads at most `n_` bytes into `buffer_`, their number into *got_ (0 at
   the end); 0 on an error. */
static int TSLNAME_read_(TSLNAME_handle_ handle_, void *buffer_, size_t n_, size_t *got_)
{
    DWORD got32_ = 0;
    const DWORD most_ = n_ < 0x40000000u ? TSLNAME_CAST_(DWORD, n_) : 0x40000000u;
    if (!ReadFile(handle_, buffer_, most_, &got32_, TSLNAME_NULL_))
        return 0;
    *got_ = got32_;
    return 1;
}

static void TSLNAME_shut_(TSLNAME_handle_ handle_)
{
    CloseHandle(handle_);
}

static SRWLOCK TSLNAME_lock_word_ = SRWLOCK_INIT;

static void TSLNAME_lock_(void)
{
    AcquireSRWLockExclusive(&TSLNAME_lock_word_);
}

static void TSLNAME_unlock_(void)
{
    ReleaseSRWLockExclusive(&TSLNAME_lock_word_);
}
#else
typedef int TSLNAME_handle_;

/* Looks at `path_`, or at the link it is unless `follow_`; 0 when it
   cannot. */
static int TSLNAME_look_(const char *path_, int follow_, TSLNAME_seen_ *seen_)
{
    struct stat status_;
    if ((follow_ ? stat(path_, &status_) : lstat(path_, &status_)) != 0)
        return 0;
    seen_->TSLNAME_kind_ = S_ISREG(status_.st_mode)   ? TSLNAME_KIND_FILE_
                           : S_ISDIR(status_.st_mode) ? TSLNAME_KIND_FOLDER_
                           : S_ISLNK(status_.st_mode) ? TSLNAME_KIND_LINK_
                                                      : TSLNAME_KIND_OTHER_;
    seen_->TSLNAME_bytes_ = TSLNAME_CAST_(uint64_t, status_.st_size);
    seen_->TSLNAME_seconds_ = status_.st_mtime;
#ifdef __APPLE__
    seen_->TSLNAME_nanoseconds_ = status_.st_mtimespec.tv_nsec;
#else
    seen_->TSLNAME_nanoseconds_ = status_.st_mtim.tv_nsec;
#endif
    seen_->TSLNAME_device_ = TSLNAME_CAST_(uint64_t, status_.st_dev);
    seen_->TSLNAME_inode_ = TSLNAME_CAST_(uint64_t, status_.st_ino);
    return 1;
}

/* Puts the names in the folder `folder_` into `names_`, each with a NUL,
   and their number in *count_, without "." and "..". 0 when the folder
   cannot be read or memory runs out. */
static int TSLNAME_list_folder_(const char *folder_, TSLNAME_run_ *names_, size_t *count_)
{
    DIR *folder_stream_ = opendir(folder_);
    struct dirent *entry_;
    int whole_ = 1;
    *count_ = 0;
    if (folder_stream_ == TSLNAME_NULL_)
        return 0;
    for (;;) {
        errno = 0;
        if ((entry_ = readdir(folder_stream_)) == TSLNAME_NULL_) {
            whole_ = errno == 0;
            break;
        }
        if (strcmp(entry_->d_name, ".") == 0 || strcmp(entry_->d_name, "..") == 0)
            continue;
        if (!TSLNAME_run_add_(names_, entry_->d_name, strlen(entry_->d_name) + 1)) {
            whole_ = 0;
            break;
        }
        ++*count_;
    }
    closedir(folder_stream_);
    return whole_;
}

/* Opens the regular file `path_` for reading, without waiting: a pipe or
   a device put in its place is found out at once, not waited on. 0 when
   it cannot, or it is not a regular file. */
static int TSLNAME_open_(const char *path_, TSLNAME_handle_ *handle_)
{
    struct stat status_;
    do {
        *handle_ = open(path_, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (*handle_ < 0 && errno == EINTR);
    if (*handle_ < 0)
        return 0;
    if (fstat(*handle_, &status_) != 0 || !S_ISREG(status_.st_mode)) {
        close(*handle_);
        return 0;
    }
    return 1;
}

/* Reads at most `n_` bytes into `buffer_`, their number into *got_ (0 at
   the end); 0 on an error. */
static int TSLNAME_read_(TSLNAME_handle_ handle_, void *buffer_, size_t n_, size_t *got_)
{
    ssize_t got_now_;
    if (n_ > 0x40000000u)
        n_ = 0x40000000u;
    do {
        got_now_ = read(handle_, buffer_, n_);
    } while (got_now_ < 0 && errno == EINTR);
    if (got_now_ < 0)
        return 0;
    *got_ = TSLNAME_CAST_(size_t, got_now_);
    return 1;
}

static void TSLNAME_shut_(TSLNAME_handle_ handle_)
{
    close(handle_);
}

static pthread_mutex_t TSLNAME_lock_word_ = PTHREAD_MUTEX_INITIALIZER;

static void TSLNAME_lock_(void)
{
    pthread_mutex_lock(&TSLNAME_lock_word_);
}

static void TSLNAME_unlock_(void)
{
    pthread_mutex_unlock(&TSLNAME_lock_word_);
}
#endif

/* Reads the file open as `handle_` into the `n_` bytes at `buffer_`, and
   then its end: 1 when it holds exactly those bytes. */
static int TSLNAME_read_all_(TSLNAME_handle_ handle_, unsigned char *buffer_, size_t n_)
{
    size_t done_ = 0, got_ = 0;
    unsigned char more_;
    while (done_ < n_) {
        if (!TSLNAME_read_(handle_, buffer_ + done_, n_ - done_, &got_) || got_ == 0)
            return 0;
        done_ += got_;
    }
    return TSLNAME_read_(handle_, &more_, 1, &got_) && got_ == 0;
}
