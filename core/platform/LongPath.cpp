#include "platform/LongPath.h"

#include <vector>

namespace Platform {

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool HasDrive(const std::string& path)
{
    return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// \\?\ and \??\ (the system's own forms, taken as they are) and \\.\ or
// //./ (devices: pipes, consoles, drives as a whole).
bool IsDevicePath(const std::string& path)
{
    if (path.rfind("\\\\?\\", 0) == 0 || path.rfind("\\??\\", 0) == 0)
        return true;
    return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == '.' || path[2] == '?') &&
           IsSeparator(path[3]);
}

bool IsShare(const std::string& path)
{
    return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsDevicePath(path);
}

// The names between the separators of `text` from `from` on.
std::vector<std::string> Names(const std::string& text, size_t from)
{
    std::vector<std::string> names;
    std::string name;
    for (size_t k = from; k <= text.size(); ++k) {
        if (k == text.size() || IsSeparator(text[k])) {
            if (!name.empty())
                names.push_back(name);
            name.clear();
        } else {
            name += text[k];
        }
    }
    return names;
}

// `names` resolved as Windows resolves them, joined with '\' after `root`.
std::string Resolve(const std::string& root, const std::vector<std::string>& names, bool endsInSeparator)
{
    std::vector<std::string> kept;
    for (size_t k = 0; k < names.size(); ++k) {
        std::string name = names[k];
        if (name == ".")
            continue;
        if (name == "..") {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        const bool last = k + 1 == names.size() && !endsInSeparator;
        if (last) {
            while (!name.empty() && (name.back() == '.' || name.back() == ' '))
                name.pop_back();
        } else if (name.size() >= 2 && name.back() == '.' && name[name.size() - 2] != '.') {
            name.pop_back();
        }
        if (!name.empty())
            kept.push_back(name);
    }
    std::string resolved = root;
    for (size_t k = 0; k < kept.size(); ++k) {
        resolved += '\\';
        resolved += kept[k];
    }
    if (kept.empty() || endsInSeparator)
        resolved += '\\';
    return resolved;
}

// `path`, which is absolute and no device path, in its long form.
std::string LongFormOfAbsolute(const std::string& path)
{
    const bool endsInSeparator = IsSeparator(path.back());
    if (HasDrive(path))
        return Resolve(std::string("\\\\?\\") + Upper(path[0]) + ":", Names(path, 2), endsInSeparator);
    // A share: its server and share names are the root, which ".." never
    // leaves.
    std::vector<std::string> names = Names(path, 0);
    std::string root = "\\\\?\\UNC";
    size_t rootNames = 0;
    while (rootNames < 2 && rootNames < names.size()) {
        root += '\\';
        root += names[rootNames++];
    }
    names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(rootNames));
    return Resolve(root, names, endsInSeparator);
}

// The root of the absolute `directory`: "C:" or "\\server\share".
std::string RootOf(const std::string& directory)
{
    if (HasDrive(directory))
        return directory.substr(0, 2);
    const std::vector<std::string> names = Names(directory, 0);
    std::string root;
    for (size_t k = 0; k < names.size() && k < 2; ++k)
        root += "\\" + names[k];
    return "\\" + root;
}

} // namespace

bool IsAbsoluteWindowsPath(const std::string& path)
{
    return IsDevicePath(path) || IsShare(path) || (HasDrive(path) && path.size() >= 3 && IsSeparator(path[2]));
}

std::string LongPathForm(const std::string& path, const std::string& currentDirectory)
{
    if (IsDevicePath(path))
        return path;
    if (IsAbsoluteWindowsPath(path))
        return LongFormOfAbsolute(path);
    // The current folder may itself be given in its long form.
    std::string current = currentDirectory;
    if (current.rfind("\\\\?\\UNC\\", 0) == 0)
        current = "\\\\" + current.substr(8);
    else if (current.rfind("\\\\?\\", 0) == 0)
        current = current.substr(4);
    std::string absolute;
    if (HasDrive(path)) {
        // C:x is taken from the current folder when that is on drive C, and
        // from the drive's root otherwise.
        const bool sameDrive = HasDrive(current) && Upper(current[0]) == Upper(path[0]);
        absolute = (sameDrive ? current : path.substr(0, 2)) + "\\" + path.substr(2);
    } else if (!path.empty() && IsSeparator(path[0])) {
        absolute = RootOf(current) + path;
    } else {
        absolute = current + "\\" + path;
    }
    return LongFormOfAbsolute(absolute);
}

} // namespace Platform
