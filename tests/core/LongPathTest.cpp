#include <gtest/gtest.h>

#include "platform/LongPath.h"

namespace {

struct TLongPathCase {
    const char* path;
    const char* current;
    const char* longForm;
};

// Windows' own resolving, done before the \\?\ form switches it off.
const TLongPathCase LongPathCases[] = {
    // drive letters, either separator, runs of them
    {R"(C:\data\x.bin)", R"(C:\work)", R"(\\?\C:\data\x.bin)"},
    {R"(c:/data//sub/x.bin)", R"(C:\work)", R"(\\?\C:\data\sub\x.bin)"},
    {R"(C:\data\)", R"(C:\work)", R"(\\?\C:\data\)"},
    {R"(C:\)", R"(C:\work)", R"(\\?\C:\)"},
    // "." and "..", never above the drive
    {R"(C:\data\.\sub\..\x.bin)", R"(C:\work)", R"(\\?\C:\data\x.bin)"},
    {R"(C:\data\..\..\..\x.bin)", R"(C:\work)", R"(\\?\C:\x.bin)"},
    {R"(C:\data\sub\..)", R"(C:\work)", R"(\\?\C:\data)"},
    // relative to the current folder, to its drive's root, to a drive
    {R"(x.bin)", R"(C:\work\deep)", R"(\\?\C:\work\deep\x.bin)"},
    {R"(..\x.bin)", R"(C:\work\deep)", R"(\\?\C:\work\x.bin)"},
    {R"(./a/../b/x.bin)", R"(C:\work\deep\)", R"(\\?\C:\work\deep\b\x.bin)"},
    {R"(\top\x.bin)", R"(C:\work\deep)", R"(\\?\C:\top\x.bin)"},
    {R"(C:x.bin)", R"(c:\work)", R"(\\?\C:\work\x.bin)"},
    {R"(D:x.bin)", R"(C:\work)", R"(\\?\D:\x.bin)"},
    {R"(x.bin)", R"(\\?\C:\work)", R"(\\?\C:\work\x.bin)"},
    // shares, whose server and share ".." never leaves
    {R"(\\server\share\dir\x.bin)", R"(C:\work)", R"(\\?\UNC\server\share\dir\x.bin)"},
    {R"(//server/share/dir/../../x.bin)", R"(C:\work)", R"(\\?\UNC\server\share\x.bin)"},
    {R"(x.bin)", R"(\\server\share\work)", R"(\\?\UNC\server\share\work\x.bin)"},
    {R"(\x.bin)", R"(\\server\share\work)", R"(\\?\UNC\server\share\x.bin)"},
    {R"(..\..\x.bin)", R"(\\?\UNC\server\share\work)", R"(\\?\UNC\server\share\x.bin)"},
    // dots and spaces Windows drops: one dot ending a folder's name, all
    // dots and spaces ending the last name; three dots are a name
    {R"(C:\dir.\name. .)", R"(C:\work)", R"(\\?\C:\dir\name)"},
    {R"(C:\dir...\x)", R"(C:\work)", R"(\\?\C:\dir...\x)"},
    // already the system's own form, or a device: as they are
    {R"(\\?\C:\as/is\..)", R"(C:\work)", R"(\\?\C:\as/is\..)"},
    {R"(\\.\pipe\name)", R"(C:\work)", R"(\\.\pipe\name)"},
    // names beyond ASCII pass as they are (UTF-8)
    {"C:\\donn\xc3\xa9\x65s/\xe2\x82\xac.bin", R"(C:\work)", "\\\\?\\C:\\donn\xc3\xa9\x65s\\\xe2\x82\xac.bin"},
};

TEST(LongPath, ResolvesAsWindowsDoesAndPrefixes)
{
    for (const TLongPathCase& c : LongPathCases)
        EXPECT_EQ(Platform::LongPathForm(c.path, c.current), c.longForm) << c.path << " in " << c.current;
}

TEST(LongPath, TellsAbsoluteFromRelative)
{
    for (const char* absolute : {R"(C:\x)", "c:/x", R"(\\server\share)", R"(\\?\C:\x)", R"(\\.\pipe\p)"})
        EXPECT_TRUE(Platform::IsAbsoluteWindowsPath(absolute)) << absolute;
    for (const char* relative : {"x", R"(..\x)", R"(\x)", "C:x", "C:", ""})
        EXPECT_FALSE(Platform::IsAbsoluteWindowsPath(relative)) << relative;
}

} // namespace
