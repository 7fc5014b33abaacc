// The temporary files of a save: a new name beside its target, created
// exclusively, that an interrupt removes from the moment before it exists
// until it is put in place or discarded. Every temporary file the core
// makes is one of these, so none can outlive an interrupted run.
#pragma once

#include <string>
#include <string_view>

class TTemporaryFile {
public:
    TTemporaryFile() = default;
    ~TTemporaryFile() { Discard(); }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    // Creates a new file named `stem` and six random letters, with `mode`
    // less the umask, trying other letters while the name is taken.
    // Returns its descriptor, which the caller closes; -1 when the folder
    // takes none (Platform::LastErrorText() says why).
    int Create(const std::string& stem, unsigned mode);

    // The file's name while it exists; empty before and after.
    const std::string& Path() const noexcept { return path_; }

    // Puts the file in the place of `target`, in the same folder, in one
    // step. Throws EFCreateError naming `shownName` when it cannot; the
    // file is then discarded.
    void Replace(const std::string& target, const std::string& shownName);

    // Removes the file, if it is still there.
    void Discard() noexcept;

private:
    std::string path_;
};

// The folder part of `path` with its final separator ("" for a bare name).
std::string FolderOf(const std::string& path);

// The stem of a temporary file beside `target`: its folder, then "." and
// its file name, then `kind` (".out.c.tessaloom-").
std::string StemBeside(const std::string& target, std::string_view kind);
