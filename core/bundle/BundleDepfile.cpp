#include "bundle/BundleDepfile.h"

#include "bundle/BundleInputs.h"
#include "platform/Platform.h"

namespace {

// Whether the path ends in a '\' of its name, not in a separator of this
// system's (a folder INPUT given as "C:\in\" on Windows).
bool EndsInNameBackslash(std::string_view path)
{
    return !path.empty() && path.back() == '\\' && !Platform::IsPathSeparator('\\');
}

// A path as Make and Ninja read it in a rule.
std::string MakePath(std::string_view path)
{
    std::string text;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == ' ' || c == '\t' || c == '#' || c == ':') {
            // Backslashes before an escaped character double, as GCC writes them.
            for (size_t k = i; k > 0 && path[k - 1] == '\\'; --k)
                text += '\\';
            text += '\\';
        } else if (c == '$') {
            text += '$';
        } else if (c == '\\' && i + 1 == path.size()) {
            // A trailing separator names the same folder, and '/' escapes nothing.
            text += '/';
            continue;
        }
        text += c;
    }
    return text;
}

void CheckDepfileName(std::string_view path)
{
    if (path.find_first_of("\r\n") != std::string_view::npos)
        throw EBundleRefusal("--depfile cannot name " + std::string(path) +
                             ": a Make rule holds no line break in a name");
    if (EndsInNameBackslash(path))
        throw EBundleRefusal("--depfile cannot name " + std::string(path) +
                             ": a '\\' ending a name in a Make rule escapes what follows it");
}

} // namespace

void CheckDepfileNames(std::string_view output, const std::vector<std::string>& watched)
{
    CheckDepfileName(output);
    for (const std::string& path : watched)
        CheckDepfileName(path);
}

void WriteDepfile(TOutputSink& out, std::string_view output, const std::vector<std::string>& watched)
{
    std::string text = MakePath(output) + ":";
    for (const std::string& path : watched)
        text += " \\\n  " + MakePath(path);
    text += "\n";
    out.WriteString(text);
}
