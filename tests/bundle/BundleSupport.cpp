/*
 * Makes the input folder for the bundle tests, runs the bundler on it and judges what the check
 * program prints. MakeAwkwardFolder fills a folder, WriteBundle packs it, and TargetCompiler,
 * CheckSource and DecompressorLibraries supply what a test needs to build the check program.
 * ExpectedListing then derives the listing from the folder on disk, so a test must leave the
 * folder unchanged until that call, and SameListing compares it with the printed one. The helpers
 * share no state except the files in the test's directory.
 */
#include "BundleSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// FNV-1a in 32 bits, printed as eight hex digits: each byte is XORed in before the multiplication,
// which wraps modulo 2^32. The cast to uint8_t keeps bytes from 0x80 up from being sign-extended
// where char is signed. Empty input gives the starting value, 811c9dc5.
std::string Fnv(const std::string& bytes)
{
    uint32_t hash = 2166136261u;
    for (const char c : bytes)
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(hash));
    return text;
}

// The fields of a line of the listing.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    // An empty field between two tabs is kept, but one after a final tab is not.
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

// The media type the built-in table gives the awkward folder's names.
std::string TypeOf(const std::string& path)
{
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole path is the name.
    std::string extension = path.substr(path.rfind('/') + 1);
    const size_t dot = extension.rfind('.');
    // A leading dot starts no extension: ".txt" has none, while "res/page.HTML" gives "HTML",
    // lowered below to match "html".
    extension = dot == std::string::npos || dot == 0 ? "" : extension.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "txt" ? "text/plain" : extension == "html" ? "text/html" : "application/octet-stream";
}

// sha256sum's hash of each regular file beneath `folder`, by its path below
// it.
std::map<std::string, std::string> Sha256sums(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            paths.push_back(fs::relative(entry.path(), folder).generic_string());
    std::map<std::string, std::string> sums;
    // With no file arguments sha256sum would read standard input instead.
    if (paths.empty())
        return sums;
    // Run inside the folder, so that the names it prints are the relative paths used as keys.
    const TProcessResult run = RunProcess("sha256sum", paths, TProcessSetup::InDir(folder));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    std::stringstream in(run.Out);
    std::string line;
    while (std::getline(in, line))
        if (line.size() > 66)
            sums[line.substr(66)] = line.substr(0, 64); // "<64 hex digits>  <path>"
    return sums;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Drops the carriage return of a CRLF line end, so such output compares equal to plain
        // newlines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

} // namespace

size_t MakeAwkwardFolder(const std::string& folder)
{
    // The fixed seed gives the same bytes on every run. The noise and the words draw from one
    // sequence, so an added draw changes all content generated after it.
    std::mt19937 random(31);
    std::string noise(300 * 1024, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    fs::create_directories(folder + "/deep/er/still");
    fs::create_directories(folder + "/text");
    // The literal is split because a hex escape takes every hex digit that follows: "\xAF" would
    // swallow the "c".
    fs::create_directories(folder + "/\xC3\xBCn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9");
    // This name and the next differ only in case, so they need a file system that tells them
    // apart.
    WriteBytes(folder + "/A.txt", "upper");
    WriteBytes(folder + "/a.txt", "lower");
    WriteBytes(folder + "/with space.txt", "spaced");
    WriteBytes(folder + "/\xC3\xBCn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9/\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.txt", "cyrillic");
    WriteBytes(folder + "/empty", "");
    WriteBytes(folder + "/page.HTML", "<!DOCTYPE html>\n<title>upper-case extension</title>\n");
    WriteBytes(folder + "/deep/er/still/noise.bin", noise);
    WriteBytes(folder + "/zeros.bin", std::string(64 * 1024, '\0'));
    const char* words[] = {"loom ", "weft ", "warp ", "shuttle ", "heddle ", "reed ", "\n"};
    // The texts grow from 200 words to 1243, for i = 149.
    for (int i = 0; i < 150; ++i) {
        std::string text;
        for (int w = 0; w < 200 + i * 7; ++w)
            text += words[random() % 7];
        WriteBytes(folder + "/text/t" + std::to_string(i) + ".txt", text);
    }
    // Eight files written by name above, plus the 150 texts.
    return 8 + 150;
}

std::string ExpectedListing(const std::string& folder, const std::string& prefix)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        files.emplace_back(prefix + fs::relative(entry.path(), folder).generic_string(),
                           ReadBytes(entry.path().string()));
    }
    // Directory iteration has no set order; sorting compares paths bytewise, so "A.txt" precedes
    // "a.txt".
    std::sort(files.begin(), files.end());
    const std::map<std::string, std::string> sums = Sha256sums(folder);
    std::string text;
    for (const auto& [path, bytes] : files) {
        // The sums are keyed by paths below the folder, so the prefix comes off first.
        const auto sum = sums.find(path.substr(prefix.size()));
        text += path + "\t" + std::to_string(bytes.size()) + "\t" + Fnv(bytes) + "\t" + Fnv(bytes) + "\t" +
                (sum == sums.end() ? "(no sha256sum)" : sum->second) + "\t" + TypeOf(path) + "\n";
    }
    return text + "end " + std::to_string(files.size()) + "\n";
}

