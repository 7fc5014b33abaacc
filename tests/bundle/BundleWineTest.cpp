// Bundles in Windows programs, run under wine: pe-x86-64 objects and the C
// text, stored, zstd and zlib, linked by mingw-w64's gcc with the check
// program (check_bundle.c; zstd from script/zstd-windows, zlib from
// Debian's mingw-w64 package); and bundles, stored, zstd and zlib, linked
// by lld-link, the MSVC-compatible linker, with a program that clang-cl
// compiles without a C runtime.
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
    const char* Form;           // "object" or "text"
    const char* Compress;       // "", "zstd", "zlib"
    const char* Encodings = ""; // --encodings, or none
};

void PrintTo(const TWineCase& c, std::ostream* out)
{
    *out << c.Form << " " << (*c.Compress ? c.Compress : "stored") << " " << c.Encodings;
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
    std::vector<std::string> more{folder};
    if (*c.Encodings)
        more.insert(more.begin(), {"--encodings", c.Encodings});
    const std::string bundle = WriteBundle(dir, "assets", object ? "pe-x86-64" : "", c.Compress, more);
    ASSERT_FALSE(HasFailure());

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
    EXPECT_TRUE(SameListing(WithoutCr(run.Out), ExpectedListing(folder, ""), *c.Compress != '\0',
                            *c.Encodings != '\0'));
}

INSTANTIATE_TEST_SUITE_P(Forms, BundleWine,
                         testing::Values(TWineCase{"object", ""}, TWineCase{"object", "zstd"},
                                         TWineCase{"object", "zlib"}, TWineCase{"text", "zstd"},
                                         TWineCase{"object", "", "gzip,zstd"}),
                         [](const testing::TestParamInfo<TWineCase>& info) {
                             std::string name = std::string(info.param.Form) + "_" +
                                                (*info.param.Compress ? info.param.Compress : "stored");
                             if (*info.param.Encodings)
                                 name += "_encoded";
                             return name;
                         });

// With no C runtime: the three string functions the headers use, and every
// file of the bundle `packed` read back and compared with the same file in
// place in the stored bundle `plain`; "ok" when all match.
constexpr const char* NoCrtSource = R"(#include "plain.h"
#include "packed.h"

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
    size_t i, first, count, compressed = 0;
    for (i = 0; i < plain_count(); ++i) {
        const plain_file *p = plain_at(i);
        const packed_file *f = packed_find(plain_path(p));
        size_t size = plain_size(p);
        if (plain_find(plain_path(p)) != p || ((size_t)plain_data(p) & 15) != 0 || f == NULL ||
            packed_size(f) != size || packed_read(f, buffer, sizeof buffer) != size ||
            memcmp(buffer, plain_data(p), size) != 0)
            failed = 1;
        compressed += f != NULL && packed_data(f) == NULL;
    }
    if (plain_count() != EXPECTED_COUNT || packed_count() != plain_count() ||
        (compressed > 0) != COMPRESSED || packed_find("no/such/file") != NULL ||
        packed_list("text", &first, &count) != 150 || packed_list("", NULL, NULL) != packed_count())
        failed |= 2;
    if (!failed)
        WriteFile(GetStdHandle((unsigned long)-11), "ok\n", 3, &written, NULL);
    ExitProcess(failed);
}
)";

constexpr const char* MingwRoot = "/usr/x86_64-w64-mingw32";

class BundleLldLink : public testing::TestWithParam<const char*> {};

