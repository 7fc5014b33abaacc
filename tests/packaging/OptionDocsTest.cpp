// The manual page, the --help text and the bash completion of tessaloom-cli
// against the option table the program parses: a new option cannot be
// missing from any of them, and none of them may offer an option that does
// not exist. The manual page's exit status list against the usage errors
// the parser gives.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include "tests/support/CliProcess.h"
#include "tests/support/SkipOnWindows.h"
#include "cli/CommandLine.h"
#include "object/ObjectTarget.h"
#include "options/OptionRules.h"
#include "cli/Usage.h"

namespace {

const std::string ManPage = TESSALOOM_SOURCE_DIR "/docs/man/tessaloom-cli.1";
const std::string Completion = TESSALOOM_SOURCE_DIR "/completion/tessaloom-cli";
const std::string Readme = TESSALOOM_SOURCE_DIR "/README.md";

// One option as a document shows it: "-o, --output FILE" gives
// {"-o", "--output", "FILE"}.
struct TShownOption {
    std::string Short; // empty when there is none
    std::string Long;
    std::string Value; // empty for an option without a value

    auto operator<=>(const TShownOption&) const = default;
};

// One line per option, in a fixed order, for comparing whole lists: an
// option's value shows only as "VALUE", as the documents name it freely.
std::string Listing(const std::set<TShownOption>& options)
{
    std::string text;
    for (const auto& o : options)
        text += (o.Short.empty() ? "" : o.Short + " ") + o.Long + (o.Value.empty() ? "" : " VALUE") + "\n";
    return text;
}

std::set<TShownOption> TableOptions()
{
    std::set<TShownOption> options;
    for (const auto& o : CommandLineOptions()) {
        TShownOption shown;
        if (o.ShortName != 0)
            shown.Short = std::string("-") + o.ShortName;
        shown.Long = "--" + std::string(o.LongName);
        shown.Value = o.TakesValue ? "VALUE" : "";
        options.insert(shown);
    }
    return options;
}

// Reads the head of an option entry, such as "-o, --output FILE" or
// "--eol crlf|cr|lf", with the names first and then at most one value.
TShownOption ParseHead(const std::string& head)
{
    TShownOption option;
    std::istringstream words(head);
    std::string word;
    while (words >> word) {
        if (word.ends_with(','))
            word.pop_back();
        if (word.starts_with("--"))
            option.Long = word;
        else if (word.starts_with("-") && word.size() == 2)
            option.Short = word;
        else if (option.Value.empty())
            option.Value = word;
        else
            option.Value += " " + word; // reported as a mismatch below
    }
    return option;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Turns a line of roff into plain text: font changes go, "\-" is a minus.
std::string PlainRoff(std::string line)
{
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line.compare(i, 3, "\\fB") == 0 || line.compare(i, 3, "\\fI") == 0 ||
            line.compare(i, 3, "\\fR") == 0 || line.compare(i, 3, "\\fP") == 0) {
            i += 2;
        } else if (line.compare(i, 2, "\\-") == 0) {
            text += '-';
            ++i;
        } else {
            text += line[i];
        }
    }
    return text;
}

// The heads of the manual page's OPTIONS section: the line after each .TP.
std::vector<std::string> ManPageHeads()
{
    std::istringstream page(ReadFile(ManPage));
    std::vector<std::string> heads;
    std::string line;
    bool inOptions = false;
    bool headNext = false;
    while (std::getline(page, line)) {
        if (line.starts_with(".SH")) {
            inOptions = line == ".SH OPTIONS";
        } else if (inOptions && line == ".TP") {
            headNext = true;
        } else if (headNext) {
            heads.push_back(PlainRoff(line));
            headNext = false;
        }
    }
    return heads;
}

// The heads of the --help text's option list: "  -o, --output FILE   text".
// A head starts within the first columns; the description's continuation
// lines are indented further and may begin with an option's name.
std::vector<std::string> HelpHeads()
{
    std::istringstream help(UsageText());
    std::vector<std::string> heads;
    std::string line;
    while (std::getline(help, line)) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || start == 0 || start > 8 || line[start] != '-')
            continue;
        const size_t gap = line.find("  ", start);
        heads.push_back(line.substr(start, gap == std::string::npos ? gap : gap - start));
    }
    return heads;
}

