#include "save/OutputFile.h"

#include <cstring>

#include "platform/Platform.h"
#include "save/TemporaryFile.h"

namespace {

std::string NameOf(const std::string& path)
{
    return path.substr(FolderOf(path).size());
}

// Where `path` will be written, with its folder in absolute, symlink-free
// form where the folder exists.
std::string ResolvedPlace(const std::string& path)
{
    const std::string target = FinalTarget(path);
    const std::string folder = FolderOf(target);
    const std::string canonical = Platform::CanonicalPath(folder.empty() ? "." : folder);
    return canonical.empty() ? target : canonical + Platform::PathSeparator() + NameOf(target);
}

// Whether two regular files hold the same bytes. False when either cannot
// be read; files of different sizes are not read at all.
bool SameContent(const std::string& a, const std::string& b)
{
    Platform::TFileInfo infoA, infoB;
    if (!Platform::InfoOfPath(a, infoA) || !Platform::InfoOfPath(b, infoB) ||
        infoA.Kind != Platform::TFileKind::Regular || infoB.Kind != Platform::TFileKind::Regular ||
        infoA.Size != infoB.Size)
        return false;
    try {
        TMemoryStream contentA, contentB;
        contentA.LoadFromFile(a);
        contentB.LoadFromFile(b);
        return contentA.Size() == contentB.Size() &&
               (contentA.Size() == 0 ||
                std::memcmp(contentA.Memory(), contentB.Memory(), static_cast<size_t>(contentA.Size())) == 0);
    } catch (const EStreamError&) {
        return false;
    }
}

// One output while it is being saved: the stream its text goes to, and the
// temporary file behind it, if it has one.
class TOutputFile {
public:
    TOutputFile(const TOutputJob& job, const TSaveSettings& settings)
        : path_(job.Path)
        , sync_(settings.SyncToDisk)
        , keepIfUnchanged_(job.KeepIfUnchanged)
    {
        if (settings.AllowStandardOutput && (path_ == "-" || NamesStandardOutput(path_))) {
            stream_ = std::make_unique<TkelFileStream>(TFileStream::AdoptHandle{}, Platform::StdOutput,
                                                       path_ == "-" ? "standard output" : path_);
            return;
        }
        target_ = FinalTarget(path_);
        Platform::TFileInfo old;
        const bool exists = Platform::InfoOfPath(target_, old);
        if (!exists || Replaceable(old)) {
            const int fd = CreateTemporary(exists ? &old : nullptr);
            if (fd >= 0) {
                stream_ = std::make_unique<TkelFileStream>(TFileStream::TakeHandle{}, fd, path_);
                return;
            }
        }
        // Where no temporary file may stand in for it, the target itself is
        // written, as a pipe or a device must be.
        stream_ = std::make_unique<TkelFileStream>(path_, settings.Progress);
    }

    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    ~TOutputFile()
    {
        stream_->Abandon();
        temporary_.Discard();
    }

    TkelFileStream& Stream() { return *stream_; }

    // Everything written reaches the file; with a temporary file, nothing
    // has replaced the target yet.
    void Finish()
    {
        if (sync_ && !temporary_.Path().empty())
            stream_->Sync();
        stream_->Close();
        if (keepIfUnchanged_ && !temporary_.Path().empty() && SameContent(temporary_.Path(), target_))
            temporary_.Discard();
    }

    // The finished temporary file replaces the target.
    void Publish()
    {
        if (!temporary_.Path().empty())
            temporary_.Replace(target_, path_);
    }

private:
    static bool NamesStandardOutput(const std::string& path)
    {
        Platform::TFileInfo out, named;
        return Platform::InfoOfHandle(Platform::StdOutput, out) && Platform::InfoOfPath(path, named) &&
               Platform::SameFile(out, named);
    }

    // Whether a new file may take the place of `old`: a regular file with no
    // other name, which the process owns or may give away as its owner had.
    static bool Replaceable(const Platform::TFileInfo& old)
    {
        return old.Kind == Platform::TFileKind::Regular && old.Links <= 1 &&
               (Platform::IsSuperUser() || old.Owner == Platform::EffectiveUser());
    }

    // Creates the temporary file beside the target; -1 when the folder
    // takes none. One that replaces `old` gets its owner and mode; a new
    // one 0666 less the umask.
    int CreateTemporary(const Platform::TFileInfo* old)
    {
        const int fd = temporary_.Create(StemBeside(target_, ".tessaloom-"), old ? 0600 : 0666);
        if (fd >= 0 && old)
            Platform::CopyOwnerAndMode(fd, *old);
        return fd;
    }

    std::string path_;      // as the user gave it: named in messages
    std::string target_;    // the file replaced: path_ with symlinks followed
    TTemporaryFile temporary_; // the file written, while it is not in place
    bool sync_;
    bool keepIfUnchanged_;
    std::unique_ptr<TkelFileStream> stream_;
};

} // namespace

std::string FinalTarget(std::string path)
{
    // As many hops as the system follows itself; a longer chain is left for
    // the open to refuse.
    for (int hop = 0; hop < 40; ++hop) {
        Platform::TFileInfo info;
        if (!Platform::InfoOfLink(path, info) || info.Kind != Platform::TFileKind::Symlink)
            return path;
        const std::string target = Platform::ReadLink(path);
        if (target.empty())
            return path;
        path = Platform::IsPathSeparator(target.front()) ? target : FolderOf(path) + target;
    }
    return path;
}

void SaveOutputs(const std::vector<TOutputJob>& jobs, const TSaveSettings& settings)
{
    std::vector<std::unique_ptr<TOutputFile>> files;
    for (const TOutputJob& job : jobs)
        files.push_back(std::make_unique<TOutputFile>(job, settings));
    for (size_t i = 0; i < jobs.size(); ++i)
        jobs[i].Write(files[i]->Stream());
    for (const auto& file : files)
        file->Finish();
    for (const auto& file : files)
        file->Publish();
}

bool NameSameFile(const std::string& a, const std::string& b)
{
    Platform::TFileInfo infoA, infoB;
    const bool hasA = Platform::InfoOfPath(a, infoA);
    const bool hasB = Platform::InfoOfPath(b, infoB);
    if (hasA && hasB)
        return Platform::SameFile(infoA, infoB);
    return hasA == hasB && ResolvedPlace(a) == ResolvedPlace(b);
}
