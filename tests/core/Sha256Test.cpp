// SHA-256 of the platform layer (nettle here, BCrypt in the Windows build,
// where these run under wine): the vectors of FIPS 180-4's examples and
// NIST's test of a million 'a's, fed whole and in awkward pieces.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/Platform.h"

namespace {

std::string Hex(const Platform::TSha256Digest& digest)
{
    std::string text;
    for (const uint8_t byte : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

std::string HashInPieces(const std::string& bytes, size_t piece)
{
    Platform::TSha256 hash;
    for (size_t at = 0; at < bytes.size(); at += piece)
        hash.Update(bytes.data() + at, std::min(piece, bytes.size() - at));
    return Hex(hash.Finish());
}

TEST(Sha256, KnownVectorsWholeAndInPieces)
{
    const struct {
        std::string Bytes;
        const char* Hash;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes.substr(0, 20));
        for (const size_t piece : {size_t{1000000}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{4099}})
            EXPECT_EQ(HashInPieces(c.Bytes, piece), c.Hash) << piece;
    }
}

TEST(Sha256, FinishStartsAfresh)
{
    Platform::TSha256 hash;
    hash.Update("ab", 2);
    EXPECT_EQ(Hex(hash.Finish()), "fb8e20fc2e4c3f248c60c39bd652f3c1347298bb977b8b4d5903b85055620603");
    hash.Update("abc", 3);
    EXPECT_EQ(Hex(hash.Finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex(hash.Finish()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

} // namespace
