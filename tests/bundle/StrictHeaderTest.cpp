// A bundle's header in a strict project: the run-time files as the tree
// holds them, and the header tessaloom-cli writes for a real bundle, each
// compiled in every C standard from C99 and every C++ one from C++98, by
// gcc and clang, for 64-bit and 32-bit x86, with each compression and for
// a bundle read from the disk, under the warnings such a project turns on,
// made errors; after globals named like every parameter and local of the
// header, which none of them may shadow. The bundle's text form, whose
// literals are longer than C asks compilers to take, and the code of the
// disk's, which calls the system, are compiled with the C ones. (Whether
// what they read is right, bundle_readback_tests say.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "BundleSupport.h"
#include "tests/object/LinkSupport.h"
#include "tests/support/SkipOnWindows.h"

namespace {

struct TStrictCase {
    const char* Source;   // "runtime", the files as they stand; "header", tessaloom-cli's
    const char* Compiler; // "gcc", "clang"
    int Bits;             // 64, 32
    const char* Compress; // "", "zstd", "zlib", or "disk" for a bundle read from the disk
};

std::string StrictCaseName(const testing::TestParamInfo<TStrictCase>& info)
{
    const TStrictCase& c = info.param;
    return std::string(c.Source) + "_" + c.Compiler + "_" + std::to_string(c.Bits) + "_" +
           (*c.Compress ? c.Compress : "stored");
}

void PrintTo(const TStrictCase& c, std::ostream* out)
{
    *out << c.Source << " " << c.Compiler << " " << c.Bits << "-bit " << (*c.Compress ? c.Compress : "stored");
}

const std::vector<std::string> StrictWarnings{"-Wall",       "-Wextra",      "-pedantic",
                                              "-Wshadow",    "-Wconversion", "-Wsign-conversion",
                                              "-Wcast-qual", "-Wundef",      "-Werror"};
// C++'s own warnings, which gcc refuses for C; clang has no -Wuseless-cast.
const std::vector<std::string> CxxWarnings{"-Wold-style-cast", "-Wzero-as-null-pointer-constant"};
const std::vector<std::string> CStandards{"c99", "c11", "c17", "c2x"};
const std::vector<std::string> CxxStandards{"c++98", "c++11", "c++14", "c++17", "c++20"};

// Ordinary names a program's globals may have, besides those of the
// header's parameters and locals.
const std::vector<std::string> OrdinaryNames{
    "p",     "h", "n",      "i",      "size", "file",   "f",    "buffer", "capacity", "path", "folder", "first",
    "count", "s", "stream", "coding", "data", "length", "name", "value",  "result",   "out",  "in",     "type"};

// Names a global cannot take beside the header at all: C's and C++'s
// words, the C library's, zstd's and zlib's that the run-time files use,
// and index, which <string.h> declares in C++ (and in GNU C); and the
// system's that the reader of the disk calls, which only the C file
// written with its header sees.
const std::set<std::string> TakenNames{
    "break",     "bool",   "case",     "char",    "class",       "const",      "continue",   "default",
    "delete",    "do",     "else",     "enum",    "extern",      "false",      "for",        "goto",
    "if",        "inline", "int",      "long",    "new",         "return",     "short",      "signed",
    "sizeof",    "static", "struct",   "switch",  "this",        "true",       "typedef",    "union",
    "unsigned",  "void",   "volatile", "while",   "size_t",      "int64_t",    "uint32_t",   "uint64_t",
    "uintptr_t", "malloc", "free",     "memcmp",  "memcpy",      "strlen",     "Bytef",      "uInt",
    "uLong",     "uLongf", "z_stream", "inflate", "inflateInit", "inflateEnd", "uncompress", "index",
    "calloc",    "realloc", "qsort",   "memmove", "memset",      "strcmp",     "strncmp",    "wchar_t",
    "errno",     "ssize_t", "DIR",     "dirent",  "opendir",     "readdir",    "closedir",   "stat",
    "lstat",     "fstat",   "open",    "read",    "close",       "pthread_mutex_t", "pthread_mutex_lock",
    "pthread_mutex_unlock", "HANDLE",  "DWORD",   "CreateFileW", "CloseHandle", "GetFileType",
    "GetFileInformationByHandle", "GetFileSizeEx", "FindFirstFileExW", "FindNextFileW", "FindClose", "ReadFile",
    "MultiByteToWideChar", "WideCharToMultiByte", "GetLastError", "AcquireSRWLockExclusive",
    "ReleaseSRWLockExclusive"};

// The names the run-time files spell in their code (comments, strings,
// numbers and preprocessor lines left out), without the '_' that ends
// their parameters' and locals' names, but the reader's own (TSLNAME_),
// those a global cannot take and zstd's and zlib's capitals (ZSTD_, Z_).
// One of its names left without its '_' is among them, so its global is
// shadowed: the compilers find it.
std::set<std::string> RuntimeNames()
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(TESSALOOM_BUNDLE_RUNTIME_DIR)) {
        const std::string text = ReadBytes(entry.path().string());
        bool lineStart = true;
        for (size_t at = 0; at < text.size();) {
            const char c = text[at];
            const size_t from = at;
            if (text.compare(at, 2, "/*") == 0) {
                at = std::min(text.find("*/", at + 2), text.size() - 2) + 2;
            } else if (c == '#' && lineStart) {
                at = std::min(text.find('\n', at), text.size());
            } else if (c == '"' || c == '\'') {
                for (++at; at < text.size() && text[at] != c; ++at)
                    at += text[at] == '\\' ? 1 : 0;
                ++at;
            } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
                while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
                    ++at;
                std::string name = text.substr(from, at - from);
                if (name.ends_with('_'))
                    name.pop_back();
                if (!std::isdigit(static_cast<unsigned char>(c)) && c != '_' && !name.starts_with("TSLNAME") &&
                    !name.starts_with("ZSTD_") && !name.starts_with("Z_") && !TakenNames.contains(name))
                    names.insert(name);
            } else {
                ++at;
            }
            if (c == '\n')
                lineStart = true;
            else if (c != ' ' && c != '\t')
                lineStart = false;
        }
    }
    return names;
}