std::set<TShownOption> Parsed(const std::vector<std::string>& heads)
{
    std::set<TShownOption> options;
    for (const auto& head : heads) {
        TShownOption o = ParseHead(head);
        if (!o.Value.empty())
            o.Value = "VALUE";
        options.insert(o);
    }
    return options;
}

// A value written as "crlf|cr|lf" lists the words the option accepts: the
// parser must take each of them.
void ExpectWordsAccepted(const std::vector<std::string>& heads)
{
    for (const auto& head : heads) {
        const TShownOption o = ParseHead(head);
        if (o.Value.find('|') == std::string::npos)
            continue;
        std::istringstream words(o.Value);
        std::string word;
        const auto accepted = [](const std::vector<std::string>& args) {
            try {
                ParseCommandLine(args);
                return true;
            } catch (const EUsageError&) {
                return false;
            }
        };
        while (std::getline(words, word, '|')) {
            // "zstd[:LEVEL]": the word alone and with a level.
            std::vector<std::string> spellings{word};
            if (word.ends_with("[:LEVEL]")) {
                spellings = {word.substr(0, word.size() - 8), word.substr(0, word.size() - 8) + ":1"};
            }
            // Alone, or where it applies: in a bundle.
            for (const std::string& spelling : spellings)
                EXPECT_TRUE(accepted({o.Long, spelling, "in.bin"}) ||
                            accepted({"--bundle", "--header", "in.h", o.Long, spelling, "in.bin"}))
                    << head << ": " << spelling;
        }
    }
}

TEST(OptionDocs, ManPageListsEveryOptionOnce)
{
    const auto heads = ManPageHeads();
    EXPECT_EQ(Listing(Parsed(heads)), Listing(TableOptions()));
    EXPECT_EQ(Parsed(heads).size(), heads.size()) << "an option has two entries";
    ExpectWordsAccepted(heads);
}

// The heads of the README's option table: its rows whose first cell names
// an option, "`-o FILE`, `--output FILE`", read as "-o, --output FILE".
std::vector<std::string> ReadmeHeads()
{
    std::istringstream readme(ReadFile(Readme));
    std::vector<std::string> heads;
    std::string line;
    while (std::getline(readme, line)) {
        if (!line.starts_with("| `-"))
            continue;
        std::string cell = line.substr(2, line.find(" | ") - 2);
        std::string plain;
        for (size_t i = 0; i < cell.size(); ++i) {
            if (cell.compare(i, 2, "\\|") == 0)
                continue; // the escape of a '|' in the cell
            if (cell[i] != '`')
                plain += cell[i];
        }
        // "-o FILE, --output FILE": the names, then the value once.
        std::string head, value;
        std::istringstream parts(plain);
        std::string part;
        while (std::getline(parts, part, ',')) {
            std::istringstream words(part);
            std::string name;
            words >> name;
            head += (head.empty() ? "" : ", ") + name;
            std::getline(words, value);
        }
        heads.push_back(head + value);
    }
    return heads;
}

TEST(OptionDocs, ReadmeListsEveryOptionOnce)
{
    const auto heads = ReadmeHeads();
    EXPECT_EQ(Listing(Parsed(heads)), Listing(TableOptions()));
    EXPECT_EQ(Parsed(heads).size(), heads.size()) << "an option has two rows";
    ExpectWordsAccepted(heads);
}

TEST(OptionDocs, HelpListsEveryOptionOnce)
{
    const auto heads = HelpHeads();
    EXPECT_EQ(Listing(Parsed(heads)), Listing(TableOptions()));
    EXPECT_EQ(Parsed(heads).size(), heads.size()) << "an option has two entries";
    ExpectWordsAccepted(heads);
}

