#include "format/Declaration.h"

#include "format/Text.h"

namespace {

// The text as a sink writes it: up to its first NUL character.
std::string_view UpToNul(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

} // namespace

TDeclaration::TDeclaration(const SaveOptions& options, int64_t size, TDeclarationUse use)
    : Options(options)
    , Size(size)
    , Count(ValueCount(size, options))
    // Empty, but with memory behind it, so it can be copied from like any.
    , Eol(options.SplitLines ? LineBreakText(options.LineBreak) : std::string_view(""))
    , UnsignedValues(SameText(options.DataType, "unsigned char"))
{
    CheckOptions(options, use);
    const std::string trimmed = Trim(options.ArrayName);
    Name = trimmed.empty() ? std::string(DefaultArrayName) : std::string(UpToNul(trimmed));
    const bool bounded = use != TDeclarationUse::Definition || options.StringLiteral;
    TypedName = std::string(options.ConstQualifier ? "const " : "");
    TypedName.append(UpToNul(options.DataType)).append(" ").append(Name);
    TypedName.append("[").append(bounded ? std::to_string(Count) : "").append("]");
    Declarator = (options.StaticQualifier ? "static " : "") + TypedName + " " +
                 (options.Align ? "__attribute__ ((aligned (8))) " : "");
}
