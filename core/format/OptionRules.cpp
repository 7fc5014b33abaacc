/*
 * Checks options against the tables and ranges declared in the header, and spells the character
 * types for messages. The checks throw at the first rule broken, so a caller hears of one problem
 * at a time.
 */
#include "format/OptionRules.h"

namespace {

void CheckRange(bool used, int value, int min, int max, const char* what)
{
    // An unused number may hold any value; both bounds are themselves allowed.
    if (used && (value < min || value > max))
        throw EOptionError(std::string(what) + " must be between " + std::to_string(min) + " and " +
                           std::to_string(max) + ", not " + std::to_string(value));
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool IsCharacterType(std::string_view type)
{
    // Runs of blanks shrink to one space and outer ones vanish, so " unsigned   char " compares as
    // "unsigned char". Letter case still counts.
    std::string words;
    for (size_t i = 0; i < type.size();) {
        if (IsBlank(type[i])) {
            ++i;
            continue;
        }
        if (!words.empty())
            words += ' ';
        while (i < type.size() && !IsBlank(type[i]))
            words += type[i++];
    }
    for (const std::string_view known : CharacterTypes)
        if (words == known)
            return true;
    return false;
}

std::string CharacterTypeList()
{
    std::string list;
    const size_t count = std::size(CharacterTypes);
    for (size_t k = 0; k < count; ++k) {
        // With five types, k = 1 to 3 put a comma first and k = 4 puts " or ".
        if (k > 0)
            list += k + 1 == count ? " or " : ", ";
        list += CharacterTypes[k];
    }
    return list;
}

void CheckOptions(const SaveOptions& o, TDeclarationUse use)
{
    const std::string_view useName = use == TDeclarationUse::Header   ? "header"
                                     : use == TDeclarationUse::Object ? "object"
                                                                      : "";
    // A plain definition has an empty useName, which equals no Option in the table, so static
    // passes there.
    for (const TOptionClash& clash : OptionClashes)
        if (clash.Option == useName && clash.With == "static" && o.StaticQualifier)
            throw EOptionError(std::string(clash.Why));
    CheckRange(o.SplitLines, o.ValuesPerLine, MinValuesPerLine, MaxValuesPerLine, "Values per line");
    CheckRange(o.PadFile, o.PadFileBoundary, MinPadFileBoundary, MaxPadFileBoundary, "Pad file boundary");
    // Only decimal values in a list are padded, so hex output or a string literal leaves the
    // length unchecked.
    CheckRange(o.PadNumbers && !o.HexOutput && !o.StringLiteral, o.PadLength, MinPadLength, MaxPadLength,
               "Pad length");
}
