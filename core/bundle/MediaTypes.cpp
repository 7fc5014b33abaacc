/*
 * Finds media types by file extension in one hash map keyed by the extension in lower case. Every
 * table, built in or the user's, goes through Add, which splits each line into words, checks the
 * first as a type and enters the others under it. A later entry overwrites an earlier one, so the
 * order of the Add calls decides which type wins.
 */
#include "bundle/MediaTypes.h"

#include <algorithm>

#include "bundle/embedded/MimeTypesText.h"
#include "bundle/runtime/BundlePaths.h"
#include "io/FileReader.h"
#include "io/StreamErrors.h"

namespace {

// What the built table may lack or name otherwise: RFC 9239 made
// JavaScript text/javascript (Debian's older tables say
// application/javascript), and WebAssembly's type is
// application/wasm.
constexpr std::string_view OwnEntries = "text/javascript js mjs\n"
                                        "application/wasm wasm\n";

// RFC 9110's tchar.
bool IsTokenCharacter(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) noexcept
{
    return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenCharacter);
}

bool IsMediaType(std::string_view text) noexcept
{
    const size_t slash = text.find('/');
    // Only the first slash splits the text, and a slash is no token character, so "a/b/c" is
    // refused, as are "text/" and "/plain".
    return slash != std::string_view::npos && IsToken(text.substr(0, slash)) && IsToken(text.substr(slash + 1));
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 names stay as they
    // are.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
            ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
            ++end;
        if (end > at) {
            // A '#' counts only at the start of a word: "text/plain txt #log" gives two words, but
            // "a#b" is a word like any other.
            if (line[at] == '#')
                break;
            words.push_back(line.substr(at, end - at));
        }
        at = end;
    }
    return words;
}

} // namespace

TMediaTypes::TMediaTypes()
{
    Add({MimeTypesText, sizeof MimeTypesText}, "(the media types built in)");
    Add(OwnEntries, "(the media types built in)");
}

void TMediaTypes::Add(std::string_view table, const std::string& source)
{
    size_t number = 0;
    while (!table.empty()) {
        const size_t end = table.find('\n');
        const std::string_view line = table.substr(0, end);
        // A last line without a line break is taken whole, and the table is then empty, which ends
        // the loop.
        table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
        ++number;
        const std::vector<std::string_view> words = Words(line);
        if (words.empty())
            continue;
        // When this throws, the entries of the lines before are already in the map.
        if (!IsMediaType(words[0]))
            throw EFOpenError(source, "line " + std::to_string(number) + ": '" + std::string(words[0]) +
                                          "' is not a media type (type/subtype)");
        for (size_t i = 1; i < words.size(); ++i)
            byExtension_[Lower(words[i])] = std::string(words[0]);
    }
}

void TMediaTypes::AddFile(const std::string& path)
{
    TFileReader file(path);
    std::string text;
    char piece[1 << 16];
    // Gathered whole before parsing, since a line may run across two pieces.
    while (const size_t n = file.Read(piece, sizeof piece))
        text.append(piece, n);
    Add(text, path);
}

std::string_view TMediaTypes::TypeOf(std::string_view path) const
{
    // The index just after the dot, or 0 for no extension: "a/photo.JPG" gives 8, and "JPG" is
    // looked up as "jpg".
    const size_t extension = TSLNAME_extension_(path.data(), path.size());
    if (extension == 0)
        return UnknownMediaType;
    const auto found = byExtension_.find(Lower(path.substr(extension)));
    // The view points at the map's own string, so it holds only while this object lives and the
    // entry is not replaced.
    return found == byExtension_.end() ? UnknownMediaType : std::string_view(found->second);
}

std::vector<std::pair<std::string_view, std::string_view>> TMediaTypes::Entries() const
{
    std::vector<std::pair<std::string_view, std::string_view>> entries(byExtension_.begin(), byExtension_.end());
    // The hash map has no order of its own. Its keys are unique, so the extension alone decides
    // the order.
    std::sort(entries.begin(), entries.end());
    return entries;
}
