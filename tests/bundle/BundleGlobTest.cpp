// The patterns that choose a bundle's files: each read as .gitignore reads
// a line (the cases of its documentation first), and the walk they steer,
// which leaves out what they exclude without reading it.
#include <gtest/gtest.h>

#include <filesystem>

#include "bundle/BundleInputs.h"
#include "bundle/PathGlob.h"
#include "io/StreamErrors.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/SkipOnWindows.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

struct TGlobCase {
    const char* Pattern;
    const char* Path;
    bool Folder;
    bool Matches;
};

TEST(PathGlob, ReadAsGitignoreReadsALine)
{
    const TGlobCase cases[] = {
        // From the documentation of .gitignore.
        {"hello.*", "hello.txt", false, true},
        {"hello.*", "a/b/hello.c", false, true},
        {"hello.*", "a/hello", false, false},
        {"doc/frotz/", "doc/frotz", true, true},
        {"doc/frotz/", "a/doc/frotz", true, false},
        {"frotz/", "frotz", true, true},
        {"frotz/", "a/frotz", true, true},
        {"frotz/", "a/frotz", false, false}, // a file, not a folder
        {"foo/*", "foo/test.json", false, true},
        {"foo/*", "foo/bar", true, true},
        {"foo/*", "foo/bar/hello.c", false, false},
        {"Documentation/*.html", "Documentation/git.html", false, true},
        {"Documentation/*.html", "Documentation/ppc/ppc.html", false, false},
        {"Documentation/*.html", "tools/perf/Documentation/perf.html", false, false},
        {"/*.c", "cat-file.c", false, true},
        {"/*.c", "mozilla-sha1/sha1.c", false, false},
        {"**/foo", "foo", false, true},
        {"**/foo", "x/y/foo", true, true},
        {"**/foo/bar", "a/foo/bar", false, true},
        {"**/foo/bar", "foo/x/bar", false, false},
        {"abc/**", "abc/x/y/z", false, true},
        {"abc/**", "abc", true, false},
        {"abc/**", "xabc/d", false, false},
        {"a/**/b", "a/b", false, true},
        {"a/**/b", "a/x/b", false, true},
        {"a/**/b", "a/x/y/b", false, true},
        {"a/**/b", "a/xb", false, false},
        // A star and a question mark stay within one part; other stars are stars.
        {"*", ".htaccess", false, true},
        {"a*b", "a/b", false, false},
        {"a/*b", "a/x/b", false, false},
        {"a?b", "a/b", false, false},
        {"a**b", "axyb", false, true},
        {"x/a**b", "x/a/b", false, false},
        {"?.txt", "\xC3\xBC.txt", false, true}, // one character, two bytes
        {"*.map", "js/app.js.map", false, true},
        // Sets: ranges, negation by ! or ^, ']' first, classes, never '/'.
        {"[a-c]x", "bx", false, true},
        {"[a-c]x", "dx", false, false},
        {"[!a-c]x", "dx", false, true},
        {"[^a-c]x", "ax", false, false},
        {"[]]", "]", false, true},
        {"[!]]", "x", false, true},
        {"[[:digit:]][[:upper:]]", "7Q", false, true},
        {"[[:space:]]", "\t", false, true},
        {"a[/]b", "a/b", false, false},
        {"[\xC3\xA0-\xC3\xBF].txt", "\xC3\xBC.txt", false, true},
        {"[ab", "[ab", false, true}, // no ']': the '[' stands for itself
        // A backslash takes the next character as it is.
        {"\\*star", "*star", false, true},
        {"\\*star", "xstar", false, false},
        {"\\[br]", "[br]", false, true},
        // Case counts, as in the stored paths.
        {"*.PNG", "logo.png", false, false},
    };
    for (const TGlobCase& c : cases)
        EXPECT_EQ(TPathGlob(c.Pattern).Matches(c.Path, c.Folder), c.Matches)
            << c.Pattern << " on " << c.Path << (c.Folder ? " (a folder)" : "");
}

TEST(PathGlob, NoPatternIsRefused)
{
    for (const char* good : {"a", "/a", "a/", "\\\\", "[", "**"})
        EXPECT_EQ(GlobProblem(good), "") << good;
    const std::pair<const char*, const char*> bad[] = {
        {"", "it is empty"}, {"/", "it names no file or folder"}, {"a\\", "it ends in a lone '\\'"}};
    for (const auto& [pattern, problem] : bad) {
        EXPECT_EQ(GlobProblem(pattern), problem) << pattern;
        EXPECT_THROW(TPathGlob{pattern}, EBundleRefusal) << pattern;
    }
}

