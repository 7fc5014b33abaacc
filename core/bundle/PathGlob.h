// The patterns --include and --exclude choose a bundle's files by: each
// file's path below its INPUT folder (before --prefix), matched as a line of
// .gitignore matches, so the patterns a project already writes for git
// mean here what they mean there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One pattern, matched by the C of bundle/runtime/BundlePaths.h, which the
// reader of a bundle on the disk matches by too:
//   *       any run of characters within one part of the path
//   ?       one character (a whole UTF-8 character), not '/'
//   [...]   one character of a set, not '/': ranges (a-z), "!" or "^" first
//           for the characters not in it, "]" first for itself, and the
//           classes [:alpha:], [:digit:], [:space:] and the others of C
//   **      as a whole part: "**/x" in any folder, "x/**" all beneath x,
//           "a/**/b" through any number of folders; elsewhere as '*'
//   \c      the character c itself
// A pattern with no '/' but a trailing one matches a name at any depth; one
// with a '/' before its end matches the whole path, from the INPUT folder
// (a leading '/' only says so). A trailing '/' matches folders only.
class TPathGlob {
public:
    // Throws EBundleRefusal for a pattern GlobProblem finds fault with.
    explicit TPathGlob(std::string_view pattern);

    // Whether it names the file, or with `folder` the folder, at `path`:
    // its parts joined by '/', below the INPUT folder.
    bool Matches(std::string_view path, bool folder) const;

    const std::string& Pattern() const noexcept { return pattern_; }

private:
    std::string pattern_;
};

// Why `pattern` cannot be a pattern ("it is empty", "it ends in a lone
// '\'"), or "" when it can.
std::string GlobProblem(std::string_view pattern);

// The choice of a bundle's files in a folder INPUT: with include patterns,
// only the files they name (or that lie in a folder they name) go in; the
// exclude patterns then take files out, and a folder they name is not
// walked. Files named as INPUTs are not chosen: they always go in.
struct TPathFilter {
    std::vector<TPathGlob> Include;
    std::vector<TPathGlob> Exclude;

    // Whether the folder at `path` is walked.
    bool Walks(std::string_view path) const;
    // Whether every file beneath the folder at `path` is included, as an
    // include pattern names the folder itself.
    bool IncludesFolder(std::string_view path) const;
    // Whether the file at `path` goes in; `inIncludedFolder` when a folder
    // above it was included.
    bool Takes(std::string_view path, bool inIncludedFolder) const;
};

// The filter of the patterns as given; throws EBundleRefusal for a pattern
// that is none.
TPathFilter MakePathFilter(const std::vector<std::string>& include, const std::vector<std::string>& exclude);
