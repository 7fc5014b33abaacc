#include "bundle/PathGlob.h"

#include <cctype>
#include <cstdint>

#include "bundle/BundleInputs.h"

namespace {

// One character of a path: a whole UTF-8 character where the bytes make
// one, else the one byte (names are checked for UTF-8 only once chosen).
struct TCharacter {
    uint32_t Code;
    size_t Length;
};

TCharacter CharacterAt(std::string_view text, size_t at)
{
    const auto b = static_cast<uint8_t>(text[at]);
    size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (length <= 1 || at + length > text.size())
        return {b, 1};
    uint32_t code = b & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<uint8_t>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return {b, 1};
        code = code << 6 | (next & 0x3F);
    }
    return {code, length};
}

// The character classes of a set, by their names in "[:name:]".
bool InClass(std::string_view name, uint32_t code, bool& known)
{
    known = true;
    if (code >= 0x80) {
        known = name == "alnum" || name == "alpha" || name == "blank" || name == "cntrl" || name == "digit" ||
                name == "graph" || name == "lower" || name == "print" || name == "punct" || name == "space" ||
                name == "upper" || name == "xdigit";
        return false; // the classes of C are ASCII's
    }
    const int c = static_cast<int>(code);
    if (name == "alnum") return std::isalnum(c) != 0;
    if (name == "alpha") return std::isalpha(c) != 0;
    if (name == "blank") return c == ' ' || c == '\t';
    if (name == "cntrl") return std::iscntrl(c) != 0;
    if (name == "digit") return std::isdigit(c) != 0;
    if (name == "graph") return std::isgraph(c) != 0;
    if (name == "lower") return std::islower(c) != 0;
    if (name == "print") return std::isprint(c) != 0;
    if (name == "punct") return std::ispunct(c) != 0;
    if (name == "space") return std::isspace(c) != 0;
    if (name == "upper") return std::isupper(c) != 0;
    if (name == "xdigit") return std::isxdigit(c) != 0;
    known = false;
    return false;
}

} // namespace

bool TPathGlob::TToken::InSet(uint32_t code) const
{
    bool in = false;
    for (const auto& [first, last] : Ranges)
        in = in || (code >= first && code <= last);
    for (const std::string& name : Classes) {
        bool known = false;
        in = in || InClass(name, code, known);
    }
    return in != Negated;
}

namespace {

using TToken = TPathGlob::TToken;
using TKind = TToken::TKind;

// Reads the set that starts at pattern[at] == '['; returns the index past
// its ']', or 0 when there is no ']' (the '[' then stands for itself).
size_t ReadSet(std::string_view pattern, size_t at, TToken& set)
{
    set.Kind = TKind::Set;
    size_t i = at + 1;
    if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
        set.Negated = true;
        ++i;
    }
    bool first = true;
    while (i < pattern.size()) {
        if (pattern[i] == ']' && !first)
            return i + 1;
        first = false;
        if (pattern.compare(i, 2, "[:") == 0) {
            const size_t end = pattern.find(":]", i + 2);
            if (end != std::string_view::npos) {
                const std::string name(pattern.substr(i + 2, end - i - 2));
                bool known = false;
                InClass(name, 'a', known);
                if (known) {
                    set.Classes.push_back(name);
                    i = end + 2;
                    continue;
                }
            }
        }
        if (pattern[i] == '\\' && i + 1 < pattern.size())
            ++i;
        const TCharacter low = CharacterAt(pattern, i);
        i += low.Length;
        uint32_t high = low.Code;
        if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
            ++i;
            if (pattern[i] == '\\' && i + 1 < pattern.size())
                ++i;
            const TCharacter last = CharacterAt(pattern, i);
            i += last.Length;
            high = last.Code;
        }
        if (low.Code <= high)
            set.Ranges.emplace_back(low.Code, high);
    }
    return 0;
}

// Whether the "**" at pattern[at] is a whole part: after the start or a
// '/', before the end or a '/'.
bool WholePartStars(std::string_view pattern, size_t at)
{
    return pattern.compare(at, 2, "**") == 0 && (at == 0 || pattern[at - 1] == '/') &&
           (at + 2 == pattern.size() || pattern[at + 2] == '/');
}

} // namespace

std::string GlobProblem(std::string_view pattern)
{
    if (pattern.empty())
        return "it is empty";
    size_t backslashes = 0;
    for (size_t i = pattern.size(); i > 0 && pattern[i - 1] == '\\'; --i)
        ++backslashes;
    if (backslashes % 2 == 1)
        return "it ends in a lone '\\'";
    if (pattern.find_first_not_of('/') == std::string_view::npos)
        return "it names no file or folder";
    return "";
}