testing::AssertionResult SameListing(const std::string& printed, const std::string& expected, bool compressed,
                                     bool encoded)
{
    std::vector<std::string> got = Lines(printed);
    const std::vector<std::string> want = Lines(expected);
    // The number of codings, which the files' bytes and the options decide:
    // some for a bundle compressed or encoded, else none.
    const auto codings = std::find_if(got.begin(), got.end(), [](const std::string& line) {
        return line.starts_with("codings ");
    });
    if (codings == got.end())
        return testing::AssertionFailure() << "no line of codings:\n" << printed;
    if ((*codings == "codings 0") == (compressed || encoded))
        return testing::AssertionFailure() << *codings << (compressed || encoded ? ", none expected" : ", some expected");
    // The expected listing has no such line, so it must go before lines are paired by position.
    got.erase(codings);
    size_t inPlace = 0, storedCompressed = 0;
    // Runs to the longer listing, so a missing or extra line is reported too.
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        const std::string g = i < got.size() ? got[i] : "(nothing)";
        const std::string w = i < want.size() ? want[i] : "(nothing)";
        if (g == w) {
            inPlace += w.starts_with("end ") ? 0 : 1;
            continue;
        }
        std::vector<std::string> gotFields = Fields(g), wantFields = Fields(w);
        // In a compressed bundle a file may print "-" as its fourth field. The expected value is
        // put there, and the path, size, both other hashes and type must still match.
        if (compressed && gotFields.size() == wantFields.size() && gotFields.size() > 3 && gotFields[3] == "-") {
            gotFields[3] = wantFields[3];
            if (gotFields == wantFields) {
                ++storedCompressed;
                continue;
            }
        }
        return testing::AssertionFailure() << "line " << i + 1 << ": printed\n  " << g << "\ninstead of\n  " << w
                                           << "\nthe whole output:\n" << printed;
    }
    // A compressed bundle must show at least one such file, or the option had no visible effect.
    if (compressed && storedCompressed == 0)
        return testing::AssertionFailure() << "no file is stored compressed:\n" << printed;
    if (!compressed && inPlace == 0 && want.size() > 1)
        return testing::AssertionFailure() << "no file is in place";
    return testing::AssertionSuccess();
}

// An empty target writes C text, any other an object. The path is returned even if the run failed,
// so callers check HasFailure() before using it.
std::string WriteBundle(const TScratchDir& dir, const std::string& name, const std::string& target,
                        const std::string& compress, const std::vector<std::string>& more)
{
    const std::string bundle = dir.File(name + (target.empty() ? ".c" : ".o"));
    std::vector<std::string> args{"--bundle", "-n", name, "-o", bundle, "--header", dir.File(name + ".h")};
    if (!target.empty())
        args.insert(args.end(), {"--object", target});
    if (!compress.empty())
        args.insert(args.end(), {"--compress", compress});
    args.insert(args.end(), more.begin(), more.end());
    const TProcessResult made = RunCli(args);
    EXPECT_EQ(made.ExitCode, 0) << made.Err;
    return bundle;
}

std::string CheckSource()
{
    return ReadBytes(TESSALOOM_BUNDLE_CHECK_SOURCE);
}

// Compiler arguments to append after the objects, since a linker may resolve libraries from left
// to right. Any non-empty value but "zstd" links zlib.
std::vector<std::string> DecompressorLibraries(const std::string& compress)
{
    std::vector<std::string> libraries;
    if (compress.empty())
        return libraries;
    if (*TESSALOOM_TARGET_DEPS)
        libraries.insert(libraries.end(),
                         {"-isystem", TESSALOOM_TARGET_DEPS "/include", "-L", TESSALOOM_TARGET_DEPS "/lib"});
    libraries.push_back(compress == "zstd" ? "-lzstd" : "-lz");
    return libraries;
}

// The first element is the program and the rest are arguments that must precede the caller's own.
// With a triplet, clang takes it as --target, while other names get it as a prefix, as in
// "aarch64-linux-gnu-gcc".
std::vector<std::string> TargetCompiler(const std::string& compiler)
{
    const std::string triplet = TESSALOOM_TARGET_TRIPLET;
    if (triplet.empty())
        return {compiler};
    if (compiler == "clang")
        return {compiler, "--target=" + triplet};
    return {triplet + "-" + compiler};
}