// A program that uses the header as programs do, every function called
// once so that what the compiler makes of each (at -O2) is warned of too;
// after the globals. Its own names start with my_, which no global has.
std::string StrictProgram(const std::string& include)
{
    std::set<std::string> globals = RuntimeNames();
    globals.insert(OrdinaryNames.begin(), OrdinaryNames.end());
    std::string source = "/* A program's globals, named like the header's parameters and locals. */\nint ";
    for (const std::string& name : globals)
        source += name + (name == *globals.rbegin() ? ";\n" : ", ");
    return source + "\n#include \"" + include + R"("

static unsigned char my_buffer[64];

int main(void)
{
    size_t my_first = 0, my_count = 0, my_size = 0, my_read;
    const assets_file *my_file = assets_find("a.txt");
    assets_stream *my_stream = assets_open(assets_at(assets_count() - 1));
    const unsigned char *my_data = assets_data(my_file);
    const unsigned char *my_coded = assets_encoded(my_file, "gzip", &my_size);
    const char *my_sent = assets_negotiate(assets_find_n("a.txt", 5), "gzip, br;q=0.5");
    my_read = assets_read(my_file, my_buffer, sizeof my_buffer) + assets_list("", &my_first, &my_count);
    my_read += assets_stream_read(my_stream, my_buffer, sizeof my_buffer) + assets_size(my_file);
    my_read += assets_stream_error(my_stream) ? 1u : 0u;
    assets_close(my_stream);
    return my_read > my_size && my_data != my_coded && my_sent && *assets_path(my_file) && *assets_mime(my_file) &&
           assets_sha256(my_file) && assets_etag(my_file, "identity") && assets_mtime(my_file) >= 0;
}
)";
}

// The C compiler of a case and its C++ compiler: the machine's own for 64
// bits; for 32 bits Debian's i686 cross compilers, or clang told the
// target, which takes their C library.
std::vector<std::string> CaseCompiler(const TStrictCase& c, bool cxx)
{
    const std::string gcc = cxx ? "g++" : "gcc", clang = cxx ? "clang++" : "clang";
    if (std::string(c.Compiler) == "gcc")
        return {c.Bits == 32 ? "i686-linux-gnu-" + gcc : gcc};
    if (c.Bits == 32)
        return {clang, "--target=i686-linux-gnu"};
    return {clang};
}

class StrictHeader : public testing::TestWithParam<TStrictCase> {};