TPathGlob::TPathGlob(std::string_view pattern)
{
    if (const std::string problem = GlobProblem(pattern); !problem.empty())
        throw EBundleRefusal("the pattern '" + std::string(pattern) + "' is none: " + problem);
    while (pattern.size() > 1 && pattern.back() == '/' && pattern[pattern.size() - 2] != '\\') {
        foldersOnly_ = true;
        pattern.remove_suffix(1);
    }
    anchored_ = pattern.find('/') != std::string_view::npos;
    if (!pattern.empty() && pattern.front() == '/')
        pattern.remove_prefix(1);

    for (size_t i = 0; i < pattern.size();) {
        TToken token;
        const char c = pattern[i];
        if (c == '*') {
            if (anchored_ && WholePartStars(pattern, i)) {
                // "x/**" and "/**": all beneath; "**/x", "a/**/b": any number of parts.
                token.Kind = i + 2 == pattern.size() ? TKind::Rest : TKind::Parts;
                i += token.Kind == TKind::Rest ? 2 : 3;
            } else {
                token.Kind = TKind::Star;
                while (i < pattern.size() && pattern[i] == '*')
                    ++i;
            }
        } else if (c == '?') {
            token.Kind = TKind::One;
            ++i;
        } else if (c == '[') {
            const size_t end = ReadSet(pattern, i, token);
            if (end == 0) {
                token = TToken{};
                token.Byte = '[';
                ++i;
            } else {
                i = end;
            }
        } else {
            if (c == '\\' && i + 1 < pattern.size())
                ++i;
            token.Byte = static_cast<uint8_t>(pattern[i]);
            ++i;
        }
        tokens_.push_back(std::move(token));
    }
}

bool TPathGlob::Matches(std::string_view path, bool folder) const
{
    if (foldersOnly_ && !folder)
        return false;
    std::string_view text = path;
    if (!anchored_) {
        const size_t slash = text.rfind('/');
        if (slash != std::string_view::npos)
            text.remove_prefix(slash + 1);
    }
    // The positions of `text` that the tokens so far can end at: each token
    // moves every position on at once, so no pattern takes longer than its
    // tokens times the path's length.
    const size_t n = text.size();
    std::vector<char> at(n + 1, 0), next(n + 1, 0);
    at[0] = 1;
    for (const TToken& token : tokens_) {
        std::fill(next.begin(), next.end(), 0);
        // A star's run, or the parts after a position, cover those of every
        // later position up to where they end: each is walked once.
        size_t covered = 0;
        bool walked = false;
        bool any = false;
        for (size_t j = 0; j <= n; ++j) {
            if (!at[j])
                continue;
            switch (token.Kind) {
            case TKind::Byte:
                if (j < n && static_cast<uint8_t>(text[j]) == token.Byte)
                    next[j + 1] = 1;
                break;
            case TKind::One:
            case TKind::Set:
                if (j < n && text[j] != '/') {
                    const TCharacter c = CharacterAt(text, j);
                    if (token.Kind == TKind::One || token.InSet(c.Code))
                        next[j + c.Length] = 1;
                }
                break;
            case TKind::Star:
                if (walked && j <= covered)
                    break;
                for (covered = j; covered < n && text[covered] != '/'; ++covered)
                    next[covered] = 1;
                next[covered] = 1;
                walked = true;
                break;
            case TKind::Parts:
                next[j] = 1;
                if (!walked)
                    for (size_t k = j; k < n; ++k)
                        if (text[k] == '/')
                            next[k + 1] = 1;
                walked = true;
                break;
            case TKind::Rest:
                if (j < n)
                    next[n] = 1;
                break;
            }
        }
        for (const char reached : next)
            any = any || reached;
        if (!any)
            return false;
        at.swap(next);
    }
    return at[n] != 0;
}

bool TPathFilter::Walks(std::string_view path) const
{
    for (const TPathGlob& glob : Exclude)
        if (glob.Matches(path, true))
            return false;
    return true;
}

bool TPathFilter::IncludesFolder(std::string_view path) const
{
    for (const TPathGlob& glob : Include)
        if (glob.Matches(path, true))
            return true;
    return false;
}

bool TPathFilter::Takes(std::string_view path, bool inIncludedFolder) const
{
    bool included = Include.empty() || inIncludedFolder;
    for (size_t i = 0; i < Include.size() && !included; ++i)
        included = Include[i].Matches(path, false);
    if (!included)
        return false;
    for (const TPathGlob& glob : Exclude)
        if (glob.Matches(path, false))
            return false;
    return true;
}

TPathFilter MakePathFilter(const std::vector<std::string>& include, const std::vector<std::string>& exclude)
{
    TPathFilter filter;
    for (const std::string& pattern : include)
        filter.Include.emplace_back(pattern);
    for (const std::string& pattern : exclude)
        filter.Exclude.emplace_back(pattern);
    return filter;
}