// The sources of every usage error a run gives before it reads its input:
// the option reader, tessaloom-cli's parser, the option table's values and
// rules, and the requests' checks.
const std::string ParserSources[] = {
    TESSALOOM_SOURCE_DIR "/core/args/OptionTable.cpp",      TESSALOOM_SOURCE_DIR "/cli/CommandLine.cpp",
    TESSALOOM_SOURCE_DIR "/core/options/OptionValues.cpp",  TESSALOOM_SOURCE_DIR "/core/options/OptionRules.cpp",
    TESSALOOM_SOURCE_DIR "/core/convert/OutputNames.cpp",   TESSALOOM_SOURCE_DIR "/core/convert/ObjectForm.cpp",
    TESSALOOM_SOURCE_DIR "/core/convert/Convert.cpp",       TESSALOOM_SOURCE_DIR "/core/bundle/MakeBundle.cpp"};

// Standard output led into the file `path` while it lives, for a case that
// names standard output by its path.
class TStandardOutputTo {
public:
    explicit TStandardOutputTo(const std::string& path)
    {
        std::fflush(stdout);
#ifdef _WIN32
        saved_ = ::_dup(1);
        const int fd = ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
        ::_dup2(fd, 1);
        ::_close(fd);
#else
        saved_ = ::dup(1);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(fd, 1);
        ::close(fd);
#endif
    }
    ~TStandardOutputTo()
    {
        std::fflush(stdout);
#ifdef _WIN32
        ::_dup2(saved_, 1);
        ::_close(saved_);
#else
        ::dup2(saved_, 1);
        ::close(saved_);
#endif
    }
    TStandardOutputTo(const TStandardOutputTo&) = delete;
    TStandardOutputTo& operator=(const TStandardOutputTo&) = delete;

private:
    int saved_ = -1;
};

// What a run refuses before it reads its input: the parser's errors, the
// request's own checks, and an --object-like FILE that gives no target.
void ParseAndCheck(const std::vector<std::string>& args)
{
    const TCommandLine line = ParseCommandLine(args);
    if (line.Action == TCliAction::Bundle) {
        CheckBundleRequest(line.Bundle);
        ObjectTargetOf(line.Bundle.Object);
    } else if (line.Action == TCliAction::Convert) {
        CheckConvertRequest(line.Convert);
        ObjectTargetOf(line.Convert.Object);
    }
}

// The text of a roff line as it reads: a font macro's arguments, run
// together for the alternating ones (.BR and the like), plain otherwise.
std::string RoffText(const std::string& line)
{
    if (!line.starts_with("."))
        return PlainRoff(line);
    std::istringstream in(line);
    std::string macro;
    in >> macro;
    const bool alternating = macro.size() == 3;
    if (macro != ".B" && macro != ".I" && !(alternating && macro.find_first_not_of(".BIR") == std::string::npos))
        return {};
    std::vector<std::string> args;
    std::string rest(std::istreambuf_iterator<char>(in), {});
    for (size_t i = rest.find_first_not_of(' '); i < rest.size(); i = rest.find_first_not_of(' ', i)) {
        const bool quoted = rest[i] == '"';
        const size_t end = rest.find(quoted ? '"' : ' ', i + 1);
        args.push_back(rest.substr(i + (quoted ? 1 : 0), end == std::string::npos ? end : end - i - (quoted ? 1 : 0)));
        i = end == std::string::npos ? rest.size() : end + 1;
    }
    std::string text;
    for (const auto& arg : args)
        text += (alternating || text.empty() ? "" : " ") + arg;
    return PlainRoff(text);
}

// The manual page's paragraph for exit status `status`, as plain text with
// single spaces.
std::string ExitStatusText(const std::string& status)
{
    std::istringstream page(ReadFile(ManPage));
    std::string line, text;
    bool inSection = false, inEntry = false, tagNext = false;
    while (std::getline(page, line)) {
        if (line.starts_with(".SH")) {
            inSection = line == ".SH EXIT STATUS";
            inEntry = false;
        } else if (inSection && line == ".TP") {
            tagNext = true;
            inEntry = false;
        } else if (tagNext) {
            inEntry = RoffText(line) == status;
            tagNext = false;
        } else if (inEntry) {
            text += RoffText(line) + " ";
        }
    }
    std::string single;
    std::istringstream words(text);
    std::string word;
    while (words >> word)
        single += (single.empty() ? "" : " ") + word;
    return single;
}

