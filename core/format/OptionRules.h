// Which options go together: the one place that says so. tessaloom-cli
// checks its arguments against these rules, naming the options as the user
// wrote them; tessaloom_embed() reads the two tables below from this file
// when CMake configures (keep their one-line form); the README's list of
// character types is checked against CharacterTypes. The writers themselves
// refuse only what they cannot write (CheckOptions).
#pragma once

#include <string>
#include <string_view>

#include "format/SaveOptions.h"

// The element types the string form accepts: C's character types and the
// usual typedefs of them. Words may be parted by any run of blanks.
inline constexpr std::string_view CharacterTypes[] = {"char", "signed char", "unsigned char", "uint8_t", "int8_t"};

// Whether `type` is one of CharacterTypes, with any blanks between and
// around its words.
bool IsCharacterType(std::string_view type);

// CharacterTypes for a message: "char, signed char, unsigned char, uint8_t or int8_t".
std::string CharacterTypeList();

// The options that make a form only a character array can take.
inline constexpr std::string_view CharacterTypeForms[] = {"string", "object", "object-like"};

// Two options that cannot be used together, by their names: tessaloom-cli's
// long option names, and tessaloom_embed()'s keywords in lower case with '-'
// for '_'. "header" is the header written beside the array, "object" the
// object file written in place of the text, "object-like" the same for the
// target of a compiler's object, "bundle" many files in one.
struct TOptionClash {
    std::string_view Option;
    std::string_view With;
    std::string_view Why; // a sentence, for messages
};
inline constexpr TOptionClash OptionClashes[] = {
    {"hex", "string", "A string literal has no hexadecimal values"},
    {"pad-numbers", "string", "A string literal has no numbers to pad"},
    {"header", "static", "A static array cannot be declared in a header"},
    {"object", "static", "A static symbol cannot be reached from another file"},
    {"object", "string", "An object file holds the bytes, not text"},
    {"object", "hex", "An object file holds the bytes, not text"},
    {"object", "pad-numbers", "An object file holds the bytes, not text"},
    {"object", "pad-char", "An object file holds the bytes, not text"},
    {"object", "eol", "An object file holds the bytes, not text"},
    {"object", "line-length", "An object file holds the bytes, not text"},
    {"object", "no-split", "An object file holds the bytes, not text"},
    {"object-like", "object", "Both name the object file's target"},
    {"object-like", "static", "A static symbol cannot be reached from another file"},
    {"object-like", "string", "An object file holds the bytes, not text"},
    {"object-like", "hex", "An object file holds the bytes, not text"},
    {"object-like", "pad-numbers", "An object file holds the bytes, not text"},
    {"object-like", "pad-char", "An object file holds the bytes, not text"},
    {"object-like", "eol", "An object file holds the bytes, not text"},
    {"object-like", "line-length", "An object file holds the bytes, not text"},
    {"object-like", "no-split", "An object file holds the bytes, not text"},
    {"bundle", "string", "A bundle's text is always string literals"},
    {"bundle", "hex", "That shapes one array's text, and a bundle holds files"},
    {"bundle", "pad-numbers", "That shapes one array's text, and a bundle holds files"},
    {"bundle", "pad-char", "That shapes one array's text, and a bundle holds files"},
    {"bundle", "pad-file", "That shapes one array's text, and a bundle holds files"},
    {"bundle", "line-length", "That shapes one array's text, and a bundle holds files"},
    {"bundle", "no-split", "That shapes one array's text, and a bundle holds files"},
    {"bundle", "type", "That shapes one array's text, and a bundle holds files"},
    {"bundle", "static", "A bundle is reached from other files through its header"},
    {"bundle", "const", "A bundle is always read-only"},
    {"bundle", "align", "A bundle's files are always aligned to 16"},
};

// What the writers cannot write: throws EOptionError when the array is
// static where another file must reach it (a header, an object file; the
// message is the clash's Why), or when a number that is used is out of its
// range.
void CheckOptions(const SaveOptions& options, TDeclarationUse use = TDeclarationUse::Definition);
