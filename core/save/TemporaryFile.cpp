/*
 * Keeps at most one temporary file per object, with path_ as the only record of it: empty means
 * there is nothing to remove. Create fills it, and Replace or Discard empties it again. The
 * interrupt registry is kept in step, so a name is registered before its file is created and
 * dropped once the file is gone or renamed.
 */
#include "save/TemporaryFile.h"

#include <random>

#include "io/StreamErrors.h"
#include "platform/Platform.h"

namespace {

std::string RandomSuffix()
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    // The bounds are inclusive: 62 letters and the final NUL make 63, so the last index is 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof Letters - 2);
    std::string suffix(6, ' ');
    for (char& c : suffix)
        c = Letters[pick(random)];
    return suffix;
}

} // namespace

int TTemporaryFile::Create(const std::string& stem, unsigned mode)
{
    Discard();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Registered before it exists, so an interrupt at any moment after
        // the create finds it.
        path_ = stem + RandomSuffix();
        Platform::RemoveOnInterrupt(path_.c_str());
        const int fd = Platform::CreateExclusive(path_, mode);
        if (fd >= 0)
            return fd;
        const Platform::TFailure failure = Platform::LastFailure();
        // The create failed, so a file of this name is not ours and must not be removed on an
        // interrupt.
        Platform::KeepOnInterrupt(path_.c_str());
        path_.clear();
        if (failure != Platform::TFailure::Exists)
            return -1;
    }
    return -1;
}

void TTemporaryFile::Replace(const std::string& target, const std::string& shownName)
{
    if (!Platform::ReplaceFile(path_, target)) {
        // Read before Discard, whose own system calls could replace the error.
        const std::string reason = Platform::LastErrorText();
        Discard();
        throw EFCreateError(shownName, reason);
    }
    // The name is free after the rename; clearing it leaves the destructor nothing to remove.
    Platform::KeepOnInterrupt(path_.c_str());
    path_.clear();
}

void TTemporaryFile::Discard() noexcept
{
    if (path_.empty())
        return;
    // Removed before it leaves the registry, so an interrupt in between
    // still finds it.
    Platform::RemoveFile(path_);
    Platform::KeepOnInterrupt(path_.c_str());
    path_.clear();
}

std::string FolderOf(const std::string& path)
{
    size_t end = path.size();
    while (end > 0 && !Platform::IsPathSeparator(path[end - 1]))
        --end;
    return path.substr(0, end);
}

std::string StemBeside(const std::string& target, std::string_view kind)
{
    const std::string folder = FolderOf(target);
    return folder + "." + target.substr(folder.size()) + std::string(kind);
}
