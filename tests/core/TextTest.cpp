/*
 * Checks three text helpers on literal inputs: trimming, comparison that ignores ASCII case, and
 * cutting a path down to its file name.
 */
#include <gtest/gtest.h>

#include "format/Text.h"

TEST(Text, TrimRemovesControlCharactersAndSpacesAtBothEndsOnly)
{
    EXPECT_EQ(Trim("  \t\r\nmy data\x01 \x1f"), "my data");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(Trim("\xe9t\xe9"), "\xe9t\xe9"); // bytes above 127 are kept
}

TEST(Text, SameTextFoldsOnlyAsciiLetters)
{
    EXPECT_TRUE(SameText("UNSIGNED CHAR", "unsigned char"));
    EXPECT_TRUE(SameText("Unsigned Char", "uNSIGNED cHAR"));
    EXPECT_FALSE(SameText(" unsigned char", "unsigned char"));
    EXPECT_FALSE(SameText("unsigned  char", "unsigned char"));
    // The two bytes differ by 0x20, just as 'a' and 'A' do, so folding by that bit alone would
    // wrongly match them.
    EXPECT_FALSE(SameText("\xe9", "\xc9")); // no folding outside a..z
}

TEST(Text, ExtractFileNameTakesWhatFollowsTheLastSlash)
{
    EXPECT_EQ(ExtractFileName("/home/ann/data/logo.png"), "logo.png");
    EXPECT_EQ(ExtractFileName("logo.png"), "logo.png");
    EXPECT_EQ(ExtractFileName("dir/"), "");
#ifdef _WIN32
    EXPECT_EQ(ExtractFileName("sub\\dir\\x.h"), "x.h");
    // With both separators mixed, the last of either kind counts.
    EXPECT_EQ(ExtractFileName("C:\\data/gen\\logo.png"), "logo.png");
#else
    EXPECT_EQ(ExtractFileName("sub\\dir\\x.h"), "sub\\dir\\x.h"); // a backslash is part of a name
#endif
}
