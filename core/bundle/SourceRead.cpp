/*
 * Reads listed files and refuses one that no longer matches its listing. TListedFile checks the
 * identity of the opened file before any byte is read, and ReadBundleFile checks again after the
 * last. HoldUnsizedFiles has to run before the other two for files whose stated size is
 * unreliable: it fills Held, and they then copy from memory without opening anything.
 */
#include "bundle/SourceRead.h"

#include <algorithm>
#include <map>

#include "io/FileReader.h"
#include "io/MemoryStream.h"
#include "io/StreamErrors.h"

namespace {

constexpr const char* ChangedWhileRead = "the file changed while it was read";

// Whether the open file is the one listed, by its identity where both the
// listing and the open file tell it (some Windows handles do not).
bool SameAsListed(const TBundleFile& file, const Platform::TFileInfo& info)
{
    // An inode of 0 on either side means the identity is unknown, and then only the kind of file
    // is checked.
    return info.Kind == Platform::TFileKind::Regular &&
           (file.Inode == 0 || info.Inode == 0 || (info.Device == file.Device && info.Inode == file.Inode));
}

bool AsListed(const TBundleFile& file, const Platform::TFileInfo& info)
{
    return SameAsListed(file, info) && info.Size == file.Size && info.ModifiedSeconds == file.ModifiedSeconds &&
           info.ModifiedNanoseconds == file.ModifiedNanoseconds;
}

// Opens `file` without waiting for a writer or a device, makes sure it is
// the regular file listed, and only then lets the reads wait as a file's do.
class TListedFile : public TFileReader {
public:
    // `check` is AsListed where size and time must agree too, and SameAsListed where they may be
    // made up. It runs on the open file, not on the path, so a later renaming cannot swap the file
    // between check and read.
    TListedFile(const TBundleFile& file, bool (*check)(const TBundleFile&, const Platform::TFileInfo&))
        : TFileReader(file.Source, /*nonBlocking=*/true)
    {
        if (!check(file, Info()))
            throw EFOpenError(file.Source, ChangedWhileRead);
        SetBlocking();
    }
};

} // namespace

void ReadBundleFile(const TBundleFile& file, std::vector<uint8_t>& buffer,
                    const std::function<void(const uint8_t* bytes, size_t count)>& take)
{
    if (file.Held) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(file.Held->data());
        // A buffer of 4 bytes hands 10 held bytes on as 4, 4 and 2. With an empty buffer `done`
        // would never grow, and a held file of 0 bytes makes no call to `take`.
        for (size_t done = 0; done < file.Held->size();) {
            const size_t n = std::min(buffer.size(), file.Held->size() - done);
            take(bytes + done, n);
            done += n;
        }
        return;
    }
    TListedFile source(file, AsListed);

    int64_t left = file.Size;
    while (left > 0) {
        // Asking for no more than is left keeps a file that grows from handing `take` more than
        // its listed size. Short reads are fine, but an end before `left` reaches 0 means the file
        // shrank.
        const size_t n = source.Read(buffer.data(), static_cast<size_t>(std::min<int64_t>(left, buffer.size())));
        if (n == 0)
            throw EFOpenError(file.Source, ChangedWhileRead);
        take(buffer.data(), n);
        left -= static_cast<int64_t>(n);
    }
    // Nothing more, and nothing changed meanwhile.
    uint8_t extra = 0;
    // One byte more than listed shows growth; the second comparison finds a change that kept the
    // length but moved the time.
    if (source.Read(&extra, 1) > 0 || !AsListed(file, source.Info()))
        throw EFOpenError(file.Source, ChangedWhileRead);
}

void ReadBundleFileStart(const TBundleFile& file, size_t count, std::vector<uint8_t>& out)
{
    const size_t want = static_cast<size_t>(std::min<int64_t>(file.Size, static_cast<int64_t>(count)));
    // `out` may already hold the starts of other files, so the new bytes go after them.
    const size_t at = out.size();
    if (file.Held) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(file.Held->data());
        out.insert(out.end(), bytes, bytes + std::min(want, file.Held->size()));
        return;
    }
    TListedFile source(file, AsListed);
    out.resize(at + want);
    for (size_t done = 0; done < want;) {
        const size_t n = source.Read(out.data() + at + done, want - done);
        if (n == 0)
            throw EFOpenError(file.Source, ChangedWhileRead);
        done += n;
    }
}

void HoldUnsizedFiles(std::vector<TBundleFile>& files)
{
    std::map<uint64_t, bool> pseudo; // by device: one look at each file system
    for (TBundleFile& file : files) {
        if (file.Held)
            continue;
        // A size of 0 is reason enough to read the file now, so only other sizes need the look at
        // the file system.
        if (file.Size != 0) {
            const auto [known, first] = pseudo.try_emplace(file.Device, false);
            if (first)
                known->second = Platform::OnPseudoFileSystem(file.Source);
            if (!known->second)
                continue;
        }
        TListedFile source(file, SameAsListed);
        TMemoryStream whole;
        whole.LoadFromHandle(source.Handle(), file.Source);
        const auto* bytes = reinterpret_cast<const char*>(whole.Memory());
        // Held is set even when nothing was read, so an empty file counts as held from here on.
        file.Held = std::make_shared<const std::string>(bytes ? std::string(bytes, static_cast<size_t>(whole.Size()))
                                                              : std::string());
        file.Size = whole.Size();
    }
}
