#include "bundle/BundleHeader.h"

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bundle/embedded/BundleDiskFilesText.h"
#include "bundle/embedded/BundleDiskFormatText.h"
#include "bundle/embedded/BundleDiskSystemText.h"
#include "bundle/embedded/BundleDiskText.h"
#include "bundle/embedded/BundleDiskUnitText.h"
#include "bundle/embedded/BundleDiskWalkText.h"
#include "bundle/embedded/BundleFormatText.h"
#include "bundle/embedded/BundleHashText.h"
#include "bundle/embedded/BundleNegotiateText.h"
#include "bundle/embedded/BundlePathsText.h"
#include "bundle/embedded/BundleReaderText.h"
#include "bundle/embedded/BundleSha256Text.h"
#include "bundle/embedded/BundleSpellingText.h"
#include "bundle/embedded/BundleStreamText.h"

namespace {

// The files of bundle/runtime/ as the build embedded them (core/stage0/),
// under the names they include each other by. A new file there is one
// more line here and in core/CMakeLists.txt.
struct TRuntimeFile {
    std::string_view Name;
    std::string_view Text;
};
const TRuntimeFile RuntimeFiles[] = {
    {"BundleDiskUnit.c", {BundleDiskUnitText, sizeof BundleDiskUnitText}},
    {"BundleDisk.h", {BundleDiskText, sizeof BundleDiskText}},
    {"BundleDiskFiles.h", {BundleDiskFilesText, sizeof BundleDiskFilesText}},
    {"BundleDiskFormat.h", {BundleDiskFormatText, sizeof BundleDiskFormatText}},
    {"BundleDiskSystem.h", {BundleDiskSystemText, sizeof BundleDiskSystemText}},
    {"BundleDiskWalk.h", {BundleDiskWalkText, sizeof BundleDiskWalkText}},
    {"BundleFormat.h", {BundleFormatText, sizeof BundleFormatText}},
    {"BundleHash.h", {BundleHashText, sizeof BundleHashText}},
    {"BundleNegotiate.h", {BundleNegotiateText, sizeof BundleNegotiateText}},
    {"BundlePaths.h", {BundlePathsText, sizeof BundlePathsText}},
    {"BundleReader.h", {BundleReaderText, sizeof BundleReaderText}},
    {"BundleSha256.h", {BundleSha256Text, sizeof BundleSha256Text}},
    {"BundleSpelling.h", {BundleSpellingText, sizeof BundleSpellingText}},
    {"BundleStream.h", {BundleStreamText, sizeof BundleStreamText}},
};

std::string_view RuntimeText(std::string_view name)
{
    for (const TRuntimeFile& file : RuntimeFiles)
        if (file.Name == name)
            return file.Text;
    throw std::logic_error("the run-time file " + std::string(name) + " is not embedded");
}

// The run-time files put together as one header, as a C preprocessor
// would, but for this folder's own lines only: each file in place of its
// first #include, without its opening comment (which speaks of the file in
// the tree) and its `#pragma once`; each system header included once; and
// the sections `#ifdef TSL_WITH_<part>` (which have no #else) kept, without
// their own two lines, for the parts asked for, or left out, and the
// sections `#ifndef TSL_WITH_<part>` the other way round. Every other
// line, conditionals included, is for the compiler of the bundle's user.
class TRuntimeJoin {
public:
    explicit TRuntimeJoin(std::set<std::string_view> parts) : parts_(std::move(parts)) {}

    void Add(std::string_view name)
    {
        if (!added_.insert(name).second)
            return;
        std::string_view text = RuntimeText(name);
        if (text.starts_with("/*"))
            text.remove_prefix(text.find("*/\n") + 3);
        // The conditionals open, and how many of them are sections left out.
        enum class TOpen { Line, Section, LeftOut };
        std::vector<TOpen> open;
        size_t hidden = 0;
        while (!text.empty()) {
            const size_t end = text.find('\n');
            const std::string_view line = text.substr(0, end);
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

            if (line.starts_with(SectionStart) || line.starts_with(SectionAbsent)) {
                const bool kept = line.starts_with(SectionStart)
                                      ? parts_.contains(line.substr(SectionStart.size()))
                                      : !parts_.contains(line.substr(SectionAbsent.size()));
                open.push_back(kept ? TOpen::Section : TOpen::LeftOut);
                hidden += kept ? 0 : 1;
                continue;
            }
            if (line.starts_with("#endif") && !open.empty() && open.back() != TOpen::Line) {
                hidden -= open.back() == TOpen::LeftOut ? 1 : 0;
                open.pop_back();
                continue;
            }
            if (line.starts_with("#if"))
                open.push_back(TOpen::Line);
            else if (line.starts_with("#endif") && !open.empty())
                open.pop_back();
            if (hidden > 0 || line == "#pragma once")
                continue;
            if (line.starts_with(LocalInclude))
                Add(line.substr(LocalInclude.size(), line.find('"', LocalInclude.size()) - LocalInclude.size()));
            else if (!line.starts_with("#include <") || systemHeaders_.insert(line).second)
                Put(line);
        }
    }

    const std::string& Text() const noexcept { return text_; }

private:
    static constexpr std::string_view SectionStart = "#ifdef TSL_WITH_";
    static constexpr std::string_view SectionAbsent = "#ifndef TSL_WITH_";
    static constexpr std::string_view LocalInclude = "#include \"";

    void Put(std::string_view line)
    {
        // One blank line where left-out lines leave several.
        if (line.empty() && (text_.empty() || text_.ends_with("\n\n")))
            return;
        text_.append(line);
        text_ += '\n';
    }

    std::set<std::string_view> parts_;
    std::set<std::string_view> added_;
    std::set<std::string_view> systemHeaders_;
    std::string text_;
};

void ReplaceAll(std::string& text, std::string_view what, std::string_view with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// `text` for the bundle `name`, its lines ending with `eol`.
std::string ForBundle(std::string text, std::string_view name, std::string_view eol)
{
    ReplaceAll(text, "TSLNAME", name);
    if (eol != "\n")
        ReplaceAll(text, "\n", eol);
    return text;
}

} // namespace

void WriteBundleHeader(TOutputSink& out, std::string_view name, TBundleCompression compression, std::string_view eol,
                       bool fromDisk)
{
    TRuntimeJoin join(fromDisk                                  ? std::set<std::string_view>{"DISK"}
                      : compression == TBundleCompression::Zstd ? std::set<std::string_view>{"ZSTD"}
                      : compression == TBundleCompression::Zlib ? std::set<std::string_view>{"ZLIB"}
                                                                : std::set<std::string_view>{});
    join.Add("BundleReader.h");
    out.WriteString(ForBundle(join.Text(), name, eol));
}

void WriteDiskCode(TOutputSink& out, std::string_view name, std::string_view header, std::string_view eol)
{
    std::string text(RuntimeText("BundleDiskUnit.c"));
    text.erase(0, text.find("*/\n") + 3);
    const std::string_view include = "#include \"BundleReader.h\"";
    text.replace(text.find(include), include.size(), "#include \"" + std::string(header) + "\"");
    out.WriteString(ForBundle(text, name, eol));
}
