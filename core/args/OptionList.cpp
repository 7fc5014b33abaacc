#include "args/OptionList.h"

#include <string_view>
#include <vector>

namespace {

// The help starts in this column, and its lines end by this one.
constexpr size_t HelpColumn = 26;
constexpr size_t LastColumn = 80;

// The lines of `help`: its own lines, each one longer than the room broken
// at its last spaces that fit.
std::vector<std::string_view> HelpLines(std::string_view help)
{
    constexpr size_t Room = LastColumn - HelpColumn;
    std::vector<std::string_view> lines;
    for (size_t start = 0; start <= help.size();) {
        size_t end = help.find('\n', start);
        if (end == std::string_view::npos)
            end = help.size();
        std::string_view line = help.substr(start, end - start);
        while (line.size() > Room) {
            const size_t cut = line.rfind(' ', Room);
            if (cut == std::string_view::npos || cut == 0)
                break;
            lines.push_back(line.substr(0, cut));
            line.remove_prefix(cut + 1);
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace

std::string OptionList(std::span<const TOptionDef> table)
{
    const std::string indent(HelpColumn, ' ');
    std::string text;
    for (const TOptionDef& def : table) {
        std::string left = def.ShortName ? std::string("  -") + def.ShortName + ", --" : "      --";
        left.append(def.LongName);
        if (!def.ValueName.empty())
            left.append(" ").append(def.ValueName);
        text += left;
        if (left.size() + 2 > HelpColumn)
            text += "\n" + indent;
        else
            text += std::string(HelpColumn - left.size(), ' ');
        bool first = true;
        for (const std::string_view line : HelpLines(def.Help)) {
            if (!first)
                text += "\n" + indent;
            text += line;
            first = false;
        }
        text += "\n";
    }
    return text;
}