// The paths a walk of `dir`'s "in" stores with these patterns.
std::vector<std::string> Chosen(const TScratchDir& dir, const std::vector<std::string>& include,
                                const std::vector<std::string>& exclude)
{
    std::vector<std::string> paths;
    for (const TBundleFile& file : GatherBundleInputs({dir.File("in")}, "p/", MakePathFilter(include, exclude)).Files)
        paths.push_back(file.Path);
    return paths;
}

TEST(PathFilter, IncludeThenExcludeOverPathsBelowTheInput)
{
    TScratchDir dir;
    for (const char* file : {"in/.htaccess", "in/index.html", "in/js/app.js", "in/js/app.js.map", "in/img/a.png",
                             "in/img/.DS_Store", "in/build/out.png", "in/docs/img/b.png"}) {
        std::filesystem::create_directories(std::filesystem::path(dir.File(file)).parent_path());
        WriteBytes(dir.File(file), file);
    }
    using Paths = std::vector<std::string>;
    EXPECT_EQ(Chosen(dir, {}, {}), (Paths{"p/.htaccess", "p/build/out.png", "p/docs/img/b.png", "p/img/.DS_Store",
                                          "p/img/a.png", "p/index.html", "p/js/app.js", "p/js/app.js.map"}));
    EXPECT_EQ(Chosen(dir, {}, {".*", "*.map", "build/"}),
              (Paths{"p/docs/img/b.png", "p/img/a.png", "p/index.html", "p/js/app.js"}));
    EXPECT_EQ(Chosen(dir, {"*.png"}, {"build/"}), (Paths{"p/docs/img/b.png", "p/img/a.png"}));
    // A folder an include pattern names brings everything beneath it; the
    // prefix is not part of what the patterns see.
    EXPECT_EQ(Chosen(dir, {"img/"}, {}), (Paths{"p/docs/img/b.png", "p/img/.DS_Store", "p/img/a.png"}));
    EXPECT_EQ(Chosen(dir, {"/img/"}, {".DS_Store"}), (Paths{"p/img/a.png"}));
    EXPECT_EQ(Chosen(dir, {"p/img/"}, {}), Paths{});
    EXPECT_EQ(Chosen(dir, {"**/img/*.png", "js/**"}, {"js/*.map"}),
              (Paths{"p/docs/img/b.png", "p/img/a.png", "p/js/app.js"}));

    // A file named as an INPUT goes in whatever the patterns.
    const TBundleInputs lone = GatherBundleInputs({dir.File("in/index.html")}, "", MakePathFilter({"*.png"}, {"*"}));
    ASSERT_EQ(lone.Files.size(), 1u);
    EXPECT_EQ(lone.Files[0].Path, "index.html");
}

TEST(PathFilter, WhatIsLeftOutIsNotRead)
{
    SKIP_ON_WINDOWS("POSIX modes, names that are not UTF-8 and symbolic links");
#ifndef _WIN32
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("in/locked"));
    std::filesystem::create_directories(dir.File("in/ok"));
    WriteBytes(dir.File("in/ok/a.txt"), "a");
    WriteBytes(dir.File("in/bad\xFF.tmp"), "latin-1");
    std::filesystem::create_symlink("gone", dir.File("in/dangling.tmp"));
    std::filesystem::permissions(dir.File("in/locked"), std::filesystem::perms::none);
    if (::geteuid() != 0) {
        EXPECT_THROW(Chosen(dir, {}, {"*.tmp"}), EFOpenError) << "the locked folder is read";
    }
    EXPECT_THROW(Chosen(dir, {}, {"locked/"}), EFOpenError) << "the bad name is read";
    EXPECT_EQ(Chosen(dir, {}, {"locked/", "*.tmp"}), std::vector<std::string>{"p/ok/a.txt"});
    // Watched: neither the folder left out nor the files.
    const TBundleInputs inputs =
        GatherBundleInputs({dir.File("in")}, "", MakePathFilter({}, {"locked", "*.tmp"}));
    EXPECT_EQ(inputs.Watched,
              (std::vector<std::string>{dir.File("in"), dir.File("in/ok"), dir.File("in/ok/a.txt")}));
    std::filesystem::permissions(dir.File("in/locked"), std::filesystem::perms::owner_all);
#endif
}

} // namespace
