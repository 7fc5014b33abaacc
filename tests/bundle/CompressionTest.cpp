// --compress in process: the frames zstd makes for a bundle (their
// checksum, their window, the dictionary they name or not), the probe that
// leaves incompressible files alone, the dictionary trained over the small
// files and where the layout puts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#define ZSTD_STATIC_LINKING_ONLY // ZSTD_getFrameHeader
#include <zstd.h>

#include "binary/ByteWriter.h"
#include "bundle/BundleLayout.h"
#include "bundle/Compression.h"
#include "bundle/ContentCodings.h"
#include "bundle/ZstdDictionary.h"
#include "io/StreamErrors.h"
#include "tests/support/ScratchDir.h"

namespace {

std::string Random(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// Text of words from a vocabulary of 300 made-up ones, most used once in a
// small file: what a dictionary of the bundle learns and one file alone
// cannot.
std::string Words(size_t size, unsigned seed)
{
    std::mt19937 vocabularyRandom(3), random(seed);
    std::vector<std::string> vocabulary(300);
    for (std::string& word : vocabulary)
        for (size_t k = 4 + vocabularyRandom() % 6; k > 0; --k)
            word += static_cast<char>('a' + vocabularyRandom() % 26);
    std::string text = "A note of the pattern book, copied and handed on.\n";
    while (text.size() < size)
        text += vocabulary[std::min(random() % 300, random() % 300)] + (random() % 9 == 0 ? ".\n" : " ");
    text.resize(size);
    return text;
}

const uint8_t* Bytes(const std::string& text)
{
    return reinterpret_cast<const uint8_t*>(text.data());
}

ZSTD_frameHeader HeaderOf(const std::vector<uint8_t>& frame)
{
    ZSTD_frameHeader header{};
    EXPECT_EQ(ZSTD_getFrameHeader(&header, frame.data(), frame.size()), 0u);
    return header;
}

// Every frame carries its checksum and names no dictionary, and its window
// stays within HTTP's 8 MiB at every level, so that a frame without the
// dictionary is a "zstd" coding as it stands.
TEST(Compression, ZstdFramesCarryTheirChecksumWithinHttpsWindow)
{
    const std::string zeros(9u << 20, '\0'); // more than 8 MiB: a window of its own
    const std::string text = Words(200000, 1);
    for (const int level : {1, 14, 19, 22}) {
        for (const std::string* input : {&zeros, &text}) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", " << input->size() << " bytes");
            TCompressor compressor(TBundleCompression::Zstd, level);
            std::vector<uint8_t> out;
            const TPacked packed = compressor.Compress(Bytes(*input), input->size(), out);
            ASSERT_GT(packed.Size, 0u);
            EXPECT_EQ(packed.Method, TBundleMethod::Zstd);
            out.resize(packed.Size);
            const ZSTD_frameHeader header = HeaderOf(out);
            EXPECT_TRUE(header.checksumFlag);
            EXPECT_EQ(header.dictID, 0u);
            EXPECT_LE(header.windowSize, uint64_t{1} << BundleZstdMaxWindowLog);
            EXPECT_EQ(StoredCoding(packed.Method, out.data(), out.size()), TCoding::Zstd);
            std::string back(input->size(), '\0');
            EXPECT_EQ(ZSTD_decompress(back.data(), back.size(), out.data(), out.size()), input->size());
            EXPECT_EQ(back, *input);
        }
    }
}

// The probe looks at the start, the middle and the end: text anywhere among
// random bytes keeps a file in the running; random bytes alone do not,
// unless the file is small enough to be compressed all the same.
TEST(Compression, ProbeLeavesOutWhatDoesNotShrink)
{
    const std::string noise = Random(200000, 5), text = Words(200000, 6);
    std::string textInside = noise;
    textInside.replace(90000, 20000, text, 0, 20000);
    const struct {
        const char* What;
        std::string Bytes;
        bool Incompressible;
    } cases[] = {
        {"random bytes", noise, true},
        {"random bytes of 9 KiB", noise.substr(0, 9 << 10), true},
        {"random bytes of 7 KiB", noise.substr(0, 7 << 10), false},
        {"text", text, false},
        {"a small text", text.substr(0, 2000), false},
        {"text in the middle of random bytes", textInside, false},
        {"random bytes after a text's start", text.substr(0, 20000) + noise, false},
    };
    TCompressor compressor(TBundleCompression::Zstd, 14);
    for (const auto& c : cases)
        EXPECT_EQ(compressor.LooksIncompressible(Bytes(c.Bytes), c.Bytes.size()), c.Incompressible) << c.What;
}

// Writes `count` small files that share their words into `dir`'s folder
// `folder`, each of them a file of the bundle's inputs.
std::vector<TBundleFile> SmallFiles(const TScratchDir& dir, const std::string& folder, size_t count,
                                    bool random = false)
{
    std::filesystem::create_directories(dir.File(folder));
    std::vector<TBundleFile> files;
    for (size_t i = 0; i < count; ++i) {
        TBundleFile file;
        file.Source = dir.File(folder + "/" + std::to_string(i));
        const std::string bytes = random ? Random(3000, static_cast<unsigned>(i)) : Words(1500 + i * 50, static_cast<unsigned>(i));
        WriteBytes(file.Source, bytes);
        file.Path = folder + "/" + std::to_string(i);
        file.Size = static_cast<int64_t>(bytes.size());
        Platform::TFileInfo info;
        EXPECT_TRUE(Platform::InfoOfPath(file.Source, info));
        file.ModifiedSeconds = info.ModifiedSeconds;
        file.ModifiedNanoseconds = info.ModifiedNanoseconds;
        file.Device = info.Device;
        file.Inode = info.Inode;
        files.push_back(file);
    }
    return files;
}