// The fixed pieces of each usage error the parser can throw, in order:
// `EUsageError("option '" + name + "' needs a value")` gives
// {"option '", "' needs a value"}.
std::vector<std::vector<std::string>> ParserUsageErrors()
{
    std::string source;
    for (const std::string& file : ParserSources)
        source += ReadFile(file);
    std::vector<std::vector<std::string>> errors;
    for (size_t at = source.find("EUsageError("); at != std::string::npos;
         at = source.find("EUsageError(", at + 1)) {
        std::vector<std::string> pieces;
        int depth = 0;
        for (size_t i = at + std::string("EUsageError").size(); i < source.size(); ++i) {
            if (source[i] == '"') {
                std::string piece;
                for (++i; source[i] != '"'; ++i)
                    piece += source[i] == '\\' ? source[++i] : source[i];
                pieces.push_back(piece);
            } else if (source[i] == '(') {
                ++depth;
            } else if (source[i] == ')' && --depth == 0) {
                break;
            }
        }
        errors.push_back(pieces);
    }
    return errors;
}

bool Matches(const std::string& message, const std::vector<std::string>& pieces)
{
    size_t from = 0;
    for (const auto& piece : pieces) {
        from = message.find(piece, from);
        if (from == std::string::npos)
            return false;
        from += piece.size();
    }
    return true;
}

// Every usage error the parser can give is named in the manual page's list
// for exit status 2: each case below must give one of the parser's errors,
// and each of the parser's errors must come from a case.
TEST(OptionDocs, ManPageNamesEveryUsageError)
{
    struct TCase {
        std::vector<std::string> Args;
        std::string Named; // as the manual page's list names it
    };
    const TCase cases[] = {
        {{"--bogus", "in"}, "an unknown option"},
        {{"in", "-o"}, "a missing value"},
        {{"--hex=yes", "in"}, "a value given to an option that takes none"},
        {{"-l", "129", "in"}, "a number that is not a whole number in its range"},
        {{"--eol", "unix", "in"}, "a bad word for --eol or --pad-char"},
        {{"--pad-char=tab", "in"}, "a bad word for --eol or --pad-char"},
        {{"--header", "-", "in"}, "--output, --header or --depfile without a file name"},
        {{"-o", "", "in"}, "--output, --header or --depfile without a file name"},
        {{"--header", "x", "-o", "x", "in"}, "--header naming the --output file"},
        {{"-o", "-", "--header", "STDOUT", "in"}, "two outputs that reach standard output"},
        {{"--header", "x.h", "--static", "in"}, "--header with --static"},
        {{"--string", "-p", "3", "in"}, "--string with --hex or --pad-numbers"},
        {{"--string", "-t", "int", "in"}, "--string with a type that is not a character type"},
        {{"--object", "x86", "in"}, "--object with an unknown target"},
        {{"--object", "elf64-x86-64", "-s", "in"}, "--static or an option that shapes text"},
        {{"--object", "elf64-x86-64", "-n", "a b", "in"}, "a --name that is not a C identifier"},
        {{"--object-like", "-", "in"}, "--object-like without a file name"},
        {{"--object-like", TESSALOOM_SOURCE_DIR "/README.md", "in"}, "a FILE that cannot be read or is no object"},
        {{"--bundle", "-x", "--header", "h", "in"}, "--bundle with an option that shapes one array's text"},
        {{"--bundle", "in"}, "without --header"},
        {{"--bundle", "--header", "h", "-n", "a-b", "in"}, "that is not a C identifier"},
        {{"--bundle", "--header", "h", "-"}, "or with standard input as an"},
        {{"--bundle", "--header", "h", "--compress", "xz", "in"}, "a bad word for --compress"},
        {{"--bundle", "--header", "h", "--compress", "zlib:10", "in"},
         "a level after --compress's word that is not a whole number in that word's range"},
        {{"--bundle", "--header", "h", "--encodings", "br,xz", "in"}, "a bad word for --compress or --encodings"},
        {{"--bundle", "--header", "h", "--prefix", "..", "in"}, "with a . or .. part"},
        {{"--bundle", "--header", "h", "--depfile", "h", "in"}, "naming another output file"},
        {{"--bundle", "--header", "h", "--exclude", "x\\", "in"},
         "a pattern of --include or --exclude that is empty, only slashes or ends in a lone backslash"},
        {{"--bundle", "--header", "h", "--from-disk", "--encodings", "gzip", "in"},
         "--from-disk with --object, --compress, --encodings, --depfile or --stamp"},
        {{"--mtime", "in"}, "a bundle's option without"},
        {{"-x"}, "no INPUT"},
        {{"a", "b"}, "an extra argument"},
    };
    const auto parserErrors = ParserUsageErrors();
    ASSERT_GE(parserErrors.size(), 10u) << "cannot find the parser's errors in its sources";
    const std::string listed = ExitStatusText("2");
    std::vector<bool> given(parserErrors.size(), false);
    TScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        EXPECT_NE(listed.find(c.Named), std::string::npos) << "the list lacks \"" << c.Named << "\": " << listed;
        std::vector<std::string> args = c.Args;
        std::optional<TStandardOutputTo> output;
        for (std::string& arg : args)
            if (arg == "STDOUT")
                output.emplace(arg = dir.File("stdout"));
        try {
            ParseAndCheck(args);
            ADD_FAILURE() << "no usage error";
        } catch (const EUsageError& e) {
            bool known = false;
            for (size_t i = 0; i < parserErrors.size(); ++i)
                if (Matches(e.what(), parserErrors[i]))
                    given[i] = known = true;
            EXPECT_TRUE(known) << e.what();
        }
    }
    for (size_t i = 0; i < parserErrors.size(); ++i)
        EXPECT_TRUE(given[i]) << "no case gives the parser's error \"" << ::testing::PrintToString(parserErrors[i])
                              << "\"; name it in the manual page's list and add it here";
}

