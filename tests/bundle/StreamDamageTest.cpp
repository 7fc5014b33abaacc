// A bundle whose data is damaged, read through the stream by a program
// linked with it: each damage is made in the object itself, in the stored
// frame of one file or in its entry, and the stream must end with an error,
// never with the file handed out whole. Read into a buffer of the file's
// size, it hands out nothing at all; another file of the bundle still
// reads as it should.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BundleSupport.h"
#include "bundle/runtime/BundleFormat.h"
#include "tests/object/LinkSupport.h"
#include "tests/support/SkipOnWindows.h"

namespace {

// Prints, for big.txt: "pieces <bytes handed out> <error>" read in pieces
// of 4096, "whole <bytes> <error>" read in one piece, its table's "size
// <n>"; then "ok 1" when ok.txt streams as it reads.
constexpr const char* DamageSource = R"(#include "assets.h"
#include <stdio.h>
#include <string.h>

static unsigned char whole[1 << 20], expected[1 << 20], piece[4096];

int main(void)
{
    const assets_file *f = assets_find("big.txt"), *ok = assets_find("ok.txt");
    size_t given = 0, n, okSize = assets_size(ok);
    assets_stream *s = assets_open(f);
    while ((n = assets_stream_read(s, piece, sizeof piece)) > 0)
        given += n;
    printf("pieces %lu %d\n", (unsigned long)given, assets_stream_error(s) != 0);
    assets_close(s);
    s = assets_open(f);
    n = assets_stream_read(s, whole, sizeof whole);
    printf("whole %lu %d\n", (unsigned long)n, assets_stream_error(s) != 0);
    assets_close(s);
    printf("size %lu\n", (unsigned long)assets_size(f));
    s = assets_open(ok);
    n = assets_stream_read(s, whole, sizeof whole);
    printf("ok %d\n", n == okSize && assets_read(ok, expected, sizeof expected) == okSize &&
                          memcmp(whole, expected, okSize) == 0 && assets_stream_read(s, whole, 1) == 0 &&
                          !assets_stream_error(s));
    assets_close(s);
    return 0;
}
)";

enum class TDamage {
    FirstByte,  // the frame's magic (zstd) or header (zlib)
    BlockType,  // zstd: the first block's type made the reserved one
    Middle,     // a byte in the middle of the frame
    LastByte,   // the frame's last byte (zlib: its checksum)
    CutShort,   // the stored size one less: the frame cut short
    ByteAfter,  // the stored size one more: a byte after the frame
    SizeMore,   // the file's size one more than the data holds
    SizeLess,   // one less
    Method,     // a way of storing no reader knows
};

struct TDamageCase {
    const char* Name;
    TDamage Damage;
};

