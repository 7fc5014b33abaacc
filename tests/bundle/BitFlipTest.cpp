// Bits flipped all over the stored data of compressed bundles, in the
// object and the text form, and every file read back after each flip by a
// program linked with the bundle (flip_bundle.c): a compressed file reads
// as the right bytes (a flip its decoder does not use) or as nothing (0,
// or the stream's error), never as other bytes of the right size; the
// frames' checksums are what catch a changed byte inside a block. A file
// stored as it is, and every file the flip does not touch, reads as it
// is. The counts are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BundleSupport.h"
#include "bundle/runtime/BundleFormat.h"
#include "tests/object/LinkSupport.h"
#include "tests/support/SkipOnWindows.h"

namespace {

uint64_t Get(const std::string& bytes, size_t at, int width)
{
    uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

uint64_t Fnv(const std::string& bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes)
        hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return hash;
}

// One file as the bundle's table gives it, with its bytes from the folder.
struct TFlipFile {
    uint64_t Data, Stored; // its stored bytes' place in the block
    uint32_t Method;
    std::string Bytes;
};

struct TBlock {
    std::vector<TFlipFile> Files; // in path order
    uint64_t Dictionary = 0, DictionarySize = 0;
    uint64_t DataStart = 0, Size = 0; // where the dictionary or the data start; the block's end
};

// The block's table, read from the object `object` by the names of
// BundleFormat.h, and each file's bytes from `folder`.
TBlock ReadBlock(const std::string& object, const std::string& folder)
{
    TBlock block;
    const size_t at = object.find(TSLNAME_MAGIC);
    EXPECT_NE(at, std::string::npos);
    const uint64_t table = Get(object, at + TSLNAME_HEAD_FILE_TABLE, 8);
    block.Dictionary = Get(object, at + TSLNAME_HEAD_DICTIONARY, 8);
    block.DictionarySize = Get(object, at + TSLNAME_HEAD_DICTIONARY_SIZE, 8);
    block.DataStart = UINT64_MAX;
    for (uint64_t i = 0; i < Get(object, at + TSLNAME_HEAD_FILES, 4); ++i) {
        const size_t entry = at + table + i * TSLNAME_ENTRY_BYTES;
        TFlipFile file;
        file.Data = Get(object, entry + TSLNAME_FILE_DATA, 8);
        file.Stored = Get(object, entry + TSLNAME_FILE_STORED_SIZE, 8);
        file.Method = static_cast<uint32_t>(Get(object, entry + TSLNAME_FILE_METHOD, 4));
        const std::string path = object.substr(at + Get(object, entry + TSLNAME_FILE_PATH, 4),
                                               Get(object, entry + TSLNAME_FILE_PATH_LENGTH, 4));
        file.Bytes = ReadBytes(folder + "/" + path);
        block.DataStart = std::min(block.DataStart, file.Data);
        block.Size = std::max(block.Size, file.Data + file.Stored);
        block.Files.push_back(file);
    }
    if (block.DictionarySize > 0)
        block.DataStart = std::min(block.DataStart, block.Dictionary);
    return block;
}

// The flips: three bits of each of the first 24 and the last 8 bytes of
// every sixth compressed file (a frame's header and a zstd frame's
// checksum, a zlib stream's header and Adler-32) and of the dictionary's
// first 16 bytes, and bits spread over all the data, the dictionary and
// the padding between.
std::vector<std::pair<uint64_t, int>> Flips(const TBlock& block)
{
    std::vector<std::pair<uint64_t, int>> flips;
    const auto around = [&](uint64_t start, uint64_t size, uint64_t head, uint64_t tail) {
        for (uint64_t k = 0; k < size; ++k)
            if (k < head || k + tail >= size)
                for (int bit = 0; bit < 8; bit += 3)
                    flips.emplace_back(start + k, bit);
    };
    size_t compressed = 0;
    for (const TFlipFile& file : block.Files)
        if (file.Method != TSLNAME_METHOD_STORED && compressed++ % 6 == 0)
            around(file.Data, file.Stored, 24, 8);
    around(block.Dictionary, block.DictionarySize, 16, 0);
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i)
        flips.emplace_back(block.DataStart + random() % (block.Size - block.DataStart), static_cast<int>(random() % 8));
    return flips;
}

