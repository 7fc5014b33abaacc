/*
 * Builds, links and inspects the small program that the link tests share. WriteProgramObjects
 * turns fixed byte strings into object files, and CheckProgramSource puts the expected bytes into
 * C source that compares them at run time, so a change to one side needs the same change on the
 * other. LinkWithLldLink joins both into a Windows program, making the import library on the way.
 * RunOk, under most of these steps, records a failure in the current test but still returns, so a
 * caller goes on unless it looks at the exit code. The remaining functions find tools and cut text
 * listings into values.
 */
#include "LinkSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Formats bytes as the inside of a C array initializer, sixteen to a line. The comma after the
// last one is valid C.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Where char is signed, a byte such as 0xF0 would be negative and index before the start
        // of `digits`; as uint8_t it gives 15 and 0, hence "f0".
        const auto b = static_cast<uint8_t>(bytes[i]);
        text += i % 16 == 0 ? "\n    " : " ";
        text += "0x";
        text += digits[b >> 4];
        text += digits[b & 15];
        text += ',';
    }
    return text;
}

std::string Trimmed(const std::string& line)
{
    const size_t start = line.find_first_not_of(" \t\r");
    // A blank line must leave here, since substr throws when it is given npos as its start.
    if (start == std::string::npos)
        return {};
    return line.substr(start, line.find_last_not_of(" \t\r") - start + 1);
}

std::string WriteOne(const TScratchDir& dir, const TObjectTarget& target, const std::string& name,
                     const std::string& bytes, const SaveOptions& options)
{
    TStringSink sink;
    // Pointer and length are passed together, so zero bytes inside the contents count like the
    // others.
    WriteObject({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, sink, options, target);
    return dir.Write(name + ".o", sink.Text());
}

// Three symbols over one section, its bytes written in small pieces: what
// a table of several parts is made of.
std::string WriteParts(const TScratchDir& dir, const TObjectTarget& target)
{
    const std::string bytes = PartsBytes();
    TObjectSection section;
    section.Name = "parts";
    section.Size = bytes.size();
    section.ReadOnly = true;
    section.Alignment = 16;
    // Name, offset and size of each symbol, listed out of address order. The offsets must agree
    // with the layout PartsBytes builds.
    section.Symbols = {{"part_tail", 40, 3}, {"part_head", 0, 5}, {"part_table", 16, 16}};
    // Captures a copy of the bytes, so the callback does not depend on the local string.
    section.WriteBytes = [bytes](TOutputSink& out) {
        // The 43 bytes go out as six pieces of 7 and one of 1. The piece from 14 to 21 runs across
        // the start of part_table at 16, so writes and symbols do not line up.
        for (size_t at = 0; at < bytes.size(); at += 7)
            out.WriteBuffer(bytes.data() + at, std::min<size_t>(7, bytes.size() - at));
    };
    TStringSink sink;
    WriteObjectSection(section, target, sink);
    return dir.Write("parts.o", sink.Text());
}

// The result is 259 bytes long, no multiple of 16, which gives the padding of blob_const something
// to do.
std::string AllByteValues()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes + "xyz";
}

} // namespace

std::string ToolPath(const std::string& tool)
{
    const char* path = std::getenv("PATH");
    // An unset PATH reads as an empty one: the loop finds no folder and the tool counts as
    // missing.
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry in PATH means the current folder, by POSIX convention.
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / tool;
        std::error_code error;
        // The overload with an error code returns false for a folder that cannot be read, where
        // the other would throw.
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.string();
    }
    return {};
}

std::string MissingTool(const std::vector<std::string>& tools)
{
    for (const std::string& tool : tools)
        if (ToolPath(tool).empty())
            return tool;
    return {};
}

TProcessResult RunOk(const std::string& program, const std::vector<std::string>& args)
{
    TProcessResult result = RunProcess(program, args);
    std::string command = program;
    for (const std::string& a : args)
        command += " " + a;
    // EXPECT, not ASSERT, because a function that returns a value cannot use ASSERT; the result
    // goes back to the caller even after a failure.
    EXPECT_EQ(result.ExitCode, 0) << command << "\nstdout: " << result.Out << "\nstderr: " << result.Err;
    return result;
}

