#include "CommandLine.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "format/OptionRules.h"
#include "format/Text.h"
#include "io/kelStreams.h"
#include "object/ObjectLike.h"
#include "save/OutputFile.h"

namespace {

enum class TOptionId {
    Output, NoSplit, LineLength, Eol, Name, Type, Hex, Static, Const, Align,
    PadNumbers, PadChar, PadFile, Header, String, Object, ObjectLike, Bundle, Compress, Prefix, Depfile, Mtime,
    Help, Version,
};

// The options that only a bundle takes.
constexpr TOptionId BundleOnly[] = {TOptionId::Compress, TOptionId::Prefix, TOptionId::Depfile, TOptionId::Mtime};

TOptionDef Def(TOptionId id, char shortName, std::string_view longName, std::string_view valueName,
              std::string help)
{
    return {static_cast<int>(id), shortName, longName, valueName, std::move(help)};
}

std::string Num(int value)
{
    return std::to_string(value);
}

// Every option, in the order of --help, with its help text. Ranges and
// defaults come from the core's definitions.
const std::vector<TOptionDef>& OptionDefs()
{
    static const std::vector<TOptionDef> defs = {
        Def(TOptionId::Output, 'o', "output", "FILE",
         "write to FILE, replacing it; '-' is standard output\n(the default)"),
        Def(TOptionId::NoSplit, 0, "no-split", "", "the whole declaration on one line"),
        Def(TOptionId::LineLength, 'l', "line-length", "N",
         "values (or --string bytes) per line, " + Num(MinValuesPerLine) + ".." + Num(MaxValuesPerLine) +
             "\n(default " + Num(DefaultValuesPerLine) + ")"),
        Def(TOptionId::Eol, 0, "eol", "crlf|cr|lf", "the line break (default crlf)"),
        Def(TOptionId::Name, 'n', "name", "NAME",
         std::string("array name, trimmed; blank gives \"") + DefaultArrayName + "\"\n(default \"" +
             DefaultArrayName + "\")"),
        Def(TOptionId::Type, 't', "type", "TYPE",
         std::string("element type, written as given (default\n\"") + DefaultDataType +
             "\"); any other type gives signed values"),
        Def(TOptionId::Hex, 'x', "hex", "", "hexadecimal values (default decimal)"),
        Def(TOptionId::Static, 's', "static", "", "add the static qualifier"),
        Def(TOptionId::Const, 0, "const", "",
         "add the const qualifier (after static); the values\nstay as --type makes them"),
        Def(TOptionId::Align, 'a', "align", "", "add __attribute__ ((aligned (8)))"),
        Def(TOptionId::PadNumbers, 'p', "pad-numbers", "N",
         "left-pad decimal values to width N, " + Num(MinPadLength) + ".." + Num(MaxPadLength)),
        Def(TOptionId::PadChar, 0, "pad-char", "zero|space", "the fill for --pad-numbers (default zero)"),
        Def(TOptionId::PadFile, 'b', "pad-file", "N",
         "add zero values up to a multiple of N, " + Num(MinPadFileBoundary) + ".." + Num(MaxPadFileBoundary)),
        Def(TOptionId::Header, 0, "header", "FILE",
         "also write a C header declaring the array with its\nlength, for C and C++; its lines end with the\n"
         "--eol break, also with --no-split; not with --static"),
        Def(TOptionId::String, 0, "string", "",
         "write the bytes as one string literal, which\ncompilers read far faster: --line-length bytes a\n"
         "line, the exact size, no NUL added; TYPE must be a\ncharacter type (" + CharacterTypeList() +
             "); not with --hex or --pad-numbers"),
        Def(TOptionId::Object, 0, "object", "TARGET",
            "write a relocatable object file for TARGET instead\nof text, its one symbol NAME holding the bytes:\n" +
                ObjectTargetNames() + "; with --const,\n--align, --pad-file, --name, a character --type\n"
                "and --header only"),
        Def(TOptionId::ObjectLike, 0, "object-like", "FILE",
            "as --object, for the target of FILE, an object\n(or a static library of one) that the C compiler\n"
            "made: its format, machine, ABI and system version"),
        Def(TOptionId::Bundle, 0, "bundle", "",
            "write every INPUT into one bundle with a lookup\ntable: a folder gives the files beneath it, by\n"
            "their paths below it; a file, its name. OUTPUT is\nC text, or an object with --object; --header\n"
            "writes the C functions that find the files.\nWith --name, --output, --header, --object,\n"
            "--eol and the options below only"),
        Def(TOptionId::Compress, 0, "compress", "zstd|zlib",
            "compress each file of a bundle that shrinks by an\neighth or more"),
        Def(TOptionId::Prefix, 0, "prefix", "P", "store a bundle's files under P/"),
        Def(TOptionId::Depfile, 0, "depfile", "FILE",
            "also write a Make rule naming the files and\nfolders a bundle read, for Ninja and Make"),
        Def(TOptionId::Mtime, 0, "mtime", "", "store the files' modification times in a bundle\n(default 0)"),
        Def(TOptionId::Help, 'h', "help", "", "show this text and exit"),
        Def(TOptionId::Version, 0, "version", "", "show the version and exit"),
    };
    return defs;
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

// The target of --object-like FILE, read from FILE; `shownName` is the
// option as the user wrote it.
TObjectTarget ObjectTargetOfFile(const std::string& shownName, const std::string& path)
{
    const std::string cannot = "option '" + shownName + "' cannot take '" + path + "': ";
    TkelMemoryStream file;
    try {
        file.LoadFromFile(path);
    } catch (const EStreamError& e) {
        throw EUsageError(cannot + (e.Detail().empty() ? std::string(e.what()) : e.Detail()));
    }
    try {
        return ObjectTargetLike({file.Memory(), static_cast<size_t>(file.Size())});
    } catch (const EObjectLikeRefused& e) {
        throw EUsageError(cannot + e.what());
    }
}

// Applies one option; `shownName` is the option as the user wrote it;
// --object-like's FILE is kept in `objectLike` (as written, and the path).
void Apply(TCommandLine& line, std::pair<std::string, std::string>& objectLike, TOptionId id,
           const std::string& shownName, const std::string& value)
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
    case TOptionId::Object:
        if (const TObjectTarget* target = FindObjectTarget(value))
            line.Object = *target;
        else
            throw EUsageError("option '" + shownName + "' " + UnknownObjectTargetMessage(value));
        break;
    case TOptionId::ObjectLike:
        if (value.empty() || value == StandardStreamPath)
            throw EUsageError("option '" + shownName + "' needs a file name, not '" + value + "'");
        objectLike = {shownName, value};
        break;
    case TOptionId::Bundle: line.Bundle = true; break;
    case TOptionId::Compress:
        if (value == "zstd")
            line.Compression = TBundleCompression::Zstd;
        else if (value == "zlib")
            line.Compression = TBundleCompression::Zlib;
        else
            throw EUsageError("option '" + shownName + "' needs zstd or zlib, not '" + value + "'");
        break;
    case TOptionId::Prefix:
        try {
            BundlePrefix(value);
        } catch (const EBundleRefusal& e) {
            throw EUsageError("option '" + shownName + "': " + e.what());
        }
        line.Prefix = value;
        break;
    case TOptionId::Depfile:
        if (value.empty() || value == StandardStreamPath)
            throw EUsageError("option '" + shownName + "' needs a file name, not '" + value + "'");
        line.Depfile = value;
        break;
    case TOptionId::Mtime: line.Mtime = true; break;
    case TOptionId::Help: line.Action = TCliAction::Help; break;
    case TOptionId::Version: line.Action = TCliAction::Version; break;
    }
}

