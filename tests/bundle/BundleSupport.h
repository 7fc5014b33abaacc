// What the bundle tests share: a folder of awkward files, what the check
// program (check_bundle.c) must print for it, and building that program
// against a bundle.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/CliProcess.h"
#include "tests/support/ScratchDir.h"

// Fills `folder` with: two names differing only in case, names with spaces
// and non-ASCII letters, an empty file, a folder three deep, random bytes
// that never compress, 150 small text files that do, zeros, and a page
// whose extension is in capitals. Returns the number of files.
size_t MakeAwkwardFolder(const std::string& folder);

// The lines check_bundle.c prints for a bundle of `folder` with every path
// under `prefix` ("" or "p/"): the path, size and checksum of each file in
// byte order of the paths, the checksum of the data in place, its SHA-256
// as sha256sum gives it and its media type, then "end N" (the line of
// codings left out).
std::string ExpectedListing(const std::string& folder, const std::string& prefix);

// Whether `printed` is `expected`, allowing "-" for the data in place of a
// file that may be stored compressed; `compressed` also asks that at least
// one file is. The line of codings must count some when the bundle is
// compressed (its stored forms are codings) or `encoded`, else none. Says
// what differs on failure.
testing::AssertionResult SameListing(const std::string& printed, const std::string& expected, bool compressed,
                                     bool encoded = false);

// Runs tessaloom-cli --bundle writing the bundle `name` into dir/name.o,
// an object for `target` ("host", "pe-x86-64"), or into dir/name.c as C
// text when `target` is "", with its header dir/name.h, compressed with
// `compress` unless it is "", then the options and inputs `more`. Returns
// the bundle's path; the test fails, and goes on, when the tool does.
std::string WriteBundle(const TScratchDir& dir, const std::string& name, const std::string& target,
                        const std::string& compress, const std::vector<std::string>& more);

// The check program's source.
std::string CheckSource();

// The libraries a program of a bundle compressed with `compress` ("",
// "zstd" or "zlib") links: -lzstd, -lz or none; in a cross build with the
// folders of the target's own (TESSALOOM_CROSS_DEPS).
std::vector<std::string> DecompressorLibraries(const std::string& compress);

// The command of `compiler` ("gcc", "g++", "clang") building programs for
// the machine under test, which the bundles of "--object host" are for:
// the compiler itself natively; in a cross build the target's cross
// compiler, or clang told the target. Its programs run through
// RunTargetProgram.
std::vector<std::string> TargetCompiler(const std::string& compiler);
