// Files under a folder whose path is longer than Windows' MAX_PATH (260):
// loaded and saved, replaced through a temporary file beside them, named
// absolutely or from the current folder, with "..", and told apart from
// another name of the same file. Errors name the path as it was given.
// (wine does not hold programs to MAX_PATH, but the paths the program
// hands Windows are those of Windows itself; the \\?\ form they take is
// tested in tests/core/LongPathTest.cpp.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/CliProcess.h"

namespace {

namespace fs = std::filesystem;

// The test's own way to a long path: on Windows the \\?\ form, which the
// C++ library hands to the system as it is.
fs::path OwnForm(const std::string& path)
{
#ifdef _WIN32
    return fs::path(L"\\\\?\\" + fs::absolute(fs::path(path)).lexically_normal().make_preferred().wstring());
#else
    return fs::path(path);
#endif
}

void WriteLong(const std::string& path, const std::string& bytes)
{
    std::ofstream(OwnForm(path), std::ios::binary) << bytes;
}

std::string ReadLong(const std::string& path)
{
    std::ifstream in(OwnForm(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CliLongPath, LoadsAndSavesPastMaxPath)
{
    TScratchDir dir;
    // Four folders of 64 characters: past 260 wherever the scratch folder
    // lies.
    const std::string name(64, 'd');
    const std::string relative = name + "1/" + name + "2/" + name + "3/" + name + "4";
    std::string folder = dir.Path();
    for (const std::string level : {"1", "2", "3", "4"}) {
        folder += "/" + name + level;
        ASSERT_TRUE(fs::create_directory(OwnForm(folder))) << folder;
    }
    ASSERT_GT(folder.size(), 260u);
    WriteLong(folder + "/in.bin", FiveBytes);
    const std::string text = "unsigned char tarnwick[] = {0,127,128,255,16};";

    // Absolute, then from the current folder and through "..": the second
    // save of each replaces the first's file through a temporary one.
    const std::vector<std::vector<std::string>> runs = {
        {"--no-split", "-o", folder + "/out.c", folder + "/in.bin"},
        {"--no-split", "-o", folder + "/out.c", folder + "/in.bin"},
        {"--no-split", "-o", relative + "/../" + name + "4/rel.c", relative + "/./in.bin"},
        {"--no-split", "-o", relative + "/rel.c", relative + "/in.bin"},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[2]);
        const TProcessResult r = RunCli(args, TProcessSetup::InDir(dir.Path()));
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(ReadLong(fs::path(args[2]).is_absolute() ? args[2] : dir.Path() + "/" + args[2]), text);
    }

    // The header named as the output by another spelling is refused, which
    // takes telling the two names of one file apart in the long folder.
    const TProcessResult same =
        RunCli({"-o", folder + "/new.c", "--header", relative + "/./new.c", folder + "/in.bin"},
               TProcessSetup::InDir(dir.Path()));
    EXPECT_EQ(same.ExitCode, 2) << same.Err;
    EXPECT_FALSE(fs::exists(OwnForm(folder + "/new.c")));

    // A missing file is named as it was given, not in the system's form.
    const TProcessResult missing = RunCli({"-o", folder + "/x.c", folder + "/missing.bin"});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_EQ(missing.Err.rfind("tessaloom-cli: Cannot open file " + folder + "/missing.bin: ", 0), 0u) << missing.Err;

    std::error_code ignored;
    fs::remove_all(OwnForm(dir.Path() + "/" + name + "1"), ignored);
}

} // namespace
