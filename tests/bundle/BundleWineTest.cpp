// Bundles in Windows programs, run under wine: pe-x86-64 objects and the C
// text, stored, zstd and zlib, with content-codings too, linked by
// mingw-w64's gcc with the check program (check_bundle.c; zstd from
// script/zstd-windows, zlib from Debian's mingw-w64 package); and bundles,
// stored, zstd and zlib, linked by lld-link, the MSVC-compatible linker,
// with a program that clang-cl compiles without a C runtime, and with the
// check program itself, compiled by clang-cl against msvcrt.dll.
//
// The tests of this program share one wine prefix and do not run at the
// same time (a ctest resource lock), so the first creates it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <utility>

#include "BundleSupport.h"
#include "DiskSession.h"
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
    if (const std::string cannot = ProbeFailure("wine"); !cannot.empty())
        GTEST_SKIP() << cannot;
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
                                         TWineCase{"object", "", "br,gzip,zstd"},
                                         TWineCase{"text", "zlib", "br,gzip,zstd"}),
                         [](const testing::TestParamInfo<TWineCase>& info) {
                             std::string name = std::string(info.param.Form) + "_" +
                                                (*info.param.Compress ? info.param.Compress : "stored");
                             if (*info.param.Encodings)
                                 name += "_encoded";
                             return name;
                         });

// A bundle read from the disk in a Windows program, built by mingw-w64 and
// run under wine: its calls of Windows (FindFirstFileExW, CreateFileW,
// ReadFile, the UTF-8 of the stored paths turned into UTF-16 and back) list
// and read the folder as the tool's walk takes it, a non-ASCII name too,
// and see it change while the program runs. The tool is this build's, so
// the folder's absolute path is a Unix one, which wine finds on the drive
// of the root.
TEST(BundleWine, MingwProgramReadsTheDisk)
{
    SKIP_ON_WINDOWS("runs Linux builds of mingw-w64 and wine");
    const std::string missing = MissingTool({"x86_64-w64-mingw32-gcc-posix", "wine"});
    if (!missing.empty())
        GTEST_SKIP() << missing << " is not installed";
    TScratchDir dir;
    const std::string folder = dir.File("in");
    MakeSessionFolder(folder);
    WriteBytes(folder + "/sub/\xC3\xBCn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9.txt", "a name that is not ASCII");
    std::filesystem::create_directories(dir.File("out"));
    RunCliOk({"--bundle", "--from-disk", "-n", "assets", "-o", dir.File("out/assets.c"), "--header",
              dir.File("out/assets.h"), "--exclude", "*.tmp", folder});
    dir.Write("check_bundle.c", CheckSource());
    dir.Write("disk_session.c", ReadBytes(TESSALOOM_BUNDLE_TEST_DIR "/disk_session.c"));
    RunOk("x86_64-w64-mingw32-gcc-posix",
          {"-std=c99", "-Wall", "-Wextra", "-pedantic", "-Wconversion", "-Wsign-conversion", "-Werror", "-static",
           "-I", dir.File("out"), dir.File("disk_session.c"), dir.File("out/assets.c"), "-o", dir.File("session.exe")});
    std::filesystem::create_directories(TESSALOOM_BUNDLE_WINE_PREFIX);
    TSession session(dir.File("session.exe"), {"env", "WINEPREFIX=" TESSALOOM_BUNDLE_WINE_PREFIX, "WINEDEBUG=-all",
                                               "WINEDLLOVERRIDES=mscoree,mshtml=", "wine"});
    EditWhileItRuns(session, folder);
    EXPECT_EQ(session.Ask("time a.txt"), "0\n") << "a time without --mtime";
    // Windows follows a link to a folder: two that lead back up would make
    // the walk endless; the folder that holds itself is left out, as the
    // tool refuses it.
    std::filesystem::create_directory_symlink(".", folder + "/l");
    std::filesystem::create_directory_symlink(".", folder + "/m");
    EXPECT_EQ(session.Ask("time a.txt"), "0\n");
    EXPECT_EQ(session.Ask("time l/a.txt"), "none\n");
}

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

