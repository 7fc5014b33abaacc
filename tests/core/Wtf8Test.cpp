#include <gtest/gtest.h>

#include "platform/Wtf8.h"

namespace {

TEST(Wtf8, EveryUtf16NameComesBackUnchanged)
{
    const std::u16string names[] = {
        u"plain.bin",
        u"\u00e9t\u00e9 \u20ac.bin",
        u"\U0001F600.bin",                       // a pair: four bytes of UTF-8
        std::u16string(u"a\xD800z"),            // a lead surrogate alone
        std::u16string(u"a\xDC00z"),            // a trail surrogate alone
        std::u16string(u"\xDC00\xD800"),        // the two in the wrong order
        std::u16string(u"end\xD83D"),           // a lead at the very end
        std::u16string(1, u'\0') + u"after NUL",
    };
    for (const std::u16string& name : names) {
        const std::string wtf8 = Platform::Wtf8FromUtf16(name);
        std::u16string back;
        ASSERT_TRUE(Platform::Utf16FromWtf8(wtf8, back)) << wtf8;
        EXPECT_EQ(back, name) << wtf8;
    }
}

TEST(Wtf8, ValidUtf16IsPlainUtf8AndALoneSurrogateItsThreeBytes)
{
    EXPECT_EQ(Platform::Wtf8FromUtf16(u"\u00e9\U0001F600"), "\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(Platform::Wtf8FromUtf16(std::u16string(u"\xD800")), "\xed\xa0\x80");
    EXPECT_EQ(Platform::Wtf8FromUtf16(std::u16string(u"\xDFFF")), "\xed\xbf\xbf");
}

TEST(Wtf8, RefusesWhatIsNeitherUtf8NorWtf8)
{
    for (const char* bad : {
             "\xe9t\xe9",        // Latin-1: left to the ANSI code page
             "\xc0\xaf",         // an overlong '/'
             "\xe0\x80\xaf",     // the same in three bytes
             "\xf0\x82\x82\xac", // an overlong euro sign
             "\xf4\x90\x80\x80", // past U+10FFFF
             "\xe2\x82",         // cut short
             "\x80",             // a continuation byte alone
             "\xff",
         }) {
        std::u16string utf16;
        EXPECT_FALSE(Platform::Utf16FromWtf8(bad, utf16)) << bad;
    }
}

} // namespace