TEST_P(StrictHeader, CompilesWithoutAWarning)
{
    SKIP_ON_WINDOWS("runs Linux compilers");
    const TStrictCase& c = GetParam();
    const std::string cc = CaseCompiler(c, false).front(), cxx = CaseCompiler(c, true).front();
    std::string missing = MissingTool({cc, cxx});
    if (missing.empty() && c.Bits == 32)
        missing = MissingTool({"i686-linux-gnu-gcc"}); // the 32-bit C library comes with it
    if (!missing.empty())
        GTEST_SKIP() << missing << " is not installed";

    TScratchDir dir;
    const bool runtime = std::string(c.Source) == "runtime";
    std::string source = StrictProgram(runtime ? "BundleReader.h" : "assets.h");
    std::vector<std::string> common{"-O2", "-c", "-I", runtime ? TESSALOOM_BUNDLE_RUNTIME_DIR : dir.Path()};
    common.insert(common.end(), StrictWarnings.begin(), StrictWarnings.end());
    // What is compiled as C alone: the bundle's text form, or the code of a
    // bundle read from the disk.
    std::string textForm;
    const bool disk = std::string(c.Compress) == "disk";
    if (runtime) {
        for (size_t at = source.find("assets_"); at != std::string::npos; at = source.find("assets_", at))
            source.replace(at, 6, "TSLNAME");
        if (*c.Compress)
            common.push_back(std::string("-DTSL_WITH_") +
                             (disk ? "DISK" : std::string(c.Compress) == "zstd" ? "ZSTD" : "ZLIB"));
        if (disk)
            textForm = TESSALOOM_BUNDLE_RUNTIME_DIR "/BundleDiskUnit.c";
    } else {
        // A folder whose text form has a literal of 32,768 bytes and one
        // of several thousand, more than C99's 4095 both, compressed or
        // not: noise that never compresses, and a page that does.
        std::filesystem::create_directories(dir.File("in/img"));
        dir.Write("in/a.txt", "Hello, strict world.\n");
        std::string page, noise;
        for (int line = 0; line < 2000; ++line)
            page += "<p>line " + std::to_string(line) + "</p>\n";
        for (uint32_t x = 1; noise.size() < 40000;) {
            x = x * 1103515245u + 12345u;
            noise.push_back(static_cast<char>(x >> 24));
        }
        dir.Write("in/img/page.html", page);
        dir.Write("in/img/noise.bin", noise);
        textForm = disk ? WriteBundle(dir, "assets", "", "", {"--from-disk", dir.File("in")})
                        : WriteBundle(dir, "assets", "", c.Compress, {dir.File("in")});
        ASSERT_FALSE(HasFailure());
    }
    const std::string program = dir.Write("program.c", source);

    for (const bool asCxx : {false, true}) {
        const std::vector<std::string> compiler = CaseCompiler(c, asCxx);
        for (const std::string& standard : asCxx ? CxxStandards : CStandards) {
            SCOPED_TRACE(compiler.front() + " -std=" + standard);
            std::vector<std::string> args(compiler.begin() + 1, compiler.end());
            args.insert(args.end(), common.begin(), common.end());
            args.push_back("-std=" + standard);
            if (asCxx) {
                args.insert(args.end(), CxxWarnings.begin(), CxxWarnings.end());
                if (std::string(c.Compiler) == "gcc")
                    args.push_back("-Wuseless-cast");
                args.insert(args.end(), {"-x", "c++"});
            }
            std::vector<std::string> run = args;
            run.insert(run.end(), {program, "-o", dir.File("program.o")});
            EXPECT_EQ(RunOk(compiler.front(), run).Err, "");
            if (!textForm.empty() && !asCxx) {
                args.insert(args.end(), {textForm, "-o", dir.File("assets.o")});
                EXPECT_EQ(RunOk(compiler.front(), args).Err, "") << (disk ? "the code of the disk" : "the text form");
            }
        }
    }
}

std::vector<TStrictCase> AllStrictCases()
{
    std::vector<TStrictCase> cases;
    for (const char* source : {"runtime", "header"})
        for (const char* compiler : {"gcc", "clang"})
            for (const int bits : {64, 32})
                for (const char* compress : {"", "zstd", "zlib", "disk"})
                    cases.push_back({source, compiler, bits, compress});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Everywhere, StrictHeader, testing::ValuesIn(AllStrictCases()), StrictCaseName);

} // namespace