uint64_t Get(const std::string& bytes, size_t at, int width)
{
    uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

void Put(std::string& bytes, size_t at, int width, uint64_t value)
{
    for (int i = 0; i < width; ++i, value >>= 8)
        bytes[at + i] = static_cast<char>(value & 0xFF);
}

// Where big.txt's entry lies in the object `bytes`, found through the
// bundle's head as the reader finds it.
size_t EntryOf(const std::string& bytes, size_t& block)
{
    block = bytes.find(TSLNAME_MAGIC);
    EXPECT_NE(block, std::string::npos);
    const size_t table = block + Get(bytes, block + TSLNAME_HEAD_FILE_TABLE, 8);
    for (uint64_t i = 0; i < Get(bytes, block + TSLNAME_HEAD_FILES, 4); ++i) {
        const size_t entry = table + i * TSLNAME_ENTRY_BYTES;
        const size_t path = block + Get(bytes, entry + TSLNAME_FILE_PATH, 4);
        if (bytes.compare(path, Get(bytes, entry + TSLNAME_FILE_PATH_LENGTH, 4), "big.txt") == 0)
            return entry;
    }
    ADD_FAILURE() << "big.txt is not in the bundle";
    return 0;
}

// The object with big.txt damaged; "" when the damage cannot be sure to
// show in this file's frame (says why in `why`).
std::string Damaged(std::string bytes, TDamage damage, std::string& why)
{
    size_t block = 0;
    const size_t entry = EntryOf(bytes, block);
    const size_t frame = block + Get(bytes, entry + TSLNAME_FILE_DATA, 8);
    const uint64_t stored = Get(bytes, entry + TSLNAME_FILE_STORED_SIZE, 8);
    const uint64_t method = Get(bytes, entry + TSLNAME_FILE_METHOD, 4);
    // A zstd frame's header: its descriptor, then a window byte unless it
    // is one segment, a dictionary's id and the content's size.
    const auto fhd = static_cast<uint8_t>(bytes[frame + 4]);
    const bool checksum = method == TSLNAME_METHOD_ZSTD && (fhd & 4) != 0;
    const size_t fcs[] = {static_cast<size_t>((fhd & 32) ? 1 : 0), 2, 4, 8}, dictionary[] = {0, 1, 2, 4};
    const size_t firstBlock = frame + 5 + ((fhd & 32) ? 0 : 1) + dictionary[fhd & 3] + fcs[fhd >> 6];
    switch (damage) {
    case TDamage::FirstByte:
        bytes[frame] = static_cast<char>(bytes[frame] ^ 0xFF);
        break;
    case TDamage::BlockType:
        bytes[firstBlock] = static_cast<char>(bytes[firstBlock] | 6);
        break;
    case TDamage::Middle:
    case TDamage::LastByte:
        // zstd sees a changed byte of a block's data only by the frame's
        // checksum; zlib always has one.
        if (method == TSLNAME_METHOD_ZSTD && !checksum) {
            why = "the bundle's zstd frames carry no checksum, so a changed byte inside a block may go unseen";
            return "";
        }
        bytes[frame + (damage == TDamage::Middle ? stored / 2 : stored - 1)] ^= 0x55;
        break;
    case TDamage::CutShort:
    case TDamage::ByteAfter:
        Put(bytes, entry + TSLNAME_FILE_STORED_SIZE, 8, damage == TDamage::CutShort ? stored - 1 : stored + 1);
        break;
    case TDamage::SizeMore:
    case TDamage::SizeLess: {
        const uint64_t size = Get(bytes, entry + TSLNAME_FILE_SIZE, 8);
        Put(bytes, entry + TSLNAME_FILE_SIZE, 8, damage == TDamage::SizeMore ? size + 1 : size - 1);
        break;
    }
    case TDamage::Method:
        Put(bytes, entry + TSLNAME_FILE_METHOD, 4, 7);
        break;
    }
    return bytes;
}

struct TStreamDamageCase {
    const char* Compress; // "", "zstd", "zlib"
    std::vector<TDamageCase> Damages;
};

class StreamDamage : public testing::TestWithParam<TStreamDamageCase> {};

TEST_P(StreamDamage, GivesAnErrorNotTheFile)
{
    SKIP_ON_WINDOWS("runs Linux compilers");
    const TStreamDamageCase& c = GetParam();
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("in"));
    // big.txt takes two of zstd's blocks of 128 KiB and more; ok.txt comes
    // after it, so the byte after big.txt's frame is still the bundle's.
    std::string text;
    for (int i = 0; text.size() < 300 * 1024; ++i)
        text += "line " + std::to_string(i * 7919 % 100003) + " of the loom's warp and weft\n";
    WriteBytes(dir.File("in/big.txt"), text);
    WriteBytes(dir.File("in/ok.txt"), "a file left as it was, read beside the damaged one\n");
    const std::string bundle = WriteBundle(dir, "assets", "host", c.Compress, {dir.File("in")});
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> gcc = TargetCompiler("gcc");
    std::vector<std::string> compile(gcc.begin() + 1, gcc.end());
    compile.insert(compile.end(), {"-std=c99", "-Wall", "-Wextra", "-Werror", "-I", dir.Path(), "-c",
                                   dir.Write("damage.c", DamageSource), "-o", dir.File("damage.o")});
    RunOk(gcc.front(), compile);
    const std::string original = ReadBytes(bundle);
    size_t block = 0;
    const size_t entry = EntryOf(original, block);
    ASSERT_EQ(Get(original, entry + TSLNAME_FILE_METHOD, 4),
              *c.Compress == '\0' ? TSLNAME_METHOD_STORED
              : std::string(c.Compress) == "zstd" ? TSLNAME_METHOD_ZSTD
                                                   : TSLNAME_METHOD_ZLIB);

    for (const TDamageCase& d : c.Damages) {
        SCOPED_TRACE(d.Name);
        std::string why;
        const std::string damaged = Damaged(original, d.Damage, why);
        if (damaged.empty()) {
            std::printf("not checked, %s: %s\n", d.Name, why.c_str());
            continue;
        }
        const std::string object = dir.Write(std::string("damaged-") + d.Name + ".o", damaged);
        const std::string program = dir.File(std::string("damaged-") + d.Name);
        std::vector<std::string> link(gcc.begin() + 1, gcc.end());
        link.insert(link.end(), {dir.File("damage.o"), object, "-o", program});
        for (const std::string& library : DecompressorLibraries(c.Compress))
            link.push_back(library);
        RunOk(gcc.front(), link);
        const TProcessResult run = RunTargetProgram(program, {});
        ASSERT_EQ(run.ExitCode, 0) << run.Out;
        unsigned long given = 0, whole = 0, size = 0;
        int piecesError = 0, wholeError = 0, ok = 0;
        ASSERT_EQ(std::sscanf(run.Out.c_str(), "pieces %lu %d\nwhole %lu %d\nsize %lu\nok %d", &given, &piecesError,
                              &whole, &wholeError, &size, &ok),
                  6)
            << run.Out;
        EXPECT_TRUE(piecesError) << run.Out;
        EXPECT_LT(given, size) << run.Out;
        EXPECT_EQ(whole, 0u) << run.Out;
        EXPECT_TRUE(wholeError) << run.Out;
        EXPECT_TRUE(ok) << run.Out;
    }
}

