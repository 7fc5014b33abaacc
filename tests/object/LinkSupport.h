// What the tests that hand objects to real linkers, emulators and llvm's
// readers share: the objects of one program, written by the core's writer
// into a scratch folder; the C program that checks them once linked; the
// tools, found on PATH; and the reading of llvm-readobj's and llvm-nm's
// listings.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/CliProcess.h"
#include "tests/support/ScratchDir.h"
#include "object/ObjectWriter.h"

// The full path of `tool` on PATH, or empty.
std::string ToolPath(const std::string& tool);

// The first of `tools` that is missing from PATH, or empty when all are there.
std::string MissingTool(const std::vector<std::string>& tools);

// Runs `program` and fails the test (returning the result all the same)
// unless it exits 0.
TProcessResult RunOk(const std::string& program, const std::vector<std::string>& args);

// Why this machine cannot run the programs that `probe` of script/probe
// tries ("wine": x86-64 Windows programs; "qemu-arm" and the like: Linux
// programs of another architecture under qemu-user), in one line; empty
// when it can. The answer is the one this ctest run's probe test recorded
// (the fixtures probe_wine and probe_qemu), or, for a test program run by
// hand, a probe run now.
std::string ProbeFailure(const std::string& probe);

// A Linux program linked for `target` runs as the machine under test runs
// its own programs (RunTargetProgram) when `target` is its own, and under
// `emulator`, qemu-user, with `emulatorArgs` before the program otherwise.
// Why it cannot run here, empty when it can: a missing tool or the probe's
// answer.
std::string CannotRunProgramOf(const TObjectTarget& target, const std::string& emulator);
TProcessResult RunProgramOf(const TObjectTarget& target, const std::string& emulator,
                            const std::vector<std::string>& emulatorArgs, const std::string& program);

// Runs the tessaloom-cli under test (through the emulator of a cross build)
// and fails the test unless it exits 0.
TProcessResult RunCliOk(const std::vector<std::string>& args);

// The objects of the checking program, each array in a file of its own
// (name.o), written for `target` in `dir`:
//   blob_const  const, aligned, padded to 16: every byte value, then "xyz"
//   blob_data   writable: the five bytes of FiveBytes
//   tiny_a      const, unaligned: "a"
//   tiny_b      const, unaligned: "bcd"
//   parts       one const section aligned to 16 (PartsBytes) with three
//               symbols: part_head at 0, part_table at 16, part_tail at 40
//   unused      const, referenced by nothing (with `withUnused`)
// The paths come in that order.
std::vector<std::string> WriteProgramObjects(const TScratchDir& dir, const TObjectTarget& target,
                                             bool withUnused = false);

// The bytes each array must hold, padding included.
std::string BlobConstBytes();
std::string BlobDataBytes();
std::string PartsBytes();

// The checking program's C source. Its `int check(void)` returns 0 when
// every array holds its bytes, blob_const is aligned to 8, blob_data can be
// written, tiny_b follows tiny_a with no gap (unaligned data is packed),
// and the parts keep their distances and part_table its alignment;
// otherwise the number of the first check that failed.
enum class TProgramEntry {
    Main,          // int main, printing "ok" or the failed check
    WindowsNoCrt,  // void __stdcall start: kernel32 only, "ok" by WriteFile, ExitProcess
    None,          // check alone, the entry point of a program linked and not run
};
std::string CheckProgramSource(TProgramEntry entry);

// An import library for lld-link of the functions `exports` of `dll`,
// made with llvm-dlltool for `machine` (its -m: i386, i386:x86-64, arm64)
// into `dir`; 32-bit x86 names carry their __stdcall decoration (Name@4).
std::string MakeImportLibrary(const TScratchDir& dir, const std::string& dll,
                              const std::vector<std::string>& exports, const std::string& machine);

// The kernel32 import library the WindowsNoCrt program needs.
std::string MakeKernel32Import(const TScratchDir& dir, const std::string& machine);

// A symbol as llvm-nm lists it.
struct TNmSymbol {
    uint64_t Address = 0;
    uint64_t Size = 0; // with --print-size, where the format records sizes
    char Type = '?';
};
std::map<std::string, TNmSymbol> NmSymbols(const std::string& file, bool withSizes = false);

// The block of llvm-readobj's listing `text` that opens with the line
// `opener` ("Section {", "Symbol {") and holds a line starting with
// `line`; its lines trimmed. Empty when there is none.
std::vector<std::string> ReadobjBlock(const std::string& text, const std::string& opener,
                                      const std::string& line);

// Whether one of `lines` starts with `start`.
bool HasLine(const std::vector<std::string>& lines, const std::string& start);

// The bytes of llvm-readobj's --hex-dump listing.
std::string HexDumpBytes(const std::string& listing);

// A CRT-free Windows program (TProgramEntry::WindowsNoCrt) compiled by
// clang-cl for `triple` and linked by lld-link, the MSVC-compatible linker,
// for `machine` (/machine: x64, x86, arm64) with `objects` and the extra
// `linkFlags`; kernel32 comes from an import library made for
// `dlltoolMachine`. Returns the program's path; the test fails when a step
// does.
std::string LinkWithLldLink(const TScratchDir& dir, const std::vector<std::string>& objects,
                            const std::string& triple, const std::string& machine,
                            const std::string& dlltoolMachine, const std::vector<std::string>& linkFlags = {});

// The programs LinkWithLldLink runs.
inline const std::vector<std::string> LldLinkTools{"clang-cl-14", "lld-link-14", "llvm-dlltool-14"};