// The functions a DLL exports, as llvm-readobj lists them.
std::vector<std::string> ExportsOf(const std::string& dll)
{
    const TProcessResult listed = RunOk("llvm-readobj-14", {"--coff-exports", dll});
    std::vector<std::string> names;
    std::stringstream lines(listed.Out);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("Name: ");
        if (at != std::string::npos)
            names.push_back(line.substr(at + 6));
    }
    EXPECT_FALSE(names.empty()) << dll;
    return names;
}

// What a clang-cl program of a bundle compressed with `compress` needs and
// is missing, or empty when all is there.
std::string MissingForLldLink(const std::string& compress)
{
    std::vector<std::string> tools = LldLinkTools;
    tools.insert(tools.end(), {"llvm-readobj-14", "wine"});
    if (compress == "zstd")
        tools.push_back("x86_64-w64-mingw32-gcc-posix");
    std::string missing = MissingTool(tools);
    if (missing.empty() && compress == "zlib" && !std::filesystem::exists(std::string(MingwRoot) + "/lib/zlib1.dll"))
        missing = "libz-mingw-w64";
    return missing;
}

// The decompressor of a bundle compressed with `compress` ("", "zstd",
// "zlib") for a clang-cl program: its headers into the folder `shim`, its
// DLL into `dir`, beside the program, where Windows looks first; returns
// the import library of all the DLL exports (none for ""). The DLLs are
// made by mingw-w64, called through import libraries that llvm-dlltool
// makes: plain C functions have one calling convention on x86-64 Windows
// whichever compiler made them. zlib1.dll is Debian's; the zstd DLL is
// linked here from script/zstd-windows's static library, every function
// exported.
std::vector<std::string> DecompressorImports(const TScratchDir& dir, const std::string& compress,
                                             const std::string& shim)
{
    std::string dll;
    if (compress == "zstd") {
        const std::string zstd = MingwZstd();
        if (zstd.empty())
            return {};
        std::filesystem::copy_file(zstd + "/include/zstd.h", shim + "/zstd.h");
        dll = dir.File("zstd.dll");
        RunOk("x86_64-w64-mingw32-gcc-posix", {"-shared", "-static", "-o", dll, "-Wl,--whole-archive",
                                               zstd + "/lib/libzstd.a", "-Wl,--no-whole-archive"});
    } else if (compress == "zlib") {
        const std::string mingw = MingwRoot;
        for (const char* header : {"zlib.h", "zconf.h"})
            std::filesystem::copy_file(mingw + "/include/" + header, shim + "/" + header);
        dll = dir.File("zlib1.dll");
        std::filesystem::copy_file(mingw + "/lib/zlib1.dll", dll);
    } else {
        return {};
    }
    const std::string name = std::filesystem::path(dll).filename().string();
    return {MakeImportLibrary(dir, name, ExportsOf(dll), "i386:x86-64")};
}

std::string CompressionName(const testing::TestParamInfo<const char*>& info)
{
    return *info.param ? info.param : "stored";
}

class BundleLldLink : public testing::TestWithParam<const char*> {};

TEST_P(BundleLldLink, ProgramWithoutRuntimeReadsEveryFile)
{
    SKIP_ON_WINDOWS("runs Linux builds of LLVM, mingw-w64 and wine");
    const std::string compress = GetParam();
    const std::string missing = MissingForLldLink(compress);
    if (!missing.empty())
        GTEST_SKIP() << missing << " is not installed";
    if (const std::string cannot = ProbeFailure("wine"); !cannot.empty())
        GTEST_SKIP() << cannot;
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
    std::vector<std::string> libraries = DecompressorImports(dir, compress, shim);
    ASSERT_FALSE(HasFailure());
    libraries.push_back(MakeKernel32Import(dir, "i386:x86-64"));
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
    const TProcessResult run = RunUnderWine(program);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(WithoutCr(run.Out), "ok\n");
}

INSTANTIATE_TEST_SUITE_P(Compression, BundleLldLink, testing::Values("", "zstd", "zlib"), CompressionName);

