// The bundle's parts in process: the prefix and name rules, the perfect
// hash, the walk of the inputs, the layout's times, the header put together
// from the run-time files, and a file that changes while it is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string_view>

#include "bundle/BundleHeader.h"
#include "bundle/BundleInputs.h"
#include "bundle/BundleLayout.h"
#include "bundle/PerfectHash.h"
#include "bundle/SourceRead.h"
#include "io/StreamErrors.h"
#include "platform/Platform.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/SkipOnWindows.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

TEST(BundlePrefix, PartsEachFollowedBySlash)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"a", "a/"}, {"a/b", "a/b/"}, {"/a//b/", "a/b/"}, {"...", ".../"}, {".a/b.", ".a/b./"}};
    for (const auto& [given, made] : cases)
        EXPECT_EQ(BundlePrefix(given), made) << given;
    for (const char* bad : {".", "..", "a/./b", "a/..", "../x"})
        EXPECT_THROW(BundlePrefix(bad), EBundleRefusal) << bad;
}

TEST(BundleNames, Utf8)
{
    for (const char* good : {"", "plain", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"})
        EXPECT_TRUE(IsUtf8(good)) << good;
    for (const char* bad : {"\xFF", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\x80"})
        EXPECT_FALSE(IsUtf8(bad)) << bad;
}

TEST(PerfectHash, EveryKeyHasASlotOfItsOwn)
{
    for (const size_t count : {0, 1, 2, 5, 1000, 20000}) {
        std::vector<std::string> storage;
        for (size_t i = 0; i < count; ++i)
            storage.push_back("assets/img/" + std::to_string(i * 7919) + (i % 3 ? ".png" : ""));
        const std::vector<std::string_view> keys(storage.begin(), storage.end());
        const TPerfectHash table = BuildPerfectHash(keys);
        std::set<uint32_t> slots;
        for (size_t i = 0; i < count; ++i) {
            const uint64_t hash = BundleHash(keys[i], table.Seed);
            const uint32_t pilot = table.Pilots[BucketOf(hash, static_cast<uint32_t>(table.Pilots.size()))];
            const uint32_t slot = SlotOf(hash, pilot, static_cast<uint32_t>(table.Slots.size()));
            EXPECT_EQ(table.Slots[slot], i) << keys[i];
            slots.insert(slot);
        }
        EXPECT_EQ(slots.size(), count);
        EXPECT_LE(table.Slots.size(), count + count / 10 + 1);
    }
}

TEST(PerfectHash, HashReadsEveryByteWhateverTheLength)
{
    std::set<uint64_t> seen;
    std::string text;
    for (int length = 0; length < 40; ++length) {
        EXPECT_TRUE(seen.insert(BundleHash(text, 0)).second) << length;
        text += static_cast<char>(0); // NUL bytes count, as the length does
    }
    EXPECT_NE(BundleHash("abcdefgh1", 0), BundleHash("abcdefgh2", 0));
    EXPECT_NE(BundleHash("abc", 0), BundleHash("abc", 1));
}

TEST(BundleInputs, FoldersFilesAndPrefixInPathOrder)
{
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("in/z/empty"));
    WriteBytes(dir.File("in/z/last"), "3");
    WriteBytes(dir.File("in/B"), "22");
    WriteBytes(dir.File("in/a"), "1");
    WriteBytes(dir.File("lone.txt"), "lone");
    const TBundleInputs inputs = GatherBundleInputs({dir.File("in"), dir.File("lone.txt")}, "p/");
    std::vector<std::string> paths;
    for (const TBundleFile& file : inputs.Files)
        paths.push_back(file.Path + "=" + std::to_string(file.Size));
    EXPECT_EQ(paths, (std::vector<std::string>{"p/B=2", "p/a=1", "p/lone.txt=4", "p/z/last=1"}));
    // Every folder is watched, the empty one too: a file added there must rebuild.
    for (const char* watched : {"in", "in/z", "in/z/empty", "in/z/last", "lone.txt"})
        EXPECT_NE(std::find(inputs.Watched.begin(), inputs.Watched.end(), dir.File(watched)), inputs.Watched.end())
            << watched;
}

TEST(BundleLayout, TimesOnlyWhenAsked)
{
    TScratchDir dir;
    WriteBytes(dir.File("f"), "x");
    const TBundleInputs inputs = GatherBundleInputs({dir.File("f")}, "");
    ASSERT_NE(inputs.Files[0].ModifiedSeconds, 0);
    std::vector<TStoredFile> stored(1);
    stored[0].Stored.Size = 1;
    const auto timeOf = [&](bool withTimes) {
        const std::string head = LayOutBundle(inputs, stored, {"text/plain"}, withTimes).Head;
        int64_t seconds = 0;
        for (int i = 7; i >= 0; --i)
            seconds = seconds << 8 | static_cast<uint8_t>(head[TSLNAME_HEAD_BYTES + TSLNAME_FILE_MTIME + i]);
        return seconds;
    };
    EXPECT_EQ(timeOf(true), inputs.Files[0].ModifiedSeconds);
    EXPECT_EQ(timeOf(false), 0);
}

size_t Occurrences(std::string_view text, std::string_view what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The header carries the run-time files with nothing of the tree's left:
// no placeholder, no include of a file the program does not have, no
// section of another compression; each system header once; every line
// ending with the line break asked for; the guard of the bundle's name, as
// it is spelled. (Programs built with it read the bundles back in
// bundle_readback_tests.)
TEST(BundleHeader, FilledInForEachCompression)
{
    const std::pair<TBundleCompression, const char*> compressions[] = {
        {TBundleCompression::None, ""}, {TBundleCompression::Zstd, "zstd"}, {TBundleCompression::Zlib, "zlib"}};
    for (const auto& [compression, label] : compressions) {
        for (const std::string eol : {"\n", "\r\n"}) {
            TStringSink sink;
            WriteBundleHeader(sink, "my_Assets", compression, eol);
            const std::string text = sink.Text();
            const std::string what = std::string(label) + (eol == "\n" ? " LF" : " CRLF");
            EXPECT_TRUE(text.starts_with("#ifndef TESSALOOM_BUNDLE_my_Assets_H" + eol +
                                         "#define TESSALOOM_BUNDLE_my_Assets_H" + eol))
                << what;
            EXPECT_EQ(Occurrences(text, "TSL"), Occurrences(text, "\"TSLBNDL2\"")) << what;
            EXPECT_EQ(Occurrences(text, "#include \""), 0u) << what;
            EXPECT_EQ(Occurrences(text, "#pragma"), 0u) << what;
            for (const char* header : {"<stddef.h>", "<stdint.h>", "<string.h>"})
                EXPECT_EQ(Occurrences(text, header), 1u) << what << " " << header;
            EXPECT_EQ(Occurrences(text, "<zstd.h>"), compression == TBundleCompression::Zstd ? 1u : 0u) << what;
            EXPECT_EQ(Occurrences(text, "ZSTD_decompressDCtx") > 0, compression == TBundleCompression::Zstd);
            EXPECT_EQ(Occurrences(text, "<zlib.h>"), compression == TBundleCompression::Zlib ? 1u : 0u) << what;
            EXPECT_EQ(Occurrences(text, "uncompress("), compression == TBundleCompression::Zlib ? 1u : 0u);
            EXPECT_EQ(Occurrences(text, "#if"), Occurrences(text, "#endif")) << what;
            EXPECT_EQ(Occurrences(text, "\n"), Occurrences(text, eol)) << what;
            EXPECT_EQ(Occurrences(text, "\r"), eol == "\n" ? 0u : Occurrences(text, "\n")) << what;
            EXPECT_EQ(Occurrences(text, eol + eol + eol), 0u) << what << ": two blank lines";
        }
    }
}

TEST(BundleRead, FileChangedSinceItWasListed)
{
    TScratchDir dir;
    WriteBytes(dir.File("f"), "four");
    const TBundleInputs inputs = GatherBundleInputs({dir.File("f")}, "");
    std::vector<uint8_t> buffer(2);
    std::string read;
    ReadBundleFile(inputs.Files[0], buffer, [&](const uint8_t* b, size_t n) { read.append(b, b + n); });
    EXPECT_EQ(read, "four");

    WriteBytes(dir.File("f"), "fours");
    try {
        ReadBundleFile(inputs.Files[0], buffer, [](const uint8_t*, size_t) {});
        FAIL() << "a longer file was read";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + dir.File("f"));
        EXPECT_EQ(e.Detail(), "the file changed while it was read");
    }
}

// A named pipe put in the place of a listed file is never waited on: it is
// opened without blocking and found not to be the file listed. (Were it
// waited on, no writer would ever come, and the test would run out of time.)
TEST(BundleRead, PipeInPlaceOfAListedFileDoesNotBlock)
{
    SKIP_ON_WINDOWS("named pipes in folders");
#ifndef _WIN32
    TScratchDir dir;
    WriteBytes(dir.File("f"), "four");
    const TBundleInputs inputs = GatherBundleInputs({dir.File("f")}, "");
    std::filesystem::remove(dir.File("f"));
    ASSERT_EQ(::mkfifo(dir.File("f").c_str(), 0600), 0);
    std::vector<uint8_t> buffer(16);
    for (const bool whole : {false, true}) {
        try {
            std::vector<TBundleFile> files = inputs.Files;
            if (whole) {
                files[0].Size = 0; // as a file of /proc states
                HoldUnsizedFiles(files);
            } else {
                ReadBundleFile(files[0], buffer, [](const uint8_t*, size_t) {});
            }
            ADD_FAILURE() << "a pipe was read as the file";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Detail(), "the file changed while it was read");
        }
    }
#endif
}

// Files whose stated size is not their length (/proc's state 0, /sys's 4096)
// are read whole before the bundle is laid out, as a single file is, and
// stored as they read; others are left to be read as the bundle is written.
TEST(BundleRead, FilesWhoseStatedSizeIsNotTheirLengthAreReadWhole)
{
    TScratchDir dir;
    WriteBytes(dir.File("four"), "four");
    WriteBytes(dir.File("empty"), "");
    std::vector<std::string> paths{dir.File("four"), dir.File("empty")};
#ifdef __linux__
    paths.push_back("/proc/self/status");
    // A file of /sys states 4096 bytes: only a build that knows Linux's
    // file systems (not the plain POSIX one) tells it from a file of the disk.
    const bool sys = std::filesystem::exists("/sys/devices/system/cpu/online") &&
                     Platform::OnPseudoFileSystem("/sys/devices/system/cpu/online");
    if (sys)
        paths.push_back("/sys/devices/system/cpu/online");
#endif
    std::vector<TBundleFile> files = GatherBundleInputs(paths, "").Files; // in path order
    HoldUnsizedFiles(files);
    std::map<std::string, const TBundleFile*> byPath;
    for (const TBundleFile& file : files)
        byPath[file.Path] = &file;
    EXPECT_FALSE(byPath["four"]->Held) << "a file of the disk is read as the bundle is written";
    ASSERT_TRUE(byPath["empty"]->Held);
    EXPECT_EQ(byPath["empty"]->Size, 0);
#ifdef __linux__
    const TBundleFile& status = *byPath["status"];
    ASSERT_TRUE(status.Held);
    EXPECT_EQ(status.Size, static_cast<int64_t>(status.Held->size()));
    EXPECT_TRUE(status.Held->starts_with("Name:")) << *status.Held;
    std::vector<uint8_t> buffer(7);
    std::string read;
    ReadBundleFile(status, buffer, [&](const uint8_t* b, size_t n) { read.append(b, b + n); });
    EXPECT_EQ(read, *status.Held);
    if (sys) {
        const TBundleFile& online = *byPath["online"];
        ASSERT_TRUE(online.Held);
        EXPECT_LT(online.Size, 4096);
        EXPECT_TRUE(online.Held->ends_with("\n")) << *online.Held;
    }
#endif
}

} // namespace
