// The choice of a content-coding for an Accept-Encoding value (RFC 9110,
// section 12.5.3), run in process on made-up files (NegotiateStub.h): the
// RFC's examples, weights and their ties, the wildcard and exclusions,
// whitespace and case, malformed elements, values far longer than any
// client sends, and no value at all.
#include <gtest/gtest.h>

#include <string>

// clang-format off
#include "NegotiateStub.h"
#include "bundle/runtime/BundleNegotiate.h"
// clang-format on

namespace {

// Sizes: the original's, then br, gzip, zstd and deflate (0: not stored).
const TSLNAME_file Web = {1000, {250, 300, 260, 0}};
const TSLNAME_file Plain = {1000, {0, 0, 0, 0}};
const TSLNAME_file GzipOnly = {1000, {0, 300, 0, 0}};
const TSLNAME_file EvenSizes = {1000, {300, 300, 300, 300}};
const TSLNAME_file DeflateOnly = {1000, {0, 0, 0, 700}};

struct TNegotiateCase {
    const char* Accept; // nullptr: no Accept-Encoding at all
    const TSLNAME_file* File;
    const char* Sent; // nullptr: nothing acceptable (406)
};

std::string Shown(const char* text)
{
    if (text == nullptr)
        return "NULL";
    std::string shown(1, '"');
    return shown.append(text).append(1, '"');
}

const TNegotiateCase Cases[] = {
    // The RFC's examples.
    {"compress, gzip", &Web, "gzip"},
    {"", &Web, "identity"},
    {"*", &Web, "br"},
    {"compress;q=0.5, gzip;q=1.0", &Web, "gzip"},
    {"gzip;q=1.0, identity; q=0.5, *;q=0", &Web, "gzip"},
    {"gzip;q=1.0, identity; q=0.5, *;q=0", &Plain, "identity"},
    // What browsers send: the smallest of those they name.
    {"gzip, deflate, br, zstd", &Web, "br"},
    {"gzip, deflate", &Web, "gzip"},
    {"gzip, deflate", &DeflateOnly, "deflate"},
    // The highest weight first, the smallest among equals, and the order
    // identity, br, gzip, zstd, deflate among equal sizes.
    {"gzip;q=0.8, br;q=0.8, zstd;q=0.5", &Web, "br"},
    {"gzip, br;q=0.9", &Web, "gzip"},
    {"br;q=0.001, zstd;q=0.002", &Web, "zstd"},
    {"deflate, zstd, gzip, br", &EvenSizes, "br"},
    {"deflate, zstd;q=0.999", &EvenSizes, "deflate"},
    {"identity, gzip", &Web, "gzip"},
    {"identity, gzip;q=0.5", &Web, "identity"},
    // Identity unnamed comes after any coding named, even at 0.001, and is
    // there when none is.
    {"gzip;q=0.001", &Web, "gzip"},
    {"br;q=0.5", &GzipOnly, "identity"},
    {"compress", &Web, "identity"},
    {"gzip", &Plain, "identity"},
    // The wildcard: every coding not named, identity too.
    {"*;q=0.5, gzip", &Web, "gzip"},
    {"*, gzip;q=0", &Web, "br"},
    {"*, br;q=0, zstd;q=0", &Web, "gzip"},
    {"*;q=0.3, identity;q=0.4", &Web, "identity"},
    {"*;q=0", &Web, nullptr},
    {"*;q=0, identity", &Web, "identity"},
    {"*;q=0, gzip", &Web, "gzip"},
    {"*;q=0, br", &GzipOnly, nullptr},
    // Identity excluded: a coding the file has, or nothing.
    {"identity;q=0", &Plain, nullptr},
    {"identity;q=0", &Web, nullptr},
    {"identity;q=0, gzip", &Web, "gzip"},
    {"identity;q=0, *", &Web, "br"},
    {"identity;q=0, br", &GzipOnly, nullptr},
    {"identity;Q=0.000, *;q=0.1", &Plain, nullptr},
    {"gzip;q=0", &Web, "identity"},
    // Case, x-gzip, whitespace and empty elements.
    {"GZip, BR;Q=0.5", &Web, "gzip"},
    {"X-GZIP", &Web, "gzip"},
    {"x-gzip;q=0.5, br;q=0.4", &Web, "gzip"},
    {"IDENTITY;q=0, GZIP", &Web, "gzip"},
    {"  gzip ;\tq=0.5 ,br;q=0.4  ", &Web, "gzip"},
    {"\tbr\t,\t", &Web, "br"},
    {",,, ,gzip,, ,", &Web, "gzip"},
    {" , ", &Web, "identity"},
    // A malformed element is left out, as if not sent; the others count.
    {"gzip;q=1.001, br;q=0.5", &Web, "br"},
    {"gzip;q=2, zstd;q=0.5", &Web, "zstd"},
    {"gzip;q=0.1234, zstd;q=0.5", &Web, "zstd"},
    {"gzip;q=.5, zstd;q=0.5", &Web, "zstd"},
    {"gzip;q=, zstd;q=0.5", &Web, "zstd"},
    {"gzip;q=-0, zstd;q=0.5", &Web, "zstd"},
    {"gzip;q=05, zstd;q=0.5", &Web, "zstd"},
    {"gzip; q = 0.9, zstd;q=0.5", &Web, "zstd"},
    {"gzip;level=9, zstd;q=0.5", &Web, "zstd"},
    {"gzip;q=0.9;q=0.8, zstd;q=0.5", &Web, "zstd"},
    {"gzip;q=0.9x, zstd;q=0.5", &Web, "zstd"},
    {"gzip foo, zstd;q=0.5", &Web, "zstd"},
    {"\"gzip\", zstd;q=0.5", &Web, "zstd"},
    {"gz\xC3\xADp, g\rzip, zstd;q=0.5", &Web, "zstd"},
    {";q=1, zstd;q=0.5", &Web, "zstd"},
    {"identity;q=x", &Plain, "identity"},
    {"identity;q=0.", &Plain, nullptr},
    {"gzip;q=1., br;q=0.999", &Web, "gzip"},
    {"gzip;q=1.000, br;q=0.999", &Web, "gzip"},
    {"gzip;q=0.000, br;q=0.999", &Web, "br"},
    // Named twice: its highest weight.
    {"gzip;q=0, gzip", &Web, "gzip"},
    {"br;q=0.2, gzip;q=0.5, br;q=0.6", &Web, "br"},
    // No Accept-Encoding: identity.
    {nullptr, &Web, "identity"},
    {nullptr, &Plain, "identity"},
};

TEST(Negotiate, ChoosesByTheTable)
{
    for (const TNegotiateCase& c : Cases) {
        const char* sent = TSLNAME_negotiate(c.File, c.Accept);
        EXPECT_EQ(Shown(sent), Shown(c.Sent)) << "Accept-Encoding: " << Shown(c.Accept);
    }
}

TEST(Negotiate, AnswersAreTheStaticNames)
{
    // The same pointer every time, valid after the call: static strings.
    EXPECT_EQ(TSLNAME_negotiate(&Web, "gzip"), TSLNAME_negotiate(&Web, "x-gzip"));
    EXPECT_EQ(TSLNAME_negotiate(&Plain, nullptr), TSLNAME_negotiate(&Web, "identity"));
    EXPECT_EQ(TSLNAME_negotiate(nullptr, "gzip"), nullptr);
    EXPECT_EQ(TSLNAME_negotiate(nullptr, nullptr), nullptr);
}

TEST(Negotiate, VeryLongValues)
{
    // Thousands of elements, one token of a megabyte, a weight with ten
    // thousand decimals: read once, to the end, and judged as the short ones.
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += "compress;q=0.5, ";
    EXPECT_EQ(Shown(TSLNAME_negotiate(&Web, (many + "zstd").c_str())), Shown("zstd"));
    EXPECT_EQ(Shown(TSLNAME_negotiate(&Web, (many + "identity;q=0").c_str())), Shown(nullptr));

    const std::string token(1 << 20, 'g');
    EXPECT_EQ(Shown(TSLNAME_negotiate(&Web, (token + ", gzip;q=0.5").c_str())), Shown("gzip"));
    EXPECT_EQ(Shown(TSLNAME_negotiate(&Web, ("gzip" + token).c_str())), Shown("identity"));

    const std::string digits = "gzip;q=0." + std::string(10000, '0') + "1, zstd;q=0.2";
    EXPECT_EQ(Shown(TSLNAME_negotiate(&Web, digits.c_str())), Shown("zstd"));
    const std::string spaces = "gzip;q=0.5" + std::string(100000, ' ') + ", br" + std::string(100000, '\t');
    EXPECT_EQ(Shown(TSLNAME_negotiate(&Web, spaces.c_str())), Shown("br"));
}

} // namespace