// The C library that check_bundle.c and the header call, by the header
// that declares each: shim headers declare them, and an import library
// takes them from msvcrt.dll, which Windows and wine both have.
struct TCrtFunction {
    const char* Header;
    const char* Name;
    const char* Declaration;
};
constexpr TCrtFunction CrtFunctions[] = {
    {"stdio.h", "printf", "int printf(const char *, ...);"},
    {"stdlib.h", "malloc", "void *malloc(size_t);"},
    {"stdlib.h", "free", "void free(void *);"},
    {"stdlib.h", "exit", "void exit(int);"},
    {"string.h", "memcpy", "void *memcpy(void *, const void *, size_t);"},
    {"string.h", "memcmp", "int memcmp(const void *, const void *, size_t);"},
    {"string.h", "strlen", "size_t strlen(const char *);"},
    {"string.h", "strcmp", "int strcmp(const char *, const char *);"},
    {"string.h", "strncmp", "int strncmp(const char *, const char *, size_t);"},
    {"string.h", "strcat", "char *strcat(char *, const char *);"},
};

// The program's start: main's status to exit, which flushes what printf
// holds.
constexpr const char* CheckEntrySource = R"(#include <stdlib.h>
int main(void);
void __stdcall start(void)
{
    exit(main());
}
)";

class BundleLldLinkCheck : public testing::TestWithParam<const char*> {};

// A bundle with every coding made anew (and, compressed with zlib, its
// stored streams as "deflate"): the codings, their tags and the hashes
// read as check_bundle.c checks them on Linux.
TEST_P(BundleLldLinkCheck, CheckProgramReadsCodingsTagsAndHashes)
{
    SKIP_ON_WINDOWS("runs Linux builds of LLVM, mingw-w64 and wine");
    const std::string compress = GetParam();
    const std::string missing = MissingForLldLink(compress);
    if (!missing.empty())
        GTEST_SKIP() << missing << " is not installed";
    TScratchDir dir;
    const std::string folder = dir.File("in");
    MakeAwkwardFolder(folder);
    WriteBundle(dir, "assets", "pe-x86-64", compress, {"--encodings", "br,gzip,zstd", folder});
    ASSERT_FALSE(HasFailure());

    const std::string shim = dir.File("shim");
    std::filesystem::create_directories(shim + "/sys");
    dir.Write("shim/sys/types.h", "");
    std::map<std::string, std::string> headers;
    std::vector<std::string> crt;
    for (const TCrtFunction& f : CrtFunctions) {
        std::string& text = headers[f.Header];
        if (text.empty())
            text = "#include <stddef.h>\n";
        text += std::string(f.Declaration) + "\n";
        crt.push_back(f.Name);
    }
    for (const auto& [header, text] : headers)
        dir.Write("shim/" + header, text);
    std::vector<std::string> libraries = DecompressorImports(dir, compress, shim);
    ASSERT_FALSE(HasFailure());
    libraries.push_back(MakeImportLibrary(dir, "msvcrt.dll", crt, "i386:x86-64"));

    // The check program's buffer of 4 KiB on the stack would ask for a
    // stack probe (__chkstk), which only a C runtime has: /Gs moves the
    // probe's threshold past it.
    std::vector<std::string> objects;
    for (const auto& [name, source] : {std::pair{"check", CheckSource()}, std::pair{"entry", std::string(CheckEntrySource)}}) {
        objects.push_back(dir.File(std::string(name) + ".obj"));
        RunOk("clang-cl-14", {"/nologo", "--target=x86_64-pc-windows-msvc", "/c", "/Zl", "/GS-", "/Gs65536", "/Od",
                              "/W4", "/WX", "/I" + shim, "/I" + dir.Path(),
                              dir.Write(std::string(name) + ".c", source), "/Fo" + objects.back()});
    }
    const std::string program = dir.File("check.exe");
    std::vector<std::string> link{"/nologo", "/machine:x64", "/entry:start", "/subsystem:console", "/nodefaultlib",
                                  "/out:" + program, dir.File("assets.o")};
    link.insert(link.end(), objects.begin(), objects.end());
    link.insert(link.end(), libraries.begin(), libraries.end());
    RunOk("lld-link-14", link);
    const TProcessResult run = RunUnderWine(program);
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_TRUE(SameListing(WithoutCr(run.Out), ExpectedListing(folder, ""), !compress.empty(), true));
}

INSTANTIATE_TEST_SUITE_P(Compression, BundleLldLinkCheck, testing::Values("", "zstd", "zlib"), CompressionName);

} // namespace
