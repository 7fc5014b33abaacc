/*
 * Turns the inputs of one bundle into a list of files sorted by stored path. GatherBundleInputs
 * sends each input through LookAtInput, then appends a plain file directly or hands a folder to
 * AddFolder, which calls itself for the folders below. Both ways fill the same TBundleInputs:
 * Files with what is stored, Watched with what was read to find it. Only after the last input is
 * the list sorted and checked for clashing paths. The prefix is joined on as it stands, so it must
 * already have the form BundlePrefix returns.
 */
#include "bundle/BundleInputs.h"

#include <algorithm>

#include "bundle/OwnOutputs.h"
#include "bundle/runtime/BundlePaths.h"
#include "format/Text.h"
#include "io/StreamErrors.h"
#include "platform/Platform.h"

namespace {

constexpr const char* NotUtf8 = "the name is not valid UTF-8";

TBundleFile FileAt(const std::string& source, const std::string& path, const Platform::TFileInfo& info)
{
    // The last member, Held, starts out null: no bytes are read here.
    return {path, source, info.Size, info.ModifiedSeconds, info.ModifiedNanoseconds, info.Device, info.Inode, {}};
}

// Where the walk is: the folder read, where its files are stored (the
// prefix and its path below the INPUT), its path below the INPUT, which
// the patterns see, and whether an include pattern named it or a folder
// above it.
struct TWalkPlace {
    // The strings are borrowed, not copied, so they must outlive the AddFolder call that is given
    // the place.
    const std::string& Folder;
    const std::string& Under;
    const std::string& Relative;
    bool Included;
};

// Adds the regular files beneath the folder that `filter` chooses, but
// those `leaveOut` names.
void AddFolder(const TWalkPlace& place, const TPathFilter& filter, TBundleInputs& inputs,
               const TOwnOutputs* leaveOut)
{
    const std::string& folder = place.Folder;
    std::vector<std::string> names;
    if (!Platform::ListFolder(folder, names))
        throw EFOpenError(folder, Platform::LastErrorText());
    // Done before the entries are looked at, so a name taken out here is neither stored nor
    // watched, and cannot fault.
    if (leaveOut)
        leaveOut->LeaveOut(folder, names);
    // Watched even when nothing in it is chosen, since a file added later may be.
    inputs.Watched.push_back(folder);
    std::sort(names.begin(), names.end()); // the same walk whatever order the disk lists
    // "assets/" and "assets" both give the source "assets/a.css", without a doubled separator.
    const bool endsInSeparator = !folder.empty() && Platform::IsPathSeparator(folder.back());
    for (const std::string& name : names) {
        const std::string source = endsInSeparator ? folder + name : folder + "/" + name;
        const std::string relative = place.Relative + name;
        Platform::TFileInfo info;
        if (!Platform::InfoOfLink(source, info))
            throw EFOpenError(source, Platform::LastErrorText());
        // What the patterns leave out is not read further, so it cannot
        // fault: not its name, not the file a link of that name leads to.
        if (info.Kind == Platform::TFileKind::Directory) {
            if (!filter.Walks(relative))
                continue;
            if (!IsUtf8(name))
                throw EFOpenError(source, NotUtf8);
            // Under and Relative grow together but differ by the prefix: with prefix "web/", the
            // folder "img" gives "web/img/" to store by and "img/" for the patterns. Included,
            // once true, stays true for everything below.
            const std::string under = place.Under + name + "/";
            const std::string below = relative + "/";
            AddFolder({source, under, below, place.Included || filter.IncludesFolder(relative)}, filter, inputs,
                      leaveOut);
        } else if (info.Kind == Platform::TFileKind::Regular || info.Kind == Platform::TFileKind::Symlink) {
            if (!filter.Takes(relative, place.Included))
                continue;
            // The second look replaces the link's own details with its target's, so size and times
            // describe the bytes that will be read.
            if (info.Kind == Platform::TFileKind::Symlink) {
                if (!Platform::InfoOfPath(source, info))
                    throw EFOpenError(source, Platform::LastErrorText());
                if (info.Kind != Platform::TFileKind::Regular)
                    continue; // a link to a folder is not followed, nor one to a device
            }
            if (!IsUtf8(name))
                throw EFOpenError(source, NotUtf8);
            inputs.Files.push_back(FileAt(source, place.Under + name, info));
            inputs.Watched.push_back(source);
        }
    }
}

} // namespace

std::string BundlePrefix(std::string_view prefix)
{
    std::string result;
    size_t start = 0;
    // The bound is <= so that an empty prefix, or the empty part after a final '/', still takes
    // one harmless turn. "/assets//img" splits into "", "assets", "", "img" and gives
    // "assets/img/".
    while (start <= prefix.size()) {
        size_t end = prefix.find('/', start);
        if (end == std::string_view::npos)
            end = prefix.size();
        const std::string_view part = prefix.substr(start, end - start);
        if (part == "." || part == "..")
            throw EBundleRefusal("the prefix '" + std::string(prefix) + "' has a '" + std::string(part) +
                                 "' part; stored paths have none");
        if (!part.empty()) {
            result += part;
            result += '/';
        }
        start = end + 1;
    }
    return result;
}

bool IsUtf8(std::string_view text) noexcept
{
    return TSLNAME_utf8_(text.data(), text.size()) != 0;
}

TInputKind LookAtInput(const std::string& input)
{
    TInputKind kind;
    if (!Platform::InfoOfPath(input, kind.Info))
        throw EFOpenError(input, Platform::LastErrorText());
    // A folder returns early with Name empty, as its files are stored under their own names.
    kind.Folder = kind.Info.Kind == Platform::TFileKind::Directory;
    if (kind.Folder)
        return kind;
    if (kind.Info.Kind != Platform::TFileKind::Regular)
        throw EFOpenError(input, "not a regular file or a folder");
    kind.Name = ExtractFileName(input);
    if (!IsUtf8(kind.Name))
        throw EFOpenError(input, NotUtf8);
    if (kind.Name.empty() || kind.Name == "." || kind.Name == "..")
        throw EFOpenError(input, "a file input needs a file name to be stored under");
    return kind;
}

TBundleInputs GatherBundleInputs(const std::vector<std::string>& inputs, const std::string& prefix,
                                 const TPathFilter& filter, const TOwnOutputs* leaveOut)
{
    TBundleInputs gathered;
    for (const std::string& input : inputs) {
        const TInputKind kind = LookAtInput(input);
        if (kind.Folder) {
            AddFolder({input, prefix, "", false}, filter, gathered, leaveOut);
        } else {
            // A file named as an input is taken whatever the filter or leaveOut say; these apply
            // only to walks.
            gathered.Files.push_back(FileAt(input, prefix + kind.Name, kind.Info));
            gathered.Watched.push_back(input);
        }
    }
    // Stable, so of two files with one path the one gathered first is named first in the refusal.
    std::stable_sort(gathered.Files.begin(), gathered.Files.end(),
                     [](const TBundleFile& a, const TBundleFile& b) { return a.Path < b.Path; });
    // After the sort equal paths are neighbours, so comparing each with the one before finds every
    // clash.
    for (size_t i = 1; i < gathered.Files.size(); ++i) {
        const TBundleFile& a = gathered.Files[i - 1];
        const TBundleFile& b = gathered.Files[i];
        if (a.Path == b.Path)
            throw EBundleRefusal("two inputs give the path '" + a.Path + "': " + a.Source + " and " + b.Source);
    }
    return gathered;
}
