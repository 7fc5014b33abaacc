// Windows paths past MAX_PATH. A path that starts with \\?\ reaches the file
// system as it is, at any length up to 32,767 characters, but skips
// everything Windows does to a path on the way: making it absolute, taking
// '/' as a separator, resolving "." and "..". So the long form is worked out
// here, by the system's own rules, and only for paths that need it.
//
// Plain text work, no system call: built and tested on every system.
#pragma once

#include <string>

namespace Platform {

// Windows refuses longer paths without the \\?\ form: a folder's path may
// hold 247 characters (MAX_PATH less room for an 8.3 name), a file's 259.
inline constexpr size_t ShortPathLimit = 248;

// Whether `path` is absolute in Windows' sense: a drive and a separator
// (C:\ or C:/), a share (\\server\share) or a device path (\\?\, \\.\).
// A drive alone (C:x) or a leading separator alone (\x) is relative.
bool IsAbsoluteWindowsPath(const std::string& path);

// The \\?\ form of the Windows path `path`: absolute (taken from
// `currentDirectory`, itself absolute, when `path` is not), with every '/'
// turned into '\', runs of separators made one, "." and ".." resolved
// (never above the drive or the share), a single dot ending a folder's name
// and the dots and spaces ending the last name dropped, as Windows does;
// \\?\UNC\server\share\... for a share. A path that already is a device path
// (\\?\, \\.\, \??\) is returned as it is. UTF-8 in and out.
std::string LongPathForm(const std::string& path, const std::string& currentDirectory);

} // namespace Platform