// Enough small files that share their words give a dictionary, the same
// bytes each time it is trained; its frames name none and read back with
// it. Too few files, or files that do not compress, give none.
TEST(ZstdDictionary, TrainedOverEnoughSmallFilesThatCompress)
{
    TScratchDir dir;
    std::vector<TBundleFile> files = SmallFiles(dir, "notes", 40);
    const std::unique_ptr<TZstdDictionary> dictionary = TrainZstdDictionary(files, 14);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_LE(dictionary->Bytes().size(), 64u << 10);
    const std::unique_ptr<TZstdDictionary> again = TrainZstdDictionary(files, 14);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Bytes(), dictionary->Bytes());

    const std::string note = Words(3000, 77);
    TCompressor compressor(TBundleCompression::Zstd, 14);
    std::vector<uint8_t> with, alone;
    const TPacked packed = compressor.Compress(Bytes(note), note.size(), with, dictionary.get());
    EXPECT_EQ(packed.Method, TBundleMethod::ZstdDictionary);
    with.resize(packed.Size);
    alone.resize(compressor.Compress(Bytes(note), note.size(), alone).Size);
    EXPECT_LT(with.size(), alone.size());
    const ZSTD_frameHeader header = HeaderOf(with);
    EXPECT_TRUE(header.checksumFlag);
    EXPECT_EQ(header.dictID, 0u);
    EXPECT_EQ(StoredCoding(packed.Method, with.data(), with.size()), std::nullopt) << "not a coding of HTTP";
    std::string back(note.size(), '\0');
    ZSTD_DCtx* context = ZSTD_createDCtx();
    EXPECT_EQ(ZSTD_decompress_usingDict(context, back.data(), back.size(), with.data(), with.size(),
                                        dictionary->Bytes().data(), dictionary->Bytes().size()),
              note.size());
    ZSTD_freeDCtx(context);
    EXPECT_EQ(back, note);

    files.resize(31);
    EXPECT_EQ(TrainZstdDictionary(files, 14), nullptr) << "31 files";
    EXPECT_EQ(TrainZstdDictionary(SmallFiles(dir, "noise", 40, true), 14), nullptr) << "random files";
    std::vector<TBundleFile> big = SmallFiles(dir, "big", 40);
    for (TBundleFile& file : big)
        file.Size = static_cast<int64_t>(DictionaryFileLimit) + 1; // as a bigger file would be listed
    EXPECT_EQ(TrainZstdDictionary(big, 14), nullptr) << "files over the limit";
}

// The samples are read as every file of a bundle is: a file that changed
// since it was listed stops the bundle.
TEST(ZstdDictionary, FileChangedSinceItWasListed)
{
    TScratchDir dir;
    const std::vector<TBundleFile> files = SmallFiles(dir, "notes", 40);
    WriteBytes(files[7].Source, "shorter");
    try {
        TrainZstdDictionary(files, 14);
        FAIL() << "a changed file was read";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + files[7].Source);
        EXPECT_EQ(e.Detail(), "the file changed while it was read");
    }
}

// The dictionary goes after the strings, each part aligned to 16, and the
// head names its place and size; without one, both are 0.
TEST(BundleLayout, DictionaryBetweenTheStringsAndTheData)
{
    TScratchDir dir;
    WriteBytes(dir.File("f"), "x");
    const TBundleInputs inputs = GatherBundleInputs({dir.File("f")}, "");
    std::vector<TStoredFile> stored(1);
    stored[0].Stored.Size = 1;
    const auto u64 = [](const std::string& head, size_t at) {
        uint64_t value = 0;
        for (int i = 7; i >= 0; --i)
            value = value << 8 | static_cast<uint8_t>(head[at + i]);
        return value;
    };
    const TBundleLayout plain = LayOutBundle(inputs, stored, {"text/plain"}, false);
    EXPECT_EQ(u64(plain.Head, TSLNAME_HEAD_DICTIONARY), 0u);
    EXPECT_EQ(u64(plain.Head, TSLNAME_HEAD_DICTIONARY_SIZE), 0u);

    const std::vector<uint8_t> dictionary{'d', 'i', 'c', 't', 0, 1, 2};
    const TBundleLayout with = LayOutBundle(inputs, stored, {"text/plain"}, false, dictionary);
    const uint64_t at = u64(with.Head, TSLNAME_HEAD_DICTIONARY);
    EXPECT_EQ(at, plain.Pieces[0].Offset) << "where the data starts without it";
    EXPECT_EQ(at % BundleDataAlignment, 0u);
    EXPECT_EQ(u64(with.Head, TSLNAME_HEAD_DICTIONARY_SIZE), dictionary.size());
    EXPECT_EQ(with.Head.substr(at, dictionary.size()), std::string(dictionary.begin(), dictionary.end()));
    EXPECT_EQ(with.Pieces[0].Offset, AlignUp(at + dictionary.size(), BundleDataAlignment));
    EXPECT_EQ(with.Head.size(), with.Pieces[0].Offset);
}

} // namespace
