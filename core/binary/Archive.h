// The ar archive, a static library, as GNU ar, llvm-ar, Apple's libtool
// and MSVC's lib write it: the magic, then members, each a 60-byte header
// of text fields and its data, starting at an even offset. The record is
// text, so it is the same in every byte order (binary/Record.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "binary/Record.h"

inline constexpr std::string_view ArchiveMagic{"!<arch>\n", 8};
// A thin archive holds the paths of its members' files, not the members.
inline constexpr std::string_view ThinArchiveMagic{"!<thin>\n", 8};
// The end of every member header (ARFMAG).
inline constexpr std::string_view ArchiveMemberEnd = "`\n";
inline constexpr uint64_t ArchiveMemberAlignment = 2;

// BSD's long names: "#1/" and the name's length in the name field, the
// name itself first in the data.
inline constexpr std::string_view ArchiveBsdNamePrefix = "#1/";

// Whether a member called `name` is one of the archivers' tables, not a
// member file: GNU's and MSVC's symbol tables "/", "/SYM64/" and
// "/<ECSYMBOLS>/" and table of long names "//"; BSD's "__.SYMDEF" and
// "__.SYMDEF SORTED".
constexpr bool IsArchiveTable(std::string_view name) noexcept
{
    return name.starts_with("/ ") || name.starts_with("//") || name.starts_with("/<") || name.starts_with("/SYM64/") ||
           name.starts_with("__.SYMDEF");
}

// The member header: decimal numbers (octal for the mode), filled up with
// spaces.
struct TArchiveMemberHeader {
    std::array<char, 16> Name{};
    std::array<char, 12> Date{};
    std::array<char, 6> Owner{};
    std::array<char, 6> Group{};
    std::array<char, 8> Mode{};
    std::array<char, 10> Size{};
    std::array<char, 2> End{}; // ArchiveMemberEnd
    friend bool operator==(const TArchiveMemberHeader&, const TArchiveMemberHeader&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TArchiveMemberHeader> auto& r)
{
    io.Bytes(r.Name);
    io.Bytes(r.Date);
    io.Bytes(r.Owner);
    io.Bytes(r.Group);
    io.Bytes(r.Mode);
    io.Bytes(r.Size);
    io.Bytes(r.End);
}