std::string ProbeFailure(const std::string& probe)
{
    std::string answer;
    std::ifstream recorded(std::filesystem::path(TESSALOOM_PROBE_DIR) / probe, std::ios::binary);
    // A record that opens is taken as the answer even when it is empty, which means the programs
    // can run.
    if (recorded) {
        answer.assign(std::istreambuf_iterator<char>(recorded), std::istreambuf_iterator<char>());
    } else {
        const TProcessResult run = RunProcess(TESSALOOM_PROBE, {probe});
        // Exit code 0 leaves the answer empty. Otherwise the probe's output is the reason, and
        // when it printed none, its error output is used with the probe's name, so that a broken
        // probe does not pass for a success.
        if (run.ExitCode != 0)
            answer = run.Out.empty() ? "script/probe " + probe + " failed: " + run.Err : run.Out;
    }
    // Line ends are cut off so that a record holding only a newline also counts as empty.
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    return answer;
}

std::string CannotRunProgramOf(const TObjectTarget& target, const std::string& emulator)
{
    // Compares addresses, not contents: `target` must be the table's own entry, as a copy would
    // never count as the host.
    if (HostObjectTarget() == &target)
        return {};
    if (ToolPath(emulator).empty())
        return "needs " + emulator + " (script/bootstrap installs it)";
    return ProbeFailure(emulator);
}

TProcessResult RunProgramOf(const TObjectTarget& target, const std::string& emulator,
                            const std::vector<std::string>& emulatorArgs, const std::string& program)
{
    // The same test as in CannotRunProgramOf; the two must agree, or a program would be started in
    // a way that was not checked beforehand.
    if (HostObjectTarget() == &target)
        return RunTargetProgram(program, {});
    std::vector<std::string> args = emulatorArgs;
    args.push_back(program);
    return RunProcess(emulator, args);
}

TProcessResult RunCliOk(const std::vector<std::string>& args)
{
    const std::vector<std::string> command = CliCommand();
    // The first element of the command is the program to start; the others have to stay ahead of
    // the caller's arguments.
    std::vector<std::string> all(command.begin() + 1, command.end());
    all.insert(all.end(), args.begin(), args.end());
    return RunOk(command.front(), all);
}

std::string BlobConstBytes()
{
    return AllByteValues() + std::string(13, '\0'); // 259 bytes padded to 272
}

std::string BlobDataBytes()
{
    return FiveBytes;
}

std::string PartsBytes()
{
    std::string bytes = "head!" + std::string(11, '\0'); // part_head, then the gap to 16
    for (int i = 0; i < 16; ++i)
        bytes += static_cast<char>(0xF0 + i); // part_table
    // The table ends at 32, so eight zero bytes bring the tail to 40 and the whole to 43 bytes.
    return bytes + std::string(8, '\0') + "end"; // part_tail at 40
}

std::vector<std::string> WriteProgramObjects(const TScratchDir& dir, const TObjectTarget& target, bool withUnused)
{
    SaveOptions blobConst;
    blobConst.ArrayName = "blob_const";
    blobConst.ConstQualifier = true;
    blobConst.Align = true;
    blobConst.PadFile = true;
    blobConst.PadFileBoundary = 16;
    SaveOptions blobData;
    // Left without ConstQualifier, because the checking program writes to this array.
    blobData.ArrayName = "blob_data";
    SaveOptions tinyA;
    tinyA.ArrayName = "tiny_a";
    tinyA.ConstQualifier = true;
    // Neither tiny array asks for alignment: tiny_b has to start one byte after tiny_a.
    SaveOptions tinyB = tinyA;
    tinyB.ArrayName = "tiny_b";
    SaveOptions unused = tinyA;
    unused.ArrayName = "unused";

    // The order matters to the link: linkers lay out like sections in input order, and the check
    // for a gap needs tiny_b right behind tiny_a.
    std::vector<std::string> paths{
        WriteOne(dir, target, "blob_const", AllByteValues(), blobConst),
        WriteOne(dir, target, "blob_data", BlobDataBytes(), blobData),
        WriteOne(dir, target, "tiny_a", "a", tinyA),
        WriteOne(dir, target, "tiny_b", "bcd", tinyB),
    };
    paths.push_back(WriteParts(dir, target));
    if (withUnused)
        paths.push_back(WriteOne(dir, target, "unused", "never used", unused));
    return paths;
}

