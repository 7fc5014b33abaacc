/*
 * Turns the program's arguments into one TCommandLine and offers the same option table to other
 * callers. The rows of OptionRows, their help placeholders filled in, become the definitions that
 * ReadArguments matches against; each option it reports goes through Apply, which stores the value
 * in the convert request, the bundle request or both. Which request counts is known only once all
 * arguments are read, so the checks on combinations and on the number of inputs come after the
 * reading. A bad command line ends in EUsageError.
 */
#include "CommandLine.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "object/ObjectTarget.h"
#include "options/OptionRules.h"
#include "options/OptionValues.h"

namespace {

// Only the count and the first word are checked here: a change of order further along must be made
// in both places by hand, as Apply indexes CompressionWords with the position of the word.
static_assert(OptionOf(TOptionId::Compress).Words.size() == std::size(CompressionWords) &&
                  OptionOf(TOptionId::Compress).Words[0] == "zstd",
              "the words of --compress are in the order of CompressionWords");

// The content-codings of --encodings's words, in their order.
constexpr TCoding Encodings[] = {TCoding::Br, TCoding::Gzip, TCoding::Zstd};
// Position k here is bit k of the mask that Apply gets from ReadWordList, so the two orders must
// agree beyond the first word, which is all this checks.
static_assert(OptionOf(TOptionId::Encodings).Words.size() == std::size(Encodings) &&
                  OptionOf(TOptionId::Encodings).Words[0] == "br",
              "the words of --encodings are in the order of Encodings");

// "zstd 1..22 (default 14), zlib 1..9 (default 6)": the levels of the
// option's words.
std::string LevelList(const TOption& option)
{
    std::string list;
    // Levels[k] belongs to Words[k]. An option without levels gives an empty text, which matters
    // because Filled calls this for each option.
    for (size_t k = 0; k < option.Levels.size(); ++k) {
        const TWordLevels& levels = option.Levels[k];
        list += (k == 0 ? "" : ", ") + std::string(option.Words[k]) + " " + std::to_string(levels.Min) + ".." +
                std::to_string(levels.Max) + " (default " + std::to_string(levels.Default) + ")";
    }
    return list;
}

// `help` with what its placeholders stand for.
std::string Filled(std::string help, const TOption& option)
{
    // All the values are worked out for each option, whether or not its help uses them. A Word
    // option with a negative Default has no word to index and falls back to DefaultText.
    const std::pair<std::string_view, std::string> values[] = {
        {"{min}", std::to_string(option.Min)},
        {"{max}", std::to_string(option.Max)},
        {"{default}", option.Kind == TValueKind::Number ? std::to_string(option.Default)
                      : option.Kind == TValueKind::Word && option.Default >= 0
                          ? std::string(option.Words[static_cast<size_t>(option.Default)])
                          : std::string(option.DefaultText)},
        {"{levels}", LevelList(option)},
        {"{character types}", CharacterTypeList()},
        {"{targets}", ObjectTargetNames()},
    };
    // The search goes on behind the inserted value, so a value that held its own placeholder could
    // not loop for ever. Replacing "{min}" at 10 with "1" resumes at 11.
    for (const auto& [placeholder, value] : values)
        for (size_t at = help.find(placeholder); at != std::string::npos; at = help.find(placeholder, at + value.size()))
            help.replace(at, placeholder.size(), value);
    return help;
}

// The option table as the reader of arguments takes it, with the help
// texts filled in.
const std::vector<TOptionDef>& OptionDefs()
{
    // Built on the first call and kept until the program ends, so the reference, and the span
    // CommandLineTable makes of it, stay valid.
    static const std::vector<TOptionDef> defs = [] {
        std::vector<TOptionDef> made;
        for (const TOption& option : OptionRows)
            made.push_back({static_cast<int>(option.Id), option.ShortName, option.LongName, option.ValueName,
                            Filled(std::string(option.Help), option)});
        return made;
    }();
    return defs;
}

// Puts one option's value where the request that uses it holds it: both
// requests, as --bundle may still come. `written` is the option as the
// user wrote it.
void Apply(TCommandLine& line, TOptionId id, const std::string& written, const std::string& value)
{
    const TOption& option = OptionOf(id);
    TConvertRequest& one = line.Convert;
    TBundleRequest& bundle = line.Bundle;
    SaveOptions& o = one.Options;
    switch (id) {
    case TOptionId::Output: one.Output = bundle.Output = value; break;
    case TOptionId::NoSplit: o.SplitLines = false; break;
    case TOptionId::LineLength: o.ValuesPerLine = static_cast<int16_t>(ReadNumber(option, written, value)); break;
    case TOptionId::Eol:
        // The position of the word is cast straight to the enumerator, so the table's words must
        // follow the order of TLineBreak.
        o.LineBreak = bundle.LineBreak = static_cast<TLineBreak>(ReadWord(option, written, value));
        break;
    case TOptionId::Name: o.ArrayName = bundle.Name = value; break;
    case TOptionId::Type: o.DataType = value; break;
    case TOptionId::Hex: o.HexOutput = true; break;
    case TOptionId::Static: o.StaticQualifier = true; break;
    case TOptionId::Const: o.ConstQualifier = true; break;
    case TOptionId::Align: o.Align = true; break;
    case TOptionId::PadNumbers:
        o.PadNumbers = true;
        o.PadLength = static_cast<int16_t>(ReadNumber(option, written, value));
        break;
    case TOptionId::PadChar: o.PadChar = PadChars[ReadWord(option, written, value)]; break;
    case TOptionId::PadFile:
        o.PadFile = true;
        o.PadFileBoundary = static_cast<int16_t>(ReadNumber(option, written, value));
        break;
    case TOptionId::Header: one.Header = bundle.Header = ReadFileName(written, value); break;
    case TOptionId::String: o.StringLiteral = true; break;
    case TOptionId::Object:
        if (const TObjectTarget* target = FindObjectTarget(value))
            one.Object.Target = bundle.Object.Target = *target;
        else
            throw EUsageError("option '" + written + "' " + UnknownObjectTargetMessage(value));
        break;
    case TOptionId::ObjectLike: one.Object.Like = bundle.Object.Like = ReadFileName(written, value); break;
    case TOptionId::Bundle: line.Action = TCliAction::Bundle; break;
    case TOptionId::Compress: {
        const TWordLevel chosen = ReadWordLevel(option, written, value);
        bundle.Compression = CompressionWords[chosen.Word];
        bundle.CompressionLevel = chosen.Level;
        break;
    }
    case TOptionId::Encodings: {
        // Bit k stands for word k: the first and third words give mask 5, and the loop adds Br and
        // Zstd.
        const uint32_t words = ReadWordList(option, written, value);
        bundle.Encodings = 0; // the last list given counts, as the last word of --compress does
        for (size_t k = 0; k < std::size(Encodings); ++k)
            if ((words & (uint32_t{1} << k)) != 0)
                bundle.Encodings |= BitOf(Encodings[k]);
        break;
    }
    case TOptionId::MimeTypes: bundle.MimeTypes = ReadFileName(written, value); break;
    case TOptionId::Prefix: bundle.Prefix = value; break; // checked by the bundle's request
    // Repeats add up here and for --exclude, where a repeated --prefix replaces the earlier value.
    case TOptionId::Include: bundle.Include.push_back(value); break; // checked by the bundle's request
    case TOptionId::Exclude: bundle.Exclude.push_back(value); break;
    case TOptionId::Depfile: bundle.Depfile = ReadFileName(written, value); break;
    case TOptionId::Stamp: bundle.Stamp = ReadFileName(written, value); break;
    case TOptionId::Mtime: bundle.WithTimes = true; break;
    case TOptionId::FromDisk: bundle.FromDisk = true; break;
    case TOptionId::Help: line.Action = TCliAction::Help; break;
    case TOptionId::Version: line.Action = TCliAction::Version; break;
    }
}

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    TCommandLine line;
    std::vector<std::string> inputs;
    std::vector<TGivenOption> given;
    ReadArguments(
        args, OptionDefs(),
        [&](const TOptionDef& def, const std::string& written, const std::string& value) {
            const auto id = static_cast<TOptionId>(def.Id);
            Apply(line, id, written, value);
            given.push_back({id, written});
            // False once help or version is asked for; the return below then skips the checks, so
            // --help needs no INPUT.
            return line.Action != TCliAction::Help && line.Action != TCliAction::Version;
        },
        [&](const std::string& operand) { inputs.push_back(operand); });
    if (line.Action == TCliAction::Help || line.Action == TCliAction::Version)
        return line;

    CheckTogether(given, line.Convert.Options.DataType);
    if (inputs.empty())
        throw EUsageError("no INPUT file given");
    // Tested only now because --bundle, which allows several inputs, may follow them.
    if (line.Action != TCliAction::Bundle && inputs.size() > 1)
        throw EUsageError("unexpected argument '" + inputs[1] + "'");
    CheckNeeds(given);
    line.Convert.Input = inputs.front();
    line.Bundle.Inputs = inputs;
    return line;
}

std::span<const TOptionDef> CommandLineTable()
{
    return OptionDefs();
}

std::vector<TOptionSpelling> CommandLineOptions()
{
    std::vector<TOptionSpelling> options;
    // An option takes a value exactly when its ValueName is not empty.
    for (const auto& def : OptionDefs())
        options.push_back({def.ShortName, def.LongName, !def.ValueName.empty()});
    return options;
}
