#include "CommandLine.h"

#include "save/OutputFile.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

enum class TOptionId {
    Output, NoSplit, LineLength, Eol, Name, Type, Hex, Static, Const, Align,
    PadNumbers, PadChar, PadFile, Header, String, Help, Version,
};

struct TOptionDef {
    TOptionId Id;
    char ShortName; // 0 when the option has only a long name
    std::string_view LongName;
    std::string_view ValueName; // empty when the option takes no value
    std::string Help;           // lines of --help's right column
};

std::string Num(int value)
{
    return std::to_string(value);
}

// Every option, in the order of --help, with its help text. Ranges and
// defaults come from the core's definitions.
const std::vector<TOptionDef>& OptionDefs()
{
    static const std::vector<TOptionDef> defs = {
        {TOptionId::Output, 'o', "output", "FILE",
         "write to FILE, replacing it; '-' is standard output\n(the default)"},
        {TOptionId::NoSplit, 0, "no-split", "", "the whole declaration on one line"},
        {TOptionId::LineLength, 'l', "line-length", "N",
         "values (or --string bytes) per line, " + Num(MinValuesPerLine) + ".." + Num(MaxValuesPerLine) +
             "\n(default " + Num(DefaultValuesPerLine) + ")"},
        {TOptionId::Eol, 0, "eol", "crlf|cr|lf", "the line break (default crlf)"},
        {TOptionId::Name, 'n', "name", "NAME",
         std::string("array name, trimmed; blank gives \"") + DefaultArrayName + "\"\n(default \"" +
             DefaultArrayName + "\")"},
        {TOptionId::Type, 't', "type", "TYPE",
         std::string("element type, written as given (default\n\"") + DefaultDataType +
             "\"); any other type gives signed values"},
        {TOptionId::Hex, 'x', "hex", "", "hexadecimal values (default decimal)"},
        {TOptionId::Static, 's', "static", "", "add the static qualifier"},
        {TOptionId::Const, 0, "const", "",
         "add the const qualifier (after static); the values\nstay as --type makes them"},
        {TOptionId::Align, 'a', "align", "", "add __attribute__ ((aligned (8)))"},
        {TOptionId::PadNumbers, 'p', "pad-numbers", "N",
         "left-pad decimal values to width N, " + Num(MinPadLength) + ".." + Num(MaxPadLength)},
        {TOptionId::PadChar, 0, "pad-char", "zero|space", "the fill for --pad-numbers (default zero)"},
        {TOptionId::PadFile, 'b', "pad-file", "N",
         "add zero values up to a multiple of N, " + Num(MinPadFileBoundary) + ".." + Num(MaxPadFileBoundary)},
        {TOptionId::Header, 0, "header", "FILE",
         "also write a C header declaring the array with its\nlength, for C and C++; its lines end with the\n"
         "--eol break, also with --no-split; not with --static"},
        {TOptionId::String, 0, "string", "",
         "write the bytes as one string literal, which\ncompilers read far faster: --line-length bytes a\n"
         "line, the exact size, no NUL added; TYPE must be a\ncharacter type (char, signed char, unsigned char,\n"
         "uint8_t); not with --hex or --pad-numbers"},
        {TOptionId::Help, 'h', "help", "", "show this text and exit"},
        {TOptionId::Version, 0, "version", "", "show the version and exit"},
    };
    return defs;
}

const TOptionDef* FindLong(std::string_view name)
{
    for (const auto& def : OptionDefs())
        if (def.LongName == name)
            return &def;
    return nullptr;
}

const TOptionDef* FindShort(char name)
{
    for (const auto& def : OptionDefs())
        if (def.ShortName != 0 && def.ShortName == name)
            return &def;
    return nullptr;
}

// A whole number written with decimal digits only, within [min, max].
int16_t ParseNumber(const std::string& shownName, const std::string& text, int min, int max)
{
    const auto fail = [&]() -> EUsageError {
        return EUsageError("option '" + shownName + "' needs a whole number from " +
                           std::to_string(min) + " to " + std::to_string(max) + ", not '" +
                           text + "'");
    };
    if (text.empty())
        throw fail();
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            throw fail();
        value = value * 10 + (c - '0');
        if (value > max)
            throw fail();
    }
    if (value < min)
        throw fail();
    return static_cast<int16_t>(value);
}

TLineBreak ParseLineBreak(const std::string& shownName, const std::string& text)
{
    if (text == "crlf")
        return TLineBreak::CRLF;
    if (text == "cr")
        return TLineBreak::CR;
    if (text == "lf")
        return TLineBreak::LF;
    throw EUsageError("option '" + shownName + "' needs crlf, cr or lf, not '" + text + "'");
}

char ParsePadChar(const std::string& shownName, const std::string& text)
{
    if (text == "zero")
        return '0';
    if (text == "space")
        return ' ';
    throw EUsageError("option '" + shownName + "' needs zero or space, not '" + text + "'");
}

