/*
 * Puts std::string types around the C matcher, which makes every decision about a match. A pattern
 * is checked once, when its TPathGlob is constructed, so the filter's methods pass patterns on
 * without checking them again. Each call builds its own pattern array and work room and shares
 * nothing that changes with other calls.
 */
#include "bundle/PathGlob.h"

#include "bundle/BundleInputs.h"
#include "bundle/runtime/BundlePaths.h"

namespace {

// The patterns as the C functions take them, pointing into `globs`.
std::vector<TSLNAME_glob_> CGlobs(const std::vector<TPathGlob>& globs)
{
    // The entries borrow the patterns' characters, so the result may be used only while `globs`
    // lives unchanged.
    std::vector<TSLNAME_glob_> c;
    for (const TPathGlob& glob : globs)
        c.push_back({glob.Pattern().data(), glob.Pattern().size()});
    return c;
}

// The room a match of `path` works in.
std::vector<unsigned char> RoomFor(std::string_view path)
{
    // The size grows with the path: "a/bc", 4 bytes, gets 10, and an empty path still gets 2.
    return std::vector<unsigned char>(2 * (path.size() + 1));
}

} // namespace

std::string GlobProblem(std::string_view pattern)
{
    switch (TSLNAME_glob_problem_(pattern.data(), pattern.size())) {
    case TSLNAME_GLOB_EMPTY_: return "it is empty";
    case TSLNAME_GLOB_LONE_ESCAPE_: return "it ends in a lone '\\'";
    case TSLNAME_GLOB_NO_NAME_: return "it names no file or folder";
    default: return "";
    }
}

TPathGlob::TPathGlob(std::string_view pattern) : pattern_(pattern)
{
    // Throwing here means that no TPathGlob with a faulty pattern comes to exist.
    if (const std::string problem = GlobProblem(pattern); !problem.empty())
        throw EBundleRefusal("the pattern '" + std::string(pattern) + "' is none: " + problem);
}

bool TPathGlob::Matches(std::string_view path, bool folder) const
{
    std::vector<unsigned char> room = RoomFor(path);
    return TSLNAME_glob_matches_(pattern_.data(), pattern_.size(), path.data(), path.size(), folder ? 1 : 0,
                                 room.data()) != 0;
}

bool TPathFilter::Walks(std::string_view path) const
{
    // Only the exclude patterns count here: a folder that no include pattern names may still hold
    // files that one does.
    const std::vector<TSLNAME_glob_> exclude = CGlobs(Exclude);
    std::vector<unsigned char> room = RoomFor(path);
    return TSLNAME_walks_(exclude.data(), exclude.size(), path.data(), path.size(), room.data()) != 0;
}

bool TPathFilter::IncludesFolder(std::string_view path) const
{
    const std::vector<TSLNAME_glob_> include = CGlobs(Include);
    std::vector<unsigned char> room = RoomFor(path);
    return TSLNAME_includes_folder_(include.data(), include.size(), path.data(), path.size(), room.data()) != 0;
}

bool TPathFilter::Takes(std::string_view path, bool inIncludedFolder) const
{
    const std::vector<TSLNAME_glob_> include = CGlobs(Include), exclude = CGlobs(Exclude);
    std::vector<unsigned char> room = RoomFor(path);
    return TSLNAME_takes_(include.data(), include.size(), exclude.data(), exclude.size(), path.data(), path.size(),
                          inIncludedFolder ? 1 : 0, room.data()) != 0;
}

TPathFilter MakePathFilter(const std::vector<std::string>& include, const std::vector<std::string>& exclude)
{
    // The patterns keep their order, and the first faulty one ends the work, with the include
    // patterns checked before the exclude ones.
    TPathFilter filter;
    for (const std::string& pattern : include)
        filter.Include.emplace_back(pattern);
    for (const std::string& pattern : exclude)
        filter.Exclude.emplace_back(pattern);
    return filter;
}