// The README names the character types the string form takes as the core
// states them, in one sentence, so a type added there is missed here.
TEST(OptionDocs, ReadmeNamesTheCoresCharacterTypes)
{
    std::string sentence = "The character types are ";
    const size_t count = std::size(CharacterTypes);
    for (size_t k = 0; k < count; ++k)
        sentence += (k == 0 ? "" : k + 1 == count ? " and " : ", ") + ("`" + std::string(CharacterTypes[k]) + "`");
    std::string readme;
    std::istringstream words(ReadFile(Readme));
    for (std::string word; words >> word;)
        readme += (readme.empty() ? "" : " ") + word;
    EXPECT_NE(readme.find(sentence), std::string::npos) << "the README lacks: " << sentence;
}

// Runs the completion as bash does when Tab is pressed on `words`, the last
// of them being the word under the cursor, in an empty folder so that no
// file names come up; returns what it offers.
std::set<std::string> Complete(const std::vector<std::string>& words)
{
    static const std::string script = R"(
        source "$0" || exit 90
        binding=$(complete -p tessaloom-cli) || exit 91
        binding=${binding#*-F }
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMPREPLY=()
        "${binding%% *}"
        printf '%s\n' "${COMPREPLY[@]}"
    )";
    TScratchDir dir;
    std::vector<std::string> args = {"-c", script, Completion};
    args.insert(args.end(), words.begin(), words.end());
    const TProcessResult r = RunProcess("bash", args, TProcessSetup::InDir(dir.Path()));
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    std::set<std::string> offered;
    std::istringstream lines(r.Out);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty())
            offered.insert(line);
    return offered;
}

std::vector<std::string> TableSpellings()
{
    std::vector<std::string> names;
    for (const auto& o : CommandLineOptions()) {
        if (o.ShortName != 0)
            names.push_back(std::string("-") + o.ShortName);
        names.push_back("--" + std::string(o.LongName));
    }
    return names;
}

std::string Lines(const auto& words)
{
    std::string text;
    for (const auto& w : std::set<std::string>(words.begin(), words.end()))
        text += w + "\n";
    return text;
}