std::string StreamDamageName(const testing::TestParamInfo<TStreamDamageCase>& info)
{
    return *info.param.Compress ? info.param.Compress : "stored";
}

void PrintTo(const TStreamDamageCase& c, std::ostream* out)
{
    *out << (*c.Compress ? c.Compress : "stored");
}

const TDamageCase ZstdDamages[] = {
    {"magic", TDamage::FirstByte}, {"block_type", TDamage::BlockType}, {"middle", TDamage::Middle},
    {"last_byte", TDamage::LastByte}, {"cut_short", TDamage::CutShort}, {"byte_after", TDamage::ByteAfter},
    {"size_more", TDamage::SizeMore}, {"size_less", TDamage::SizeLess}, {"method", TDamage::Method},
};
const TDamageCase ZlibDamages[] = {
    {"header", TDamage::FirstByte},       {"middle", TDamage::Middle},        {"checksum", TDamage::LastByte},
    {"cut_short", TDamage::CutShort},     {"byte_after", TDamage::ByteAfter}, {"size_more", TDamage::SizeMore},
    {"size_less", TDamage::SizeLess},     {"method", TDamage::Method},
};
const TDamageCase StoredDamages[] = {
    {"size_more", TDamage::SizeMore},
    {"size_less", TDamage::SizeLess},
    {"method", TDamage::Method},
};

INSTANTIATE_TEST_SUITE_P(
    Methods, StreamDamage,
    testing::Values(TStreamDamageCase{"zstd", {std::begin(ZstdDamages), std::end(ZstdDamages)}},
                    TStreamDamageCase{"zlib", {std::begin(ZlibDamages), std::end(ZlibDamages)}},
                    TStreamDamageCase{"", {std::begin(StoredDamages), std::end(StoredDamages)}}),
    StreamDamageName);

} // namespace
