/*
 * Walks the arguments once, left to right, handing operands and options to the callbacks as they
 * are met, so callbacks for earlier arguments have already run when a later one throws.
 */
#include "args/OptionTable.h"

namespace {

const TOptionDef* Find(std::span<const TOptionDef> table, const std::string& arg)
{
    for (const TOptionDef& def : table) {
        // A short option must be exactly two characters: "-ofile" matches nothing. The zero test
        // keeps long-only options out of the comparison.
        if (arg.starts_with("--") ? std::string_view(arg).substr(2) == def.LongName
                                  : arg.size() == 2 && def.ShortName != 0 && arg[1] == def.ShortName)
            return &def;
    }
    return nullptr;
}

} // namespace

void ReadArguments(const std::vector<std::string>& args, std::span<const TOptionDef> table,
                   const TOnOption& onOption, const TOnOperand& onOperand)
{
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            onOperand(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        std::string written = arg;
        std::string value;
        bool valueAttached = false;
        // Splits at the first '=', so "--out=a=b" gives "--out" and "a=b"; "-o=x" stays whole and
        // is unknown.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            written = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            valueAttached = true;
        }
        const TOptionDef* def = Find(table, written);
        if (def == nullptr)
            throw EUsageError("unknown option '" + written + "'");

        const bool takesValue = !def->ValueName.empty();
        if (takesValue && !valueAttached) {
            if (i + 1 == args.size())
                throw EUsageError("option '" + written + "' needs a value");
            // Takes the next argument whatever it looks like, even "--", and steps past it.
            value = args[++i];
        } else if (!takesValue && valueAttached) {
            throw EUsageError("option '" + written + "' takes no value");
        }
        if (!onOption(*def, written, value))
            return;
    }
}
