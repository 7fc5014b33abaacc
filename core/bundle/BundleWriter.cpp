/*
 * Streams a bundle's block to a callback, zero padding and stored pieces in layout order, and
 * builds both output forms on that one stream. The text form regroups it into members of a fixed
 * size, each written as a string literal, while the object form feeds it to a section. Both
 * announce sizes taken from Layout.Size before a byte is produced, so the stream has to come to
 * that many bytes.
 */
#include "bundle/BundleWriter.h"

#include <algorithm>
#include <cstring>

#include "bundle/SourceRead.h"
#include "format/StringWriter.h"
#include "object/ObjectWriter.h"

namespace {

constexpr size_t Piece = 1 << 20;
// Bytes a line of the text form holds, as the string form's longest lines.
constexpr int64_t TextLineBytes = 128;

} // namespace

void ProduceBundleBytes(const TBundlePlan& plan, const std::function<void(const uint8_t*, size_t)>& take)
{
    const std::string& head = plan.Layout.Head;
    take(reinterpret_cast<const uint8_t*>(head.data()), head.size());
    uint64_t at = head.size();
    static constexpr uint8_t Zeros[BundleDataAlignment] = {};
    std::vector<uint8_t> buffer(Piece);
    const std::vector<TBundleFile>& files = plan.Inputs.Files;
    for (const TPlacedPiece& placed : plan.Layout.Pieces) {
        // Pieces come in ascending offsets, and one take fills a gap, so a gap may be no longer
        // than Zeros. With at = 100 and an offset of 112, twelve zeros go out.
        if (placed.Offset > at)
            take(Zeros, static_cast<size_t>(placed.Offset - at));
        const TPiece& piece = PieceOf(plan.Stored[placed.File], placed);
        if (piece.Spilled) {
            for (uint64_t done = 0; done < piece.Size;) {
                const auto n = static_cast<size_t>(std::min<uint64_t>(Piece, piece.Size - done));
                plan.Spill->ReadAt(piece.SpillOffset + done, buffer.data(), n);
                take(buffer.data(), n);
                done += n;
            }
        } else {
            ReadBundleFile(files[placed.File], buffer, take);
        }
        at = placed.Offset + piece.Size;
    }
}

void WriteBundleText(const TBundlePlan& plan, std::string_view name, std::string_view eol, TOutputSink& out)
{
    const uint64_t size = plan.Layout.Size;
    // Rounds up, so that a short rest gets a member of its own: 70000 bytes make 3 members, two of
    // 32768 and a last one of 4464.
    const uint64_t members = (size + BundleTextMember - 1) / BundleTextMember;
    const std::string n(name);
    const std::string e(eol);
    const size_t files = plan.Inputs.Files.size();
    if (!plan.FromDisk) // else its code, written first, says what it is
        out.WriteString("/* Written by tessaloom-cli --bundle: " + std::to_string(files) +
                        (files == 1 ? " file; read it" : " files; read them") + " through its header. */" + e);
    out.WriteString("struct " + n + "_bundle_s {" + e);
    for (uint64_t m = 0; m < members; ++m) {
        // The array has exactly the literal's length, with no room for the closing NUL; C allows
        // that and drops it, so the members follow each other without a stray byte.
        const uint64_t bytes = std::min<uint64_t>(BundleTextMember, size - m * BundleTextMember);
        out.WriteString("    unsigned char p" + std::to_string(m) + "[" + std::to_string(bytes) + "];" + e);
    }
    out.WriteString("};" + e);
    const std::string alignment = std::to_string(BundleDataAlignment);
    // The members' literals are longer than C asks compilers to take.
    out.WriteString("#if " + std::string(StringsOfAnyLength) + e);
    WriteStringsOfAnyLength(out, eol);
    out.WriteString("__attribute__((aligned(" + alignment + ")))" + e + "#elif defined(_MSC_VER)" + e +
                    "__declspec(align(" + alignment + "))" + e + "#endif" + e);
    out.WriteString("const struct " + n + "_bundle_s " + n + "_bundle = {" + e);

    std::vector<uint8_t> member;
    member.reserve(BundleTextMember);
    bool first = true;
    // The comma goes before each member but the first, so flush need not know which one is last.
    const auto flush = [&] {
        if (!first)
            out.WriteString("," + e);
        first = false;
        WriteStringPieces({member.data(), member.size()}, static_cast<int64_t>(member.size()), TextLineBytes, eol,
                          out);
        member.clear();
    };
    ProduceBundleBytes(plan, [&](const uint8_t* bytes, size_t count) {
        while (count > 0) {
            // Pieces and members do not end together. With 30000 bytes waiting and 5000 coming,
            // 2768 complete this member and the other 2232 start the next.
            const size_t n = std::min(count, BundleTextMember - member.size());
            member.insert(member.end(), bytes, bytes + n);
            bytes += n;
            count -= n;
            if (member.size() == BundleTextMember)
                flush();
        }
    });
    // Writes the short last member; when the size is a multiple of BundleTextMember, the loop has
    // already flushed everything.
    if (!member.empty())
        flush();
    out.WriteString(e + "};" + e + "#if " + std::string(StringsOfAnyLength) + e);
    WriteStringsEnd(out, eol);
    out.WriteString("#endif" + e);
}

void WriteBundleObject(const TBundlePlan& plan, std::string_view name, const TObjectTarget& target,
                       TOutputSink& out)
{
    TObjectSection section;
    section.Name = std::string(name) + "_bundle";
    section.Size = plan.Layout.Size;
    section.ReadOnly = true;
    section.Alignment = BundleDataAlignment;
    section.Symbols = {{section.Name, 0, section.Size}};
    // Holds `plan` by reference, so it may run only until WriteObjectSection returns.
    section.WriteBytes = [&](TOutputSink& to) {
        ProduceBundleBytes(plan, [&](const uint8_t* bytes, size_t count) { to.WriteBuffer(bytes, count); });
    };
    WriteObjectSection(section, target, out);
}
