// What a bundle gives a web server, in process: the entity tags and the
// run-time reader's own SHA-256, the media types by extension, and which
// stored forms serve as a content-coding.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bundle/Compression.h"
#include "bundle/ContentCodings.h"
#include "bundle/EntityTag.h"
#include "bundle/MediaTypes.h"
#include "bundle/runtime/BundleSha256.h"
#include "io/StreamErrors.h"
#include "tests/support/ScratchDir.h"

namespace {

// The reference digest for the tests below: the whole text goes in through one Update, so the
// result never depends on how the input is cut up.
Platform::TSha256Digest HashOf(const std::string& bytes)
{
    Platform::TSha256 hash;
    hash.Update(bytes.data(), bytes.size());
    return hash.Finish();
}

// SHA-256("") starts e3b0c442 98fc1c14 9afbf4c8 996fb924 27ae41e4...: its
// first 16 bytes in base64url.
TEST(EntityTag, QuotedHashAndCoding)
{
    const Platform::TSha256Digest empty = HashOf("");
    // Sixteen bytes take 22 base64url characters, with the two padding signs left off. The double
    // quotes belong to the tag, and a coding's suffix goes inside them, so each coded form of the
    // same file has its own tag.
    EXPECT_EQ(EntityTag(empty, std::nullopt), "\"47DEQpj8HBSa-_TImW-5JA\"");
    EXPECT_EQ(EntityTag(empty, TCoding::Br), "\"47DEQpj8HBSa-_TImW-5JA-br\"");
    EXPECT_EQ(EntityTag(empty, TCoding::Gzip), "\"47DEQpj8HBSa-_TImW-5JA-gzip\"");
    EXPECT_EQ(EntityTag(empty, TCoding::Zstd), "\"47DEQpj8HBSa-_TImW-5JA-zstd\"");
    EXPECT_EQ(EntityTag(empty, TCoding::Deflate), "\"47DEQpj8HBSa-_TImW-5JA-deflate\"");
    // Bytes past the 16th do not count; any before them do.
    Platform::TSha256Digest changed = empty;
    changed[31] ^= 1;
    EXPECT_EQ(EntityTag(changed, std::nullopt), EntityTag(empty, std::nullopt));
    // Index 15 is the last byte that counts. Here 0x24 becomes 0x25, which turns the final
    // characters from JA to JQ.
    changed[15] ^= 1;
    EXPECT_NE(EntityTag(changed, std::nullopt), EntityTag(empty, std::nullopt));
}

// The run-time C's SHA-256, which a bundle read from the disk hashes its
// files with, gives the system's hash: at the lengths around the padding's
// edges (55, 56, 63, 64 bytes in the last block) and past a block, fed
// whole and in uneven pieces.
TEST(EntityTag, RuntimeHashIsTheSystems)
{
    std::string bytes;
    // A fixed seed gives the same bytes on every run. The unsigned arithmetic wraps at 32 bits,
    // and the top byte is taken because the low bits of such a generator repeat after short
    // periods.
    for (uint32_t x = 1; bytes.size() < 1000;) {
        x = x * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(x >> 24));
    }
    // The padding adds one marker byte and an 8-byte length: 55 + 9 fills a 64-byte block exactly,
    // while 56 spills into another. 119 and 120 are the same two edges one block later.
    for (const size_t length : {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
        const std::string text = bytes.substr(0, length);
        const Platform::TSha256Digest want = HashOf(text);
        // A piece of length + 1 feeds the whole text in one call. Pieces of 7 do not divide 64, so
        // they straddle the blocks. For length 0 the feeding loop does not run, and the end
        // directly follows the start.
        for (const size_t piece : {length + 1, size_t{1}, size_t{7}, size_t{64}}) {
            TSLNAME_sha256_ hash;
            TSLNAME_sha256_start_(&hash);
            for (size_t at = 0; at < length; at += piece)
                TSLNAME_sha256_feed_(&hash, reinterpret_cast<const unsigned char*>(text.data()) + at,
                                     std::min(piece, length - at));
            Platform::TSha256Digest got{};
            TSLNAME_sha256_end_(&hash, got.data());
            EXPECT_EQ(got, want) << length << " bytes in pieces of " << piece;
        }
    }
}

TEST(MediaTypes, BuiltInTableByExtensionInAnyCase)
{
    const TMediaTypes types;
    // Only the last extension of the last path component counts: archive.tar.gz goes by gz, and
    // the dot in dir.d gives plain no type. A name's leading dot starts no extension, and a
    // missing, empty or unknown one falls back to application/octet-stream.
    const std::pair<const char*, const char*> cases[] = {
        {"index.html", "text/html"},
        {"app.js", "text/javascript"},
        {"lib/module.MJS", "text/javascript"},
        {"app.wasm", "application/wasm"},
        {"style.CSS", "text/css"},
        {"data/stations.json", "application/json"},
        {"img/logo.Png", "image/png"},
        {"img/icon.svg", "image/svg+xml"},
        {"fonts/a.woff2", "font/woff2"},
        {"archive.tar.gz", "application/gzip"},
        {"README", "application/octet-stream"},
        {".htaccess", "application/octet-stream"},
        {"dir.d/plain", "application/octet-stream"},
        {"trailing.", "application/octet-stream"},
        {"unknown.zzzz", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(types.TypeOf(path), type) << path;
}

TEST(MediaTypes, EntriesAddedOverTheTable)
{
    TMediaTypes types;
    // The text mixes what a table may hold: a comment on its own line or after an entry, tabs and
    // runs of spaces, an extension in capitals, a CRLF ending, and a type with no extensions,
    // which is accepted.
    types.Add("# a comment line\n"
              "text/x-mine  MINE js\t# js is mine now\n"
              "application/x-later mine\r\n"
              "text/plain\n",
              "extra.types");
    EXPECT_EQ(types.TypeOf("a.mine"), "application/x-later") << "the later entry counts";
    EXPECT_EQ(types.TypeOf("a.js"), "text/x-mine");
    EXPECT_EQ(types.TypeOf("a.html"), "text/html") << "the rest of the table stays";

    // Each table breaks the type in a different way: no slash, an empty subtype, a quote in the
    // subtype, a second slash. The first has a good line before the bad one, to show that lines
    // count from 1.
    const std::pair<const char*, const char*> faults[] = {
        {"text/html html\nnotatype foo\n", "line 2: 'notatype' is not a media type (type/subtype)"},
        {"text/ foo\n", "line 1: 'text/' is not a media type (type/subtype)"},
        {"text/ht\"ml x\n", "line 1: 'text/ht\"ml' is not a media type (type/subtype)"},
        {"text/a/b x\n", "line 1: 'text/a/b' is not a media type (type/subtype)"},
    };
    for (const auto& [table, detail] : faults) {
        try {
            // Add parses the text it is handed; the name beside it shows up in the error's
            // message, while the line and reason are in Detail.
            types.Add(table, "bad.types");
            ADD_FAILURE() << "took " << table;
        } catch (const EFOpenError& e) {
            EXPECT_STREQ(e.what(), "Cannot open file bad.types");
            EXPECT_EQ(e.Detail(), detail);
        }
    }
}

TEST(MediaTypes, FileThatCannotBeRead)
{
    TScratchDir dir;
    TMediaTypes types;
    EXPECT_THROW(types.AddFile(dir.File("missing.types")), EFOpenError);
    // The same object still takes a good file after the failed one.
    types.AddFile(dir.Write("web.types", "text/x-web web\n"));
    EXPECT_EQ(types.TypeOf("x.WEB"), "text/x-web");
}

// A zstd frame by hand: its window descriptor byte (exponent << 3 is a
// window of 2^(10 + exponent)), a dictionary ID when `dictionary` is not 0,
// and one raw block of "abc".
std::vector<uint8_t> ZstdFrame(uint8_t window, uint8_t dictionary)
{
    // The block header is 24 bits, little-endian, here 25: the low bit marks the last block, the
    // next two are type 0 (raw), and 25 >> 3 gives the size, 3.
    constexpr uint8_t Block[] = {3 << 3 | 1, 0, 0, 'a', 'b', 'c'}; // the last block, raw, 3 bytes
    // After the four magic bytes, the descriptor is 1 for a one-byte dictionary ID or 0 for none.
    // Its other bits are clear, so a window byte must follow, and there is no content size or
    // checksum.
    std::vector<uint8_t> frame{0x28, 0xB5, 0x2F, 0xFD, static_cast<uint8_t>(dictionary ? 1 : 0), window};
    if (dictionary)
        frame.push_back(dictionary);
    for (const uint8_t byte : Block)
        frame.push_back(byte);
    return frame;
}

std::vector<uint8_t> Compressed(TBundleCompression compression, const std::string& text)
{
    TCompressor compressor(compression, LevelsOf(compression).Default);
    std::vector<uint8_t> out;
    // Compress runs before the resize, which then cuts the buffer to the size reported, so that
    // just the stream's own bytes are left.
    out.resize(compressor.Compress(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out).Size);
    return out;
}

TEST(ContentCodings, StoredFormsThatHttpTakes)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i % 37) + " of a text\n";
    // Either frame alone would serve as zstd, as the 8 MiB case shows; it is the second one
    // following the first that rules the pair out.
    std::vector<uint8_t> twoFrames = ZstdFrame(13 << 3, 0);
    const std::vector<uint8_t> second = ZstdFrame(13 << 3, 0);
    twoFrames.insert(twoFrames.end(), second.begin(), second.end());
    // The window's low three bits add eighths: 13 << 3 is 8 MiB, the largest taken here, and 13 <<
    // 3 | 1 is 8 + 1 = 9 MiB, already too much. In the zlib header 0x78 0xBB the check value is
    // right (0x78BB is a multiple of 31), so its dictionary bit, 0x20, is what excludes it. The
    // last case holds a good zstd stream, yet gets no coding because its method is Stored.
    const struct {
        const char* What;
        TBundleMethod Method;
        std::vector<uint8_t> Bytes;
        std::optional<TCoding> Coding;
    } cases[] = {
        {"--compress zstd", TBundleMethod::Zstd, Compressed(TBundleCompression::Zstd, text), TCoding::Zstd},
        {"a window of 8 MiB", TBundleMethod::Zstd, ZstdFrame(13 << 3, 0), TCoding::Zstd},
        {"a window of 16 MiB", TBundleMethod::Zstd, ZstdFrame(14 << 3, 0), std::nullopt},
        {"a window of 9 MiB", TBundleMethod::Zstd, ZstdFrame(13 << 3 | 1, 0), std::nullopt},
        {"a dictionary", TBundleMethod::Zstd, ZstdFrame(13 << 3, 7), std::nullopt},
        {"two frames", TBundleMethod::Zstd, twoFrames, std::nullopt},
        {"--compress zlib", TBundleMethod::Zlib, Compressed(TBundleCompression::Zlib, text), TCoding::Deflate},
        {"a zlib stream with a dictionary", TBundleMethod::Zlib, {0x78, 0xBB, 0, 0, 0, 0, 3, 0}, std::nullopt},
        {"a gzip member", TBundleMethod::Zlib, {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0xFF}, std::nullopt},
        {"a file as it is", TBundleMethod::Stored, Compressed(TBundleCompression::Zstd, text), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredCoding(c.Method, c.Bytes.data(), c.Bytes.size()), c.Coding) << c.What;
}

} // namespace