std::string CheckProgramSource(TProgramEntry entry)
{
    // The expected bytes are compiled in as arrays, and the comparison takes its length from them,
    // so the padding of blob_const is checked too.
    std::string source = R"c(#include <stddef.h>

extern const unsigned char blob_const[];
extern unsigned char blob_data[];
extern const unsigned char tiny_a[], tiny_b[];
extern const unsigned char part_head[], part_table[], part_tail[];

static const unsigned char want_const[] = {)c" +
                         Hex(BlobConstBytes()) + R"c(
};
static const unsigned char want_data[] = {)c" +
                         Hex(BlobDataBytes()) + R"c(
};

static int same(const unsigned char* a, const unsigned char* b, size_t n)
{
    size_t i;
    for (i = 0; i < n; ++i)
        if (a[i] != b[i])
            return 0;
    return 1;
}

int check(void)
{
    if (!same(blob_const, want_const, sizeof want_const))
        return 1;
    if ((size_t)blob_const % 8 != 0)
        return 2;
    if (!same(blob_data, want_data, sizeof want_data))
        return 3;
    blob_data[0] ^= 0xFF; /* faults if the data landed in read-only memory */
    if (blob_data[0] != (unsigned char)(want_data[0] ^ 0xFF))
        return 4;
    if (tiny_a[0] != 'a' || !same(tiny_b, (const unsigned char*)"bcd", 3))
        return 5;
    if ((size_t)tiny_b != (size_t)tiny_a + 1)
        return 6; /* a gap: unaligned data was aligned */
    if (!same(part_head, (const unsigned char*)"head!", 5) || part_table[0] != 0xF0 || part_table[15] != 0xFF ||
        !same(part_tail, (const unsigned char*)"end", 3))
        return 7;
    if ((size_t)part_table % 16 != 0 || (size_t)part_table != (size_t)part_head + 16 ||
        (size_t)part_tail != (size_t)part_head + 40)
        return 8; /* the parts of one section moved apart */
    return 0;
}
)c";
    switch (entry) {
    case TProgramEntry::Main:
        source += R"c(
#include <stdio.h>

int main(void)
{
    int failed = check();
    if (failed)
        printf("check %d failed\n", failed);
    else
        puts("ok");
    return failed;
}
)c";
        break;
    case TProgramEntry::WindowsNoCrt:
        // The three functions are declared by hand, so no Windows header is needed. A failed check
        // prints nothing and shows only in the exit code. With no runtime to return to, `start`
        // has to end in ExitProcess.
        source += R"c(
typedef void* HANDLE;
__declspec(dllimport) HANDLE __stdcall GetStdHandle(unsigned long handle);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

void __stdcall start(void)
{
    int failed = check();
    unsigned long written;
    if (!failed)
        WriteFile(GetStdHandle((unsigned long)-11), "ok\n", 3, &written, NULL);
    ExitProcess((unsigned int)failed);
}
)c";
        break;
    case TProgramEntry::None:
        break;
    }
    return source;
}

std::string MakeImportLibrary(const TScratchDir& dir, const std::string& dll,
                              const std::vector<std::string>& exports, const std::string& machine)
{
    // "kernel32.dll" gives "kernel32"; a name without a dot is used whole, as substr accepts npos
    // for a length.
    const std::string base = dll.substr(0, dll.find('.'));
    std::string def = "LIBRARY " + dll + "\nEXPORTS\n";
    for (const std::string& name : exports)
        def += name + "\n";
    const std::string lib = dir.File(base + ".lib");
    std::vector<std::string> args{"-m", machine, "-d", dir.Write(base + ".def", def), "-l", lib};
    // 32-bit x86 imports carry their __stdcall decoration in the library
    // (_ExitProcess@4) and name the DLL's export without it (-k).
    if (machine == "i386")
        args.push_back("-k");
    RunOk("llvm-dlltool-14", args);
    return lib;
}

std::string MakeKernel32Import(const TScratchDir& dir, const std::string& machine)
{
    // The number after @ is the size of the arguments on the stack: WriteFile takes five of 4
    // bytes, hence @20. The names must cover what the WindowsNoCrt source declares.
    if (machine == "i386")
        return MakeImportLibrary(dir, "kernel32.dll", {"GetStdHandle@4", "WriteFile@20", "ExitProcess@4"}, machine);
    return MakeImportLibrary(dir, "kernel32.dll", {"GetStdHandle", "WriteFile", "ExitProcess"}, machine);
}