// A folder for a bundle with every way of storing: small text files that
// share their words (zstd gives them the dictionary), a text of 300 KB
// (zstd alone, two blocks and more), random bytes (stored as they are)
// and an empty file.
void MakeFlipFolder(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/small");
    const char* const words[] = {"warp", "weft", "shuttle", "heddle", "reed", "loom", "thread", "pattern"};
    std::mt19937 random(11);
    std::string big;
    // Each note opens with the same lines, as source files open with their
    // licence, and takes its words from the same 300, most of which it
    // uses once: what a dictionary learns and a note alone cannot.
    std::vector<std::string> vocabulary(300);
    for (std::string& word : vocabulary)
        for (size_t k = 4 + random() % 6; k > 0; --k)
            word += static_cast<char>('a' + random() % 26);
    const std::string opening = "This note belongs to the pattern book of the weaving shed.\n"
                                "Copy it, change it and hand it on, as every weaver before you did.\n";
    for (int f = 0; f < 48; ++f) {
        std::string text = opening;
        while (text.size() < 1500 + static_cast<size_t>(f) * 37)
            text += vocabulary[std::min(random() % 300, random() % 300)] + (random() % 9 == 0 ? ".\n" : " ");
        WriteBytes(folder + "/small/note" + std::to_string(f) + ".txt", text);
    }
    for (int i = 0; big.size() < 300 * 1024; ++i)
        big += "row " + std::to_string(i * 7919 % 100003) + " of the " + words[i % 8] + "\n";
    WriteBytes(folder + "/big.txt", big);
    std::string noise(3000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    WriteBytes(folder + "/noise.bin", noise);
    WriteBytes(folder + "/empty", "");
}

struct TFlipCase {
    const char* Compress;
    const char* Form; // "object" or "text"
};

class BitFlip : public testing::TestWithParam<TFlipCase> {};

TEST_P(BitFlip, ReadsTheFileOrNothing)
{
    SKIP_ON_WINDOWS("runs Linux compilers and fork");
    const TFlipCase& c = GetParam();
    const std::vector<std::string> gcc = TargetCompiler("gcc");
    const std::string missing = MissingTool({gcc.front()});
    if (!missing.empty())
        GTEST_SKIP() << missing << " is not installed";
    TScratchDir dir;
    const std::string folder = dir.File("in");
    MakeFlipFolder(folder);
    const bool object = std::string(c.Form) == "object";
    const std::string bundle = WriteBundle(dir, "assets", object ? "host" : "", c.Compress, {folder});
    // The layout, read from the object form: the text form holds the
    // same block.
    TScratchDir layout;
    const std::string objectForm = object ? bundle : WriteBundle(layout, "assets", "host", c.Compress, {folder});
    ASSERT_FALSE(HasFailure());
    const TBlock block = ReadBlock(ReadBytes(objectForm), folder);
    std::map<uint32_t, size_t> methods;
    for (const TFlipFile& file : block.Files)
        ++methods[file.Method];
    const bool zstd = std::string(c.Compress) == "zstd";
    ASSERT_EQ(methods[zstd ? TSLNAME_METHOD_ZSTD : TSLNAME_METHOD_ZLIB], zstd ? 1u : 49u);
    ASSERT_EQ(methods[TSLNAME_METHOD_ZSTD_DICTIONARY], zstd ? 48u : 0u);
    ASSERT_EQ(block.DictionarySize > 0, zstd);

    std::string linked = bundle;
    if (!object) {
        linked = dir.File("assets_text.o");
        RunOk(gcc.front(), {"-std=c99", "-c", bundle, "-o", linked});
    }
    std::vector<std::string> build(gcc.begin() + 1, gcc.end());
    build.insert(build.end(), {"-std=c99", "-Wall", "-Wextra", "-Werror", "-I", dir.Path(),
                               TESSALOOM_BUNDLE_TEST_DIR "/flip_bundle.c", linked, "-o", dir.File("flip")});
    for (const std::string& library : DecompressorLibraries(c.Compress))
        build.push_back(library);
    RunOk(gcc.front(), build);

    const std::vector<std::pair<uint64_t, int>> flips = Flips(block);
    std::string input = "-1 0\n";
    for (const auto& [offset, bit] : flips)
        input += std::to_string(offset) + " " + std::to_string(bit) + "\n";
    const TProcessResult run = RunTargetProgram(dir.File("flip"), {}, TProcessSetup::WithInput(input));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;

    // What each flip gave, against where it fell.
    size_t inFrames = 0, caught = 0, unused = 0, inStored = 0, inDictionary = 0, elsewhere = 0;
    std::istringstream lines(run.Out);
    std::string line;
    size_t read = 0;
    for (; std::getline(lines, line); ++read) {
        std::istringstream fields(line);
        int64_t offset = 0;
        int bit = 0;
        fields >> offset >> bit;
        SCOPED_TRACE(line.substr(0, 40));
        ASSERT_EQ(line.find("died"), std::string::npos);
        const uint64_t at = static_cast<uint64_t>(offset);
        const bool inDict = offset >= 0 && block.DictionarySize > 0 && at >= block.Dictionary &&
                            at < block.Dictionary + block.DictionarySize;
        bool touched = false, changed = false;
        for (const TFlipFile& file : block.Files) {
            unsigned long long readSize = 0, readHash = 0, streamed = 0, streamHash = 0;
            int streamError = 0;
            std::string entry;
            fields >> entry;
            ASSERT_EQ(std::sscanf(entry.c_str(), "%llu:%llx", &readSize, &readHash), 2) << entry;
            fields >> entry;
            ASSERT_EQ(std::sscanf(entry.c_str(), "%llu:%d:%llx", &streamed, &streamError, &streamHash), 3) << entry;
            const bool right = readSize == file.Bytes.size() && readHash == Fnv(file.Bytes);
            const bool streamRight = !streamError && streamed == file.Bytes.size() && streamHash == Fnv(file.Bytes);
            const bool hit = offset >= 0 && at >= file.Data && at < file.Data + file.Stored;
            const bool mayFail =
                (hit && file.Method != TSLNAME_METHOD_STORED) ||
                (inDict && file.Method == TSLNAME_METHOD_ZSTD_DICTIONARY);
            if (hit && file.Method == TSLNAME_METHOD_STORED) {
                // Handed out as it is: the changed byte, at the right size.
                EXPECT_EQ(readSize, file.Bytes.size());
                EXPECT_FALSE(right);
                EXPECT_EQ(streamed, file.Bytes.size());
                EXPECT_EQ(streamHash, readHash);
                touched = true;
                continue;
            }
            if (!mayFail) {
                EXPECT_TRUE(right && streamRight)
                    << "a file the flip did not touch, of method " << file.Method << " at " << file.Data;
                continue;
            }
            touched = true;
            // The right bytes, or nothing: never other bytes of its size.
            EXPECT_TRUE(right || readSize == 0) << "read " << readSize << " wrong bytes";
            EXPECT_TRUE(streamRight || (streamError && streamed < file.Bytes.size()))
                << "streamed " << streamed << " bytes, error " << streamError;
            EXPECT_EQ(right, streamRight) << "the read and the stream disagree";
            changed = changed || !right;
        }
        if (offset < 0)
            continue;
        const bool stored = std::any_of(block.Files.begin(), block.Files.end(), [&](const TFlipFile& f) {
            return f.Method == TSLNAME_METHOD_STORED && at >= f.Data && at < f.Data + f.Stored;
        });
        if (inDict)
            ++inDictionary;
        else if (stored)
            ++inStored;
        else if (touched)
            ++inFrames;
        else
            ++elsewhere;
        if (touched && !stored) {
            caught += changed ? 1 : 0;
            unused += changed ? 0 : 1;
        }
    }
    EXPECT_EQ(read, flips.size() + 1);
    std::printf("%s %s: %zu flips: %zu in compressed data (%zu read as nothing, %zu as the right bytes), "
                "%zu of them in the dictionary; %zu in files stored as they are (handed out changed); "
                "%zu in padding; no wrong bytes of the right size\n",
                c.Compress, c.Form, flips.size(), inFrames + inDictionary, caught, unused, inDictionary, inStored,
                elsewhere);
}

INSTANTIATE_TEST_SUITE_P(Methods, BitFlip,
                         testing::Values(TFlipCase{"zstd", "object"}, TFlipCase{"zstd", "text"},
                                         TFlipCase{"zlib", "object"}, TFlipCase{"zlib", "text"}),
                         [](const testing::TestParamInfo<TFlipCase>& info) {
                             return std::string(info.param.Compress) + "_" + info.param.Form;
                         });

} // namespace