// Applies one option; `shownName` is the option as the user wrote it.
void Apply(TCommandLine& line, TOptionId id, const std::string& shownName, const std::string& value)
{
    SaveOptions& o = line.Options;
    switch (id) {
    case TOptionId::Output: line.Output = value; break;
    case TOptionId::NoSplit: o.SplitLines = false; break;
    case TOptionId::LineLength:
        o.ValuesPerLine = ParseNumber(shownName, value, MinValuesPerLine, MaxValuesPerLine);
        break;
    case TOptionId::Eol: o.LineBreak = ParseLineBreak(shownName, value); break;
    case TOptionId::Name: o.ArrayName = value; break;
    case TOptionId::Type: o.DataType = value; break;
    case TOptionId::Hex: o.HexOutput = true; break;
    case TOptionId::Static: o.StaticQualifier = true; break;
    case TOptionId::Const: o.ConstQualifier = true; break;
    case TOptionId::Align: o.Align = true; break;
    case TOptionId::PadNumbers:
        o.PadNumbers = true;
        o.PadLength = ParseNumber(shownName, value, MinPadLength, MaxPadLength);
        break;
    case TOptionId::PadChar: o.PadChar = ParsePadChar(shownName, value); break;
    case TOptionId::PadFile:
        o.PadFile = true;
        o.PadFileBoundary = ParseNumber(shownName, value, MinPadFileBoundary, MaxPadFileBoundary);
        break;
    case TOptionId::Header:
        if (value.empty() || value == StandardStreamPath)
            throw EUsageError("option '" + shownName + "' needs a file name, not '" + value + "'");
        line.Header = value;
        break;
    case TOptionId::String: o.StringLiteral = true; break;
    case TOptionId::Help: line.Action = TCliAction::Help; break;
    case TOptionId::Version: line.Action = TCliAction::Version; break;
    }
}

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    TCommandLine line;
    bool haveInput = false;
    bool optionsEnded = false;
    std::string numberOption; // the first option given that formats numbers

    const auto addOperand = [&](const std::string& arg) {
        if (haveInput)
            throw EUsageError("unexpected argument '" + arg + "'");
        line.Input = arg;
        haveInput = true;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == StandardStreamPath || arg.empty() || arg[0] != '-') {
            addOperand(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        const TOptionDef* def = nullptr;
        std::string shownName = arg;
        std::string value;
        bool valueAttached = false;
        if (arg.starts_with("--")) {
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                shownName = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                valueAttached = true;
            }
            def = FindLong(std::string_view(shownName).substr(2));
        } else if (arg.size() == 2) {
            def = FindShort(arg[1]);
        }
        if (def == nullptr)
            throw EUsageError("unknown option '" + shownName + "'");

        const bool takesValue = !def->ValueName.empty();
        if (takesValue && !valueAttached) {
            if (i + 1 == args.size())
                throw EUsageError("option '" + shownName + "' needs a value");
            value = args[++i];
        } else if (!takesValue && valueAttached) {
            throw EUsageError("option '" + shownName + "' takes no value");
        }

        Apply(line, def->Id, shownName, value);
        if (line.Action != TCliAction::Convert)
            return line;
        if (numberOption.empty() && (def->Id == TOptionId::Hex || def->Id == TOptionId::PadNumbers))
            numberOption = shownName;
    }

    if (line.Options.StringLiteral && !numberOption.empty())
        throw EUsageError("option '" + numberOption + "' cannot be used with '--string'");
    if (!haveInput)
        throw EUsageError("no INPUT file given");
    if (!line.Header.empty()) {
        // A static array cannot be declared in another file.
        if (line.Options.StaticQualifier)
            throw EUsageError("option '--header' cannot be used with '--static'");
        // Also through another spelling, a symlink or a hard link.
        if (line.Header == line.Output ||
            (line.Output != StandardStreamPath && NameSameFile(line.Header, line.Output)))
            throw EUsageError("option '--header' names the output file '" + line.Header + "'");
    }
    return line;
}

std::vector<TOptionSpelling> CommandLineOptions()
{
    std::vector<TOptionSpelling> options;
    for (const auto& def : OptionDefs())
        options.push_back({def.ShortName, def.LongName, !def.ValueName.empty()});
    return options;
}

std::string OptionsHelp()
{
    // "  -o, --output FILE" in the left column; the help starts in column
    // HelpColumn, on a line of its own after a left column too wide for it.
    constexpr size_t HelpColumn = 26;
    const std::string indent(HelpColumn, ' ');
    std::string text;
    for (const auto& def : OptionDefs()) {
        std::string left = def.ShortName ? std::string("  -") + def.ShortName + ", --" : "      --";
        left.append(def.LongName);
        if (!def.ValueName.empty())
            left.append(" ").append(def.ValueName);
        text += left;
        if (left.size() + 2 > HelpColumn)
            text += "\n" + indent;
        else
            text += std::string(HelpColumn - left.size(), ' ');
        for (const char c : def.Help)
            text += c == '\n' ? "\n" + indent : std::string(1, c);
        text += "\n";
    }
    return text;
}