std::map<std::string, TNmSymbol> NmSymbols(const std::string& file, bool withSizes)
{
    std::vector<std::string> args;
    if (withSizes)
        args.push_back("--print-size");
    args.push_back(file);
    const TProcessResult listed = RunOk("llvm-nm-14", args);
    std::map<std::string, TNmSymbol> symbols;
    std::stringstream lines(listed.Out);
    std::string line;
    while (std::getline(lines, line)) {
        std::stringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        // An undefined symbol has only its type and name, two words. A defined one has three, or
        // four when the size stands between address and type.
        if (w.size() < 3) // undefined: no address
            continue;
        TNmSymbol s;
        s.Address = std::stoull(w[0], nullptr, 16);
        if (w.size() == 4)
            s.Size = std::stoull(w[1], nullptr, 16);
        // Counted from the end, since a size column shifts the type's place from the front.
        s.Type = w[w.size() - 2][0];
        // When a name is listed more than once, the last entry wins.
        symbols[w.back()] = s;
    }
    return symbols;
}

std::vector<std::string> ReadobjBlock(const std::string& text, const std::string& opener, const std::string& line)
{
    std::stringstream lines(text);
    std::string raw;
    std::vector<std::string> block;
    int depth = 0;
    while (std::getline(lines, raw)) {
        const std::string l = Trimmed(raw);
        if (depth == 0) {
            // Only braces count towards the depth, so a block inside a list opened with "[" is
            // still found at depth 0.
            if (l == opener) {
                block = {l};
                depth = 1;
            }
            continue;
        }
        block.push_back(l);
        // The depth drops on each closing brace, and `line` is looked for only when the block
        // itself closes. A block without it is dropped and the search goes on. An empty `line`
        // accepts the first block.
        if (!l.empty() && l.back() == '{')
            ++depth;
        else if (l == "}" && --depth == 0 && HasLine(block, line))
            return block;
    }
    return {};
}

bool HasLine(const std::vector<std::string>& lines, const std::string& start)
{
    // An empty `start` matches any line; a line shorter than `start` never matches.
    for (const std::string& l : lines)
        if (l.compare(0, start.size(), start) == 0)
            return true;
    return false;
}

std::string HexDumpBytes(const std::string& listing)
{
    // "0x00000000 48656c6c 6f2100ff 80000000          Hello!......": the
    // address, then four groups of up to eight digits in fixed columns.
    std::string bytes;
    std::stringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        // Skips headings and blank lines, and keeps substr below from starting past the end of a
        // short line.
        if (line.compare(0, 2, "0x") != 0 || line.size() < 12)
            continue;
        // The address and a space fill columns 0 to 10; four groups of 8 digits with three spaces
        // between them make 35. The text column lies beyond, so its letters are not read as
        // digits.
        const std::string digits = line.substr(11, 35);
        std::string pair;
        for (const char c : digits) {
            if (c == ' ')
                continue;
            // Two digits make one byte: "48" becomes 0x48, the letter H.
            pair += c;
            if (pair.size() == 2) {
                bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
                pair.clear();
            }
        }
    }
    return bytes;
}

std::string LinkWithLldLink(const TScratchDir& dir, const std::vector<std::string>& objects,
                            const std::string& triple, const std::string& machine,
                            const std::string& dlltoolMachine, const std::vector<std::string>& linkFlags)
{
    const std::string source = dir.Write("main.c", CheckProgramSource(TProgramEntry::WindowsNoCrt));
    const std::string main = dir.File("main.obj");
    // No C runtime (/Zl), no stack cookies that would need one (/GS-), and
    // no optimization that would turn the loops into calls to memcmp (/Od).
    RunOk("clang-cl-14", {"/nologo", "--target=" + triple, "/c", "/Zl", "/GS-", "/Od", source, "/Fo" + main});
    const std::string program = dir.File("check.exe");
    // The entry name must match the function `start` in the generated source, as no runtime
    // supplies another entry point.
    std::vector<std::string> args{"/nologo", "/machine:" + machine, "/entry:start", "/subsystem:console",
                                  "/nodefaultlib", "/out:" + program, main};
    args.insert(args.end(), objects.begin(), objects.end());
    // The architecture arrives in three spellings, one for each tool: the compiler's triple, the
    // linker's /machine value and llvm-dlltool's -m name. They must all mean the same machine.
    args.push_back(MakeKernel32Import(dir, dlltoolMachine));
    args.insert(args.end(), linkFlags.begin(), linkFlags.end());
    RunOk("lld-link-14", args);
    return program;
}
