// Bundles in Windows programs, run under wine: pe-x86-64 objects and the C
// text, stored, zstd and zlib, linked by mingw-w64's gcc with the check
// program (check_bundle.c; zstd from script/zstd-windows, zlib from
// Debian's mingw-w64 package); and a stored bundle linked by lld-link, the
// MSVC-compatible linker, with a program that clang-cl compiles without a
// C runtime.
//
// The tests of this program share one wine prefix and do not run at the
// same time (a ctest resource lock), so the first creates it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "BundleSupport.h"
#include "tests/object/LinkSupport.h"
#include "tests/support/SkipOnWindows.h"

namespace {

TProcessResult RunUnderWine(const std::string& program)
{
    std::filesystem::create_directories(TESSALOOM_BUNDLE_WINE_PREFIX);
    return RunProcess("env", {"WINEPREFIX=" TESSALOOM_BUNDLE_WINE_PREFIX, "WINEDEBUG=-all",
                              "WINEDLLOVERRIDES=mscoree,mshtml=", "wine", program});
}

std::string WithoutCr(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The mingw-w64 zstd's install (script/zstd-windows builds it once).
std::string MingwZstd()
{
    const TProcessResult run = RunProcess(TESSALOOM_SOURCE_DIR "/script/zstd-windows", {});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    std::string prefix = run.Out;
    while (!prefix.empty() && (prefix.back() == '\n' || prefix.back() == '\r'))
        prefix.pop_back();
    return prefix;
}

struct TWineCase {
    const char* Form;     // "object" or "text"
    const char* Compress; // "", "zstd", "zlib"
};

void PrintTo(const TWineCase& c, std::ostream* out)
{
    *out << c.Form << " " << (*c.Compress ? c.Compress : "stored");
}

class BundleWine : public testing::TestWithParam<TWineCase> {};

TEST_P(BundleWine, MingwProgramReadsEveryFile)
{
    SKIP_ON_WINDOWS("runs Linux builds of mingw-w64 and wine");
    const std::string missing = MissingTool({"x86_64-w64-mingw32-gcc-posix", "wine"});
    if (!missing.empty())
        GTEST_SKIP() << missing << " is not installed";
    const TWineCase& c = GetParam();
    TScratchDir dir;
    const std::string folder = dir.File("in");
    MakeAwkwardFolder(folder);
    const bool object = std::string(c.Form) == "object";
    const std::string bundle = dir.File(object ? "assets.o" : "assets.c");
    std::vector<std::string> args{"--bundle", "-n", "assets", "-o", bundle, "--header", dir.File("assets.h")};
    if (object)
        args.insert(args.end(), {"--object", "pe-x86-64"});
    if (*c.Compress)
        args.insert(args.end(), {"--compress", c.Compress});
    args.push_back(folder);
    const TProcessResult made = RunCli(args);
    ASSERT_EQ(made.ExitCode, 0) << made.Err;

    std::vector<std::string> compile{"-std=c99", "-Wall", "-Wextra", "-Werror", "-static", "-I", dir.Path(),
                                     dir.Write("check.c", CheckSource()), bundle, "-o", dir.File("check.exe")};
    if (std::string(c.Compress) == "zstd") {
        const std::string zstd = MingwZstd();
        ASSERT_FALSE(zstd.empty());
        compile.insert(compile.end(), {"-I", zstd + "/include", zstd + "/lib/libzstd.a"});
    } else if (std::string(c.Compress) == "zlib") {
        compile.push_back("-lz");
    }
    RunOk("x86_64-w64-mingw32-gcc-posix", compile);

    const TProcessResult run = RunUnderWine(dir.File("check.exe"));
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_TRUE(SameListing(WithoutCr(run.Out), ExpectedListing(folder, ""), *c.Compress != '\0'));
}

INSTANTIATE_TEST_SUITE_P(Forms, BundleWine,
                         testing::Values(TWineCase{"object", ""}, TWineCase{"object", "zstd"},
                                         TWineCase{"object", "zlib"}, TWineCase{"text", "zstd"}),
                         [](const testing::TestParamInfo<TWineCase>& info) {
                             return std::string(info.param.Form) + "_" +
                                    (*info.param.Compress ? info.param.Compress : "stored");
                         });

// With no C runtime: the three string functions the header uses, and the
// checks of check_bundle.c that need no output but "ok".
constexpr const char* NoCrtSource = R"(#include "assets.h"

void *memcpy(void *to, const void *from, size_t n)
{
    unsigned char *t = (unsigned char *)to;
    const unsigned char *f = (const unsigned char *)from;
    while (n--)
        *t++ = *f++;
    return to;
}
int memcmp(const void *a, const void *b, size_t n)
{
    const unsigned char *x = (const unsigned char *)a, *y = (const unsigned char *)b;
    for (; n; --n, ++x, ++y)
        if (*x != *y)
            return *x < *y ? -1 : 1;
    return 0;
}
size_t strlen(const char *s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

typedef void *HANDLE;
__declspec(dllimport) HANDLE __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void *data, unsigned long size,
                                              unsigned long *written, void *overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

static unsigned char buffer[1 << 20];

void __stdcall start(void)
{
    unsigned long written;
    unsigned int failed = 0;
    size_t i, first, count;
    for (i = 0; i < assets_count(); ++i) {
        const assets_file *f = assets_at(i);
        size_t size = assets_size(f);
        if (assets_find(assets_path(f)) != f || assets_read(f, buffer, sizeof buffer) != size ||
            memcmp(buffer, assets_data(f), size) != 0 || ((size_t)assets_data(f) & 15) != 0)
            failed = 1;
    }
    if (assets_count() != EXPECTED_COUNT || assets_find("no/such/file") != NULL ||
        assets_list("text", &first, &count) != 150 || assets_list("", NULL, NULL) != assets_count())
        failed |= 2;
    if (!failed)
        WriteFile(GetStdHandle((unsigned long)-11), "ok\n", 3, &written, NULL);
    ExitProcess(failed);
}
)";

TEST(BundleWine, LldLinkProgramWithoutRuntimeReadsEveryFile)
{
    SKIP_ON_WINDOWS("runs Linux builds of LLVM and wine");
    std::vector<std::string> tools = LldLinkTools;
    tools.push_back("wine");
    const std::string missing = MissingTool(tools);
    if (!missing.empty())
        GTEST_SKIP() << missing << " is not installed";
    TScratchDir dir;
    const size_t count = MakeAwkwardFolder(dir.File("in"));
    const TProcessResult made = RunCli({"--bundle", "-n", "assets", "-o", dir.File("assets.o"), "--header",
                                        dir.File("assets.h"), "--object", "pe-x86-64", dir.File("in")});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;

    // The header's C library: stddef.h and stdint.h are clang's own;
    // string.h only declares what the program defines.
    std::filesystem::create_directories(dir.File("shim"));
    dir.Write("shim/string.h", "#include <stddef.h>\nvoid *memcpy(void *, const void *, size_t);\n"
                               "int memcmp(const void *, const void *, size_t);\nsize_t strlen(const char *);\n");
    const std::string main = dir.File("main.obj");
    RunOk("clang-cl-14", {"/nologo", "--target=x86_64-pc-windows-msvc", "/c", "/Zl", "/GS-", "/Od",
                          "-DEXPECTED_COUNT=" + std::to_string(count), "/I" + dir.File("shim"), "/I" + dir.Path(),
                          dir.Write("main.c", NoCrtSource), "/Fo" + main});
    const std::string program = dir.File("check.exe");
    RunOk("lld-link-14", {"/nologo", "/machine:x64", "/entry:start", "/subsystem:console", "/nodefaultlib",
                          "/out:" + program, main, dir.File("assets.o"), MakeKernel32Import(dir, "i386:x86-64")});
    const TProcessResult run = RunUnderWine(program);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(WithoutCr(run.Out), "ok\n");
}

} // namespace
