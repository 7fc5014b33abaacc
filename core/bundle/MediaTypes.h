// The media type of each file of a bundle, by its name's extension, for a
// server's Content-Type: Debian's table (the media-types package's
// /etc/mime.types) as it was when Tessaloom was built, so that a bundle
// never depends on the machine that makes it, with the user's entries
// over it (--mime-types).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The type of a file whose extension no entry names.
inline constexpr std::string_view UnknownMediaType = "application/octet-stream";

class TMediaTypes {
public:
    // The table Tessaloom was built with, and over it the types of RFC 9239
    // and of WebAssembly's standard, which an older table may lack or name
    // otherwise: text/javascript for .js and .mjs, application/wasm for
    // .wasm.
    TMediaTypes();

    // Adds the entries of `table`, in the format of mime.types: on each
    // line a media type and the extensions that have it, a word starting
    // with '#' ending the line. An entry replaces what an earlier one gave
    // its extension. Throws EFOpenError naming `source` and the line for a
    // type that is not "type/subtype" of HTTP's token characters (a type
    // goes into a header as it is).
    void Add(std::string_view table, const std::string& source);

    // Adds the entries of the file `path`. Throws EFOpenError.
    void AddFile(const std::string& path);

    // The type of the file at `path` (a stored path, parts joined by '/'):
    // that of the extension after the last '.' of its name, which is not
    // the name's first character, in any case of letters; UnknownMediaType
    // when it has none or no entry names it.
    std::string_view TypeOf(std::string_view path) const;

    // Every extension an entry names (in lower case) with its type, in the
    // byte order of the extensions: the table a bundle read from the disk
    // looks its files' types up in.
    std::vector<std::pair<std::string_view, std::string_view>> Entries() const;

private:
    std::unordered_map<std::string, std::string> byExtension_; // extensions in lower case
};
