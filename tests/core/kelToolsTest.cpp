#include <gtest/gtest.h>

#include "format/kelTools.h"

namespace {

struct PadCase {
    std::string source;
    int32_t length;
    char padChar;
    bool cut;
    std::string expected;
};

void PrintTo(const PadCase& c, std::ostream* os)
{
    *os << '"' << c.source << "\" to " << c.length << (c.cut ? " cut" : "");
}

class PadToLengthTest : public testing::TestWithParam<PadCase> {};

TEST_P(PadToLengthTest, FitsTheText)
{
    const PadCase& c = GetParam();
    std::string result = "stale";
    PadToLength(c.source, c.length, c.padChar, result, c.cut);
    EXPECT_EQ(result, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PadToLengthTest,
    testing::Values(
        PadCase{"7", 3, '0', false, "007"},
        PadCase{"7", 3, ' ', false, "  7"},
        PadCase{"-1", 3, '0', false, "0-1"},            // fill goes in front of a sign too
        PadCase{"-128", 3, '0', false, "-128"},         // longer than wanted, not cut
        PadCase{"-128", 3, '0', true, "-12"},           // cut to the first characters
        PadCase{"255", 3, '0', true, "255"},
        PadCase{"255", 3, ' ', false, "255"},
        PadCase{"42", 0, '0', true, "42"},
        PadCase{"42", -5, '0', true, "42"},
        PadCase{"", 2, '\0', false, "  "},              // NUL stands for a space
        PadCase{"9", 16, '0', false, "0000000000000009"}));

} // namespace
