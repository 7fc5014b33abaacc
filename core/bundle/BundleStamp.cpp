#include "bundle/BundleStamp.h"

#include <string>

namespace {

// A path on one line of the stamp, with nothing that could run into the
// next field or the next line.
std::string StampText(std::string_view path)
{
    std::string text;
    for (const char c : path) {
        switch (c) {
        case '\\': text += "\\\\"; break;
        case '\t': text += "\\t"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        default: text += c;
        }
    }
    return text;
}

} // namespace

void WriteBundleStamp(TOutputSink& out, const TBundleInputs& inputs)
{
    out.WriteString("tessaloom-cli --bundle --stamp: " + std::to_string(inputs.Files.size()) + " files\n");
    std::string text;
    for (const TBundleFile& file : inputs.Files) {
        text += StampText(file.Path) + '\t' + StampText(file.Source) + '\t' + std::to_string(file.Size) + '\t' +
                std::to_string(file.ModifiedSeconds) + '.' + std::to_string(file.ModifiedNanoseconds) + '\t' +
                std::to_string(file.Inode) + '\n';
        if (text.size() >= 1 << 16) {
            out.WriteString(text);
            text.clear();
        }
    }
    out.WriteString(text);
}
