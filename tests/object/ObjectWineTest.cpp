// pe-x86-64 objects in Windows programs, run under wine: linked by GNU ld
// through mingw-w64's gcc, and by lld-link, the MSVC-compatible linker,
// against an object compiled by clang-cl. The program (LinkSupport.h)
// checks that each symbol holds its bytes, aligned or packed as asked.
//
// wine keeps its set-up in a prefix of the build's own; the first program
// run in it creates it, which takes a while. The tests of this program do
// not run at the same time (a ctest resource lock), so one creates it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "LinkSupport.h"
#include "tests/support/SkipOnWindows.h"

namespace {

TProcessResult RunUnderWine(const std::string& program)
{
    std::filesystem::create_directories(TESSALOOM_OBJECT_WINE_PREFIX);
    // Through script/wine, which keeps wine from failing now and then at its start.
    return RunProcess("env", {"WINEPREFIX=" TESSALOOM_OBJECT_WINE_PREFIX, "WINEDEBUG=-all",
                              "WINEDLLOVERRIDES=mscoree,mshtml=", // no offer to install Mono or Gecko
                              TESSALOOM_WINE, program});
}

// What the check program prints, without the CR that a C runtime's text
// mode adds.
std::string Printed(const TProcessResult& run)
{
    std::string out = run.Out;
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    return out;
}

TEST(ObjectWine, MingwLinksWithoutWarningsAndRuns)
{
    SKIP_ON_WINDOWS("runs Linux builds of mingw-w64 and wine");
    const std::string missing = MissingTool({"x86_64-w64-mingw32-gcc-posix", "wine"});
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (script/bootstrap installs it)";
    if (const std::string cannot = ProbeFailure("wine"); !cannot.empty())
        GTEST_SKIP() << cannot;
    TScratchDir dir;
    std::vector<std::string> link{"-O2", dir.Write("main.c", CheckProgramSource(TProgramEntry::Main)), "-o",
                                  dir.File("check.exe"), "-Wl,--fatal-warnings"};
    for (const std::string& object : WriteProgramObjects(dir, *FindObjectTarget("pe-x86-64")))
        link.push_back(object);
    if (RunOk("x86_64-w64-mingw32-gcc-posix", link).ExitCode != 0)
        return;
    const TProcessResult run = RunUnderWine(dir.File("check.exe"));
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_EQ(Printed(run), "ok\n");
}

TEST(ObjectWine, LldLinkLinksWithClangClAndRuns)
{
    SKIP_ON_WINDOWS("runs Linux builds of clang-cl, lld-link and wine");
    std::vector<std::string> tools = LldLinkTools;
    tools.push_back("wine");
    const std::string missing = MissingTool(tools);
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (script/bootstrap installs it)";
    if (const std::string cannot = ProbeFailure("wine"); !cannot.empty())
        GTEST_SKIP() << cannot;
    TScratchDir dir;
    const std::string program = LinkWithLldLink(dir, WriteProgramObjects(dir, *FindObjectTarget("pe-x86-64")),
                                                "x86_64-pc-windows-msvc", "x64", "i386:x86-64");
    if (testing::Test::HasFailure())
        return;
    const TProcessResult run = RunUnderWine(program);
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_EQ(Printed(run), "ok\n");
}

} // namespace
