// The rules between options as they follow from the option table's jobs,
// against the pairs that tessaloom-cli has always refused, stated here on
// their own: a change to the table that lets a pair through, or refuses a
// new one, fails here by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "error/Errors.h"
#include "options/OptionRules.h"

namespace {

// Looks each long name up in OptionRows and pairs its Id with the spelling a user types, in the
// order given, so a test can also vary the order.
std::vector<TGivenOption> Given(const std::vector<std::string_view>& longNames)
{
    std::vector<TGivenOption> given;
    for (const std::string_view name : longNames) {
        const auto* option = std::find_if(std::begin(OptionRows), std::end(OptionRows),
                                          [&](const TOption& o) { return o.LongName == name; });
        EXPECT_NE(option, std::end(OptionRows)) << name;
        given.push_back({option->Id, "--" + std::string(name)});
    }
    return given;
}

// The message CheckTogether gives for `longNames`, or "" when it takes them.
std::string Refusal(const std::vector<std::string_view>& longNames, std::string_view type = "char")
{
    // The default type, char, satisfies the rule on character types, so a test of clashes gets no
    // message about the type. Only EUsageError is turned into text; another exception goes on and
    // fails the test.
    try {
        CheckTogether(Given(longNames), type);
        return "";
    } catch (const EUsageError& e) {
        return e.what();
    }
}

// Every pair that does not go together, the option named first, and why.
struct TPair {
    std::string_view Named, With, Why;
};
const std::string_view NotText = "an object file holds the bytes, not text";
const std::string_view NotOneArray = "that shapes one array's text, and a bundle holds files";
const std::string_view NotExtern = "a static symbol cannot be reached from another file";
// Each pair stands here once, with the option that the message names first in front. The lookup
// below accepts a pair in either order, but the expected message follows the order of this table.
const TPair RefusedPairs[] = {
    {"string", "hex", "a string literal has no hexadecimal values"},
    {"string", "pad-numbers", "a string literal has no numbers to pad"},
    {"header", "static", "a static array cannot be declared in a header"},
    {"object", "static", NotExtern},
    {"object", "string", NotText},
    {"object", "hex", NotText},
    {"object", "pad-numbers", NotText},
    {"object", "pad-char", NotText},
    {"object", "eol", NotText},
    {"object", "line-length", NotText},
    {"object", "no-split", NotText},
    {"object-like", "object", "both name the object file's target"},
    {"object-like", "static", NotExtern},
    {"object-like", "string", NotText},
    {"object-like", "hex", NotText},
    {"object-like", "pad-numbers", NotText},
    {"object-like", "pad-char", NotText},
    {"object-like", "eol", NotText},
    {"object-like", "line-length", NotText},
    {"object-like", "no-split", NotText},
    {"bundle", "string", "a bundle's text is always string literals"},
    {"bundle", "hex", NotOneArray},
    {"bundle", "pad-numbers", NotOneArray},
    {"bundle", "pad-char", NotOneArray},
    {"bundle", "pad-file", NotOneArray},
    {"bundle", "line-length", NotOneArray},
    {"bundle", "no-split", NotOneArray},
    {"bundle", "type", NotOneArray},
    {"bundle", "static", "a bundle is reached from other files through its header"},
    {"bundle", "const", "a bundle is always read-only"},
    {"bundle", "align", "a bundle's files are always aligned to 16"},
};

// Compares the rules with RefusedPairs in both directions: a refusal that is not listed fails
// against the empty message, and a listed pair that is taken fails against its own.
TEST(OptionRules, EveryPairIsRefusedOrTakenAsBefore)
{
    size_t refused = 0;
    for (const TOption& a : OptionRows) {
        for (const TOption& b : OptionRows) {
            // Leaves out an option paired with itself and the second mention of each pair, so a
            // pair counts once in `refused`. This relies on the Ids being distinct.
            if (a.Id >= b.Id)
                continue;
            SCOPED_TRACE(std::string(a.LongName) + " with " + std::string(b.LongName));
            const auto* pair = std::find_if(std::begin(RefusedPairs), std::end(RefusedPairs), [&](const TPair& p) {
                return (p.Named == a.LongName && p.With == b.LongName) || (p.Named == b.LongName && p.With == a.LongName);
            });
            // A pair that is not listed expects the empty message, which is what Refusal gives for
            // options that are taken.
            const std::string expected = pair == std::end(RefusedPairs) ? ""
                                         : "option '--" + std::string(pair->Named) + "' cannot be used with '--" +
                                               std::string(pair->With) + "': " + std::string(pair->Why);
            // In both orders: the message does not depend on which came first.
            EXPECT_EQ(Refusal({a.LongName, b.LongName}), expected);
            EXPECT_EQ(Refusal({b.LongName, a.LongName}), expected);
            // The bool adds 1 for a pair that is expected to be refused.
            refused += !expected.empty();
        }
    }
    // Finds rows the loops did not use: one that names an option missing from OptionRows, or a
    // pair listed twice, leaves the count below the size of the table.
    EXPECT_EQ(refused, std::size(RefusedPairs));
}

// Where three options meet: the job that refuses is named, also when the
// other two go together, and the first of the jobs that refuse.
TEST(OptionRules, TheJobThatRefusesIsNamed)
{
    // With bundle, object and eol, the bundle accepts both others, so the clash is the object's
    // and the message names it. With bundle, header and static, both bundle and header refuse
    // static; the header is named although bundle was given first. The clash of object-like with
    // from-disk arises only when bundle is given too, so it is tested here and is missing from
    // RefusedPairs, where those two alone are taken.
    const struct {
        std::vector<std::string_view> Given;
        std::string Message; // "" when taken
    } cases[] = {
        {{"bundle", "object", "eol"}, "option '--object' cannot be used with '--eol': " + std::string(NotText)},
        {{"bundle", "object-like", "line-length"},
         "option '--object-like' cannot be used with '--line-length': " + std::string(NotText)},
        {{"bundle", "header", "static"},
         "option '--header' cannot be used with '--static': a static array cannot be declared in a header"},
        {{"bundle", "object", "const"}, "option '--bundle' cannot be used with '--const': a bundle is always read-only"},
        {{"bundle", "object", "header", "eol", "name", "output"}, "option '--object' cannot be used with '--eol': " +
                                                                      std::string(NotText)},
        {{"bundle", "object-like", "header", "compress", "encodings", "mime-types", "prefix", "include", "exclude",
          "depfile", "stamp", "mtime", "name", "output"},
         ""},
        // A bundle read from the disk is C text that holds the code reading it.
        {{"bundle", "object-like", "from-disk"},
         "option '--object-like' cannot be used with '--from-disk': the code that reads a bundle's files from the disk "
         "is C text"},
        {{"bundle", "from-disk", "header", "prefix", "include", "exclude", "mime-types", "mtime", "eol", "name"}, ""},
        {{"string", "pad-char", "static", "header", "const", "align", "pad-file", "line-length", "no-split", "eol"},
         "option '--header' cannot be used with '--static': a static array cannot be declared in a header"},
        {{"string", "pad-char", "static", "const", "align", "pad-file", "line-length", "no-split", "eol"}, ""},
        {{"object", "header", "const", "align", "pad-file", "type", "name"}, ""},
        // One option given twice makes its job once.
        {{"object", "bundle", "object", "bundle"}, ""},
    };
    for (const auto& c : cases) {
        // The inner lists have no names, so the trace prints the options themselves to identify a
        // failing case.
        SCOPED_TRACE(::testing::PrintToString(c.Given));
        EXPECT_EQ(Refusal(c.Given), c.Message);
    }
}

TEST(OptionRules, FormsOfBytesTakeOnlyACharacterType)
{
    // The message lists the accepted types in this order, so a type added to the rule has to be
    // added here as well.
    const std::string types = "char, signed char, unsigned char, uint8_t or int8_t";
    for (const std::string_view form : {"string", "object", "object-like"}) {
        SCOPED_TRACE(form);
        EXPECT_EQ(Refusal({form}, "int"), "option '--" + std::string(form) + "' needs a character type (" + types +
                                              "), not --type 'int'");
        // Blanks at the ends are ignored and a run of blanks or tabs between words counts as one,
        // so this is still unsigned char.
        EXPECT_EQ(Refusal({form, "type"}, " unsigned \t char "), "");
    }
    // A clash is told first; the value list and the bundle take any type.
    EXPECT_EQ(Refusal({"string", "hex"}, "int"),
              "option '--string' cannot be used with '--hex': a string literal has no hexadecimal values");
    // A header on its own adds no demand on the type, as it only declares the array.
    EXPECT_EQ(Refusal({"type", "header"}, "int"), "");
    EXPECT_EQ(Refusal({"bundle"}, "short"), "");

    // The words have to match whole: signedchar is one unknown word, unsigned alone leaves out
    // char, and a further word after a valid type spoils it.
    for (const std::string_view type : {"char", "signed char", "unsigned  char", "\tuint8_t\n", "int8_t"})
        EXPECT_TRUE(IsCharacterType(type)) << type;
    for (const std::string_view type : {"", "int", "unsigned", "char8_t", "signedchar", "unsigned char x"})
        EXPECT_FALSE(IsCharacterType(type)) << type;
}

// Two checks share the work: CheckTogether reports options that exclude each other, CheckNeeds
// those that lack a companion. An option of the bundle given alone has to pass the first and fail
// the second.
TEST(OptionRules, BundleOptionsNeedTheBundle)
{
    for (const std::string_view option :
         {"compress", "encodings", "mime-types", "prefix", "include", "exclude", "depfile", "stamp", "mtime",
          "from-disk"}) {
        SCOPED_TRACE(option);
        // None of these sets holds bundle, and the empty one tests the option entirely alone.
        // Object, header and string must neither satisfy the need nor change the message.
        for (const std::vector<std::string_view>& others :
             {std::vector<std::string_view>{}, {"object"}, {"header"}, {"string"}}) {
            std::vector<std::string_view> given = others;
            given.push_back(option);
            EXPECT_EQ(Refusal(given), "") << "a need is no clash";
            try {
                CheckNeeds(Given(given));
                // Reached only when CheckNeeds returns without throwing; otherwise the handler
                // below compares the message.
                ADD_FAILURE() << "taken without --bundle";
            } catch (const EUsageError& e) {
                EXPECT_EQ(e.what(), "option '--" + std::string(option) + "' needs --bundle");
            }
        }
        // The bundle may come after the option or before it, since the need does not depend on the
        // order.
        EXPECT_NO_THROW(CheckNeeds(Given({option, "bundle"})));
        EXPECT_NO_THROW(CheckNeeds(Given({"bundle", "object", option})));
    }
}

} // namespace