bool IsIdentifier(const std::string& name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// What --bundle asks of the other options, once all are read.
void CheckBundle(TCommandLine& line, const std::string* bundleWritten,
                 const std::function<const std::string*(std::string_view)>& writtenAs)
{
    if (!line.Bundle) {
        for (const TOptionId id : BundleOnly)
            for (const TOptionDef& def : OptionDefs())
                if (def.Id == static_cast<int>(id))
                    if (const std::string* written = writtenAs(def.LongName))
                        throw EUsageError("option '" + *written + "' needs --bundle");
        return;
    }
    if (line.Header.empty())
        throw EUsageError("option '" + *bundleWritten + "' needs --header FILE, whose functions find the files");
    line.Options.ArrayName = Trim(line.Options.ArrayName);
    if (line.Options.ArrayName.empty())
        line.Options.ArrayName = DefaultArrayName;
    if (!IsIdentifier(line.Options.ArrayName))
        throw EUsageError("option '" + *bundleWritten + "' needs a --name that is a C identifier, not '" +
                          line.Options.ArrayName + "'");
    for (const std::string& input : line.Inputs)
        if (input == StandardStreamPath)
            throw EUsageError("option '" + *bundleWritten + "' reads files and folders, not standard input");
    if (!line.Depfile.empty() &&
        (line.Depfile == line.Header || NameSameFile(line.Depfile, line.Header) ||
         (line.Output != StandardStreamPath && (line.Depfile == line.Output || NameSameFile(line.Depfile, line.Output)))))
        throw EUsageError("option '--depfile' names another output file '" + line.Depfile + "'");
}

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    TCommandLine line;
    bool haveInput = false;
    std::pair<std::string, std::string> objectLike; // --object-like as written, and its FILE
    std::vector<std::pair<std::string_view, std::string>> given; // long names, as written
    ReadArguments(
        args, OptionDefs(),
        [&](const TOptionDef& def, const std::string& written, const std::string& value) {
            Apply(line, objectLike, static_cast<TOptionId>(def.Id), written, value);
            given.emplace_back(def.LongName, written);
            return line.Action == TCliAction::Convert;
        },
        [&](const std::string& operand) {
            line.Inputs.push_back(operand);
            line.Input = line.Inputs.front();
            haveInput = true;
        });
    if (line.Action != TCliAction::Convert)
        return line;

    // The rules between options, from the core: of two that clash, the
    // first of the pair is named as it was first written.
    const auto writtenAs = [&](std::string_view name) -> const std::string* {
        for (const auto& [longName, written] : given)
            if (longName == name)
                return &written;
        return nullptr;
    };
    for (const TOptionClash& clash : OptionClashes) {
        if (const std::string* written = writtenAs(clash.Option); written && writtenAs(clash.With)) {
            std::string why(clash.Why);
            why[0] = static_cast<char>(why[0] - 'A' + 'a');
            throw EUsageError("option '" + *written + "' cannot be used with '--" + std::string(clash.With) + "': " +
                              why);
        }
    }
    for (const std::string_view form : CharacterTypeForms)
        if (writtenAs(form) && !IsCharacterType(line.Options.DataType))
            throw EUsageError("option '--" + std::string(form) + "' needs a character type (" + CharacterTypeList() +
                              "), not --type '" + line.Options.DataType + "'");
    if (!haveInput)
        throw EUsageError("no INPUT file given");
    if (!line.Bundle && line.Inputs.size() > 1)
        throw EUsageError("unexpected argument '" + line.Inputs[1] + "'");
    CheckBundle(line, writtenAs("bundle"), writtenAs);
    // Also through another spelling, a symlink or a hard link.
    if (!line.Header.empty() && (line.Header == line.Output || (line.Output != StandardStreamPath &&
                                                                 NameSameFile(line.Header, line.Output))))
        throw EUsageError("option '--header' names the output file '" + line.Header + "'");
    if (!objectLike.second.empty())
        line.Object = ObjectTargetOfFile(objectLike.first, objectLike.second);
    return line;
}

std::span<const TOptionDef> CommandLineTable()
{
    return OptionDefs();
}

std::vector<TOptionSpelling> CommandLineOptions()
{
    std::vector<TOptionSpelling> options;
    for (const auto& def : OptionDefs())
        options.push_back({def.ShortName, def.LongName, !def.ValueName.empty()});
    return options;
}