// The decompressors are DLLs made by mingw-w64, called through import
// libraries that llvm-dlltool makes: plain C functions have one calling
// convention on x86-64 Windows whichever compiler made them. zlib1.dll is
// Debian's; the zstd DLL is linked here from script/zstd-windows's static
// library, every function exported.
TEST_P(BundleLldLink, ProgramWithoutRuntimeReadsEveryFile)
{
    SKIP_ON_WINDOWS("runs Linux builds of LLVM, mingw-w64 and wine");
    const std::string compress = GetParam();
    std::vector<std::string> tools = LldLinkTools;
    tools.push_back("wine");
    if (compress == "zstd")
        tools.push_back("x86_64-w64-mingw32-gcc-posix");
    const std::string missing = MissingTool(tools);
    if (!missing.empty())
        GTEST_SKIP() << missing << " is not installed";
    const std::string mingw = MingwRoot;
    if (compress == "zlib" && !std::filesystem::exists(mingw + "/lib/zlib1.dll"))
        GTEST_SKIP() << "libz-mingw-w64 is not installed";
    TScratchDir dir;
    const size_t count = MakeAwkwardFolder(dir.File("in"));
    WriteBundle(dir, "plain", "pe-x86-64", "", {dir.File("in")});
    WriteBundle(dir, "packed", "pe-x86-64", compress, {dir.File("in")});
    ASSERT_FALSE(HasFailure());

    // The headers' C library: stddef.h, stdint.h, limits.h and stdarg.h are
    // clang's own; string.h only declares what the program defines, stdlib.h
    // what the streaming read would call (the program reads no stream), and
    // sys/types.h, which zconf.h includes, is not needed.
    const std::string shim = dir.File("shim");
    std::filesystem::create_directories(shim + "/sys");
    dir.Write("shim/string.h", "#include <stddef.h>\nvoid *memcpy(void *, const void *, size_t);\n"
                               "int memcmp(const void *, const void *, size_t);\nsize_t strlen(const char *);\n");
    dir.Write("shim/stdlib.h", "#include <stddef.h>\nvoid *malloc(size_t);\nvoid free(void *);\n");
    dir.Write("shim/sys/types.h", "");
    std::vector<std::string> libraries{MakeKernel32Import(dir, "i386:x86-64")};
    if (compress == "zstd") {
        const std::string zstd = MingwZstd();
        ASSERT_FALSE(zstd.empty());
        std::filesystem::copy_file(zstd + "/include/zstd.h", shim + "/zstd.h");
        RunOk("x86_64-w64-mingw32-gcc-posix", {"-shared", "-static", "-o", dir.File("zstd.dll"), "-Wl,--whole-archive",
                                               zstd + "/lib/libzstd.a", "-Wl,--no-whole-archive"});
        libraries.push_back(MakeImportLibrary(
            dir, "zstd.dll",
            {"ZSTD_createDCtx", "ZSTD_freeDCtx", "ZSTD_decompressDCtx", "ZSTD_isError", "ZSTD_DCtx_reset",
             "ZSTD_createDDict", "ZSTD_freeDDict", "ZSTD_DCtx_refDDict"},
            "i386:x86-64"));
    } else if (compress == "zlib") {
        for (const char* header : {"zlib.h", "zconf.h"})
            std::filesystem::copy_file(mingw + "/include/" + header, shim + "/" + header);
        std::filesystem::copy_file(mingw + "/lib/zlib1.dll", dir.File("zlib1.dll"));
        libraries.push_back(MakeImportLibrary(dir, "zlib1.dll", {"uncompress"}, "i386:x86-64"));
    }
    const std::string main = dir.File("main.obj");
    RunOk("clang-cl-14", {"/nologo", "--target=x86_64-pc-windows-msvc", "/c", "/Zl", "/GS-", "/Od",
                          "-DEXPECTED_COUNT=" + std::to_string(count),
                          std::string("-DCOMPRESSED=") + (compress.empty() ? "0" : "1"), "/I" + shim,
                          "/I" + dir.Path(), dir.Write("main.c", NoCrtSource), "/Fo" + main});
    const std::string program = dir.File("check.exe");
    std::vector<std::string> link{"/nologo", "/machine:x64", "/entry:start", "/subsystem:console", "/nodefaultlib",
                                  "/out:" + program, main, dir.File("plain.o"), dir.File("packed.o")};
    link.insert(link.end(), libraries.begin(), libraries.end());
    RunOk("lld-link-14", link);
    // The DLLs beside the program, where Windows looks first.
    const TProcessResult run = RunUnderWine(program);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(WithoutCr(run.Out), "ok\n");
}

INSTANTIATE_TEST_SUITE_P(Compression, BundleLldLink, testing::Values("", "zstd", "zlib"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? info.param : "stored");
                         });

} // namespace
