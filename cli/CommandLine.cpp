#include "CommandLine.h"

#include "OutputFile.h"

#include <cstdint>
#include <string_view>

namespace {

enum class TOptionId {
    Output, NoSplit, LineLength, Eol, Name, Type, Hex, Static, Const, Align,
    PadNumbers, PadChar, PadFile, Header, String, Help, Version,
};

struct TOptionDef {
    TOptionId Id;
    char ShortName; // 0 when the option has only a long name
    std::string_view LongName;
    bool TakesValue;
};

constexpr TOptionDef OptionDefs[] = {
    {TOptionId::Output, 'o', "output", true},
    {TOptionId::NoSplit, 0, "no-split", false},
    {TOptionId::LineLength, 'l', "line-length", true},
    {TOptionId::Eol, 0, "eol", true},
    {TOptionId::Name, 'n', "name", true},
    {TOptionId::Type, 't', "type", true},
    {TOptionId::Hex, 'x', "hex", false},
    {TOptionId::Static, 's', "static", false},
    {TOptionId::Const, 0, "const", false},
    {TOptionId::Align, 'a', "align", false},
    {TOptionId::PadNumbers, 'p', "pad-numbers", true},
    {TOptionId::PadChar, 0, "pad-char", true},
    {TOptionId::PadFile, 'b', "pad-file", true},
    {TOptionId::Header, 0, "header", true},
    {TOptionId::String, 0, "string", false},
    {TOptionId::Help, 'h', "help", false},
    {TOptionId::Version, 0, "version", false},
};

const TOptionDef* FindLong(std::string_view name)
{
    for (const auto& def : OptionDefs)
        if (def.LongName == name)
            return &def;
    return nullptr;
}

const TOptionDef* FindShort(char name)
{
    for (const auto& def : OptionDefs)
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

        if (def->TakesValue && !valueAttached) {
            if (i + 1 == args.size())
                throw EUsageError("option '" + shownName + "' needs a value");
            value = args[++i];
        } else if (!def->TakesValue && valueAttached) {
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
    for (const auto& def : OptionDefs)
        options.push_back({def.ShortName, def.LongName, def.TakesValue});
    return options;
}