TEST(OptionDocs, CompletionOffersEveryOption)
{
    SKIP_ON_WINDOWS("runs bash");
    EXPECT_EQ(Lines(Complete({"tessaloom-cli", "-"})), Lines(TableSpellings()));
    EXPECT_EQ(Lines(Complete({"tessaloom-cli", "--pad-"})), "--pad-char\n--pad-file\n--pad-numbers\n");
}

// After an option that takes a value the next word is that value, even when
// it starts with "-"; after one that takes none the next word may be an
// option again.
TEST(OptionDocs, CompletionKnowsWhichOptionsTakeValues)
{
    SKIP_ON_WINDOWS("runs bash");
    std::string wrong;
    for (const auto& o : CommandLineOptions()) {
        std::vector<std::string> names = {"--" + std::string(o.LongName)};
        if (o.ShortName != 0)
            names.push_back(std::string("-") + o.ShortName);
        for (const auto& name : names) {
            const bool offersOptions = Complete({"tessaloom-cli", name, "-"}).contains("--help");
            if (offersOptions == o.TakesValue)
                wrong += name + (o.TakesValue ? " takes a value\n" : " takes no value\n");
        }
    }
    EXPECT_EQ(wrong, "");
}

TEST(OptionDocs, CompletionOffersTheWordsTheParserTakes)
{
    SKIP_ON_WINDOWS("runs bash");
    struct TCase {
        std::vector<std::string> Words;
        std::string Option; // the option whose value is completed
        std::string Offered;
    };
    const TCase cases[] = {
        {{"tessaloom-cli", "--eol", ""}, "--eol", "cr\ncrlf\nlf\n"},
        {{"tessaloom-cli", "--eol", "c"}, "--eol", "cr\ncrlf\n"},
        // bash splits "--eol=" and "--eol=l" at the "=".
        {{"tessaloom-cli", "--eol", "="}, "--eol", "cr\ncrlf\nlf\n"},
        {{"tessaloom-cli", "--eol", "=", "l"}, "--eol", "lf\n"},
        {{"tessaloom-cli", "--pad-char", ""}, "--pad-char", "space\nzero\n"},
        {{"tessaloom-cli", "-x", "--pad-char", "=", "z"}, "--pad-char", "zero\n"},
        {{"tessaloom-cli", "--object", "mach"}, "--object", "mach-o-arm64\nmach-o-x86-64\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Words));
        const auto offered = Complete(c.Words);
        EXPECT_EQ(Lines(offered), c.Offered);
        for (const auto& word : offered)
            EXPECT_NO_THROW(ParseCommandLine({c.Option, word, "in.bin"})) << word;
    }
    // The words of every option that takes one of a list, as the table has
    // them.
    for (const TOption& option : OptionRows) {
        if (option.Kind != TValueKind::Word)
            continue;
        std::set<std::string> words(option.Words.begin(), option.Words.end());
        EXPECT_EQ(Lines(Complete({"tessaloom-cli", "--" + std::string(option.LongName), ""})), Lines(words))
            << option.LongName;
    }
    // A list of words, one word at a time after its last comma.
    for (const auto& [typed, offered] : {std::pair<std::string, std::string>{"", "br\ngzip\nzstd\n"},
                                         {"br,g", "br,gzip\n"}, {"gzip,", "gzip,br\ngzip,gzip\ngzip,zstd\n"}}) {
        EXPECT_EQ(Lines(Complete({"tessaloom-cli", "--encodings", typed})), offered) << typed;
        for (const auto& word : Complete({"tessaloom-cli", "--encodings", typed}))
            EXPECT_NO_THROW(ParseCommandLine({"--bundle", "--header", "in.h", "--encodings", word, "in.bin"})) << word;
    }
    // Every object target the core knows, and only those.
    std::set<std::string> targets{std::string(HostTargetName)};
    for (const TObjectTarget& target : ObjectTargets())
        targets.insert(std::string(target.Name));
    EXPECT_EQ(Lines(Complete({"tessaloom-cli", "--object", ""})), Lines(targets));
    // After "--" every word is the input, never an option.
    EXPECT_EQ(Lines(Complete({"tessaloom-cli", "--", "-"})), "");
}

} // namespace
