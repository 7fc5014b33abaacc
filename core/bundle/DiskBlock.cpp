/*
 * Describes where a bundle's files lie on disk, then lays that description out as a block. The
 * first step makes the request's folders absolute and gathers patterns, own outputs and media
 * types. The second writes the head of an empty bundle, a record of counts and offsets, four
 * tables and last the strings. Table offsets are computed beforehand from the counts, so the
 * tables must be written in that same order, while strings get their offsets as the entries naming
 * them are written.
 */
#include "bundle/DiskBlock.h"

#include <map>
#include <stdexcept>

#include "binary/ByteWriter.h"
#include "bundle/BundleInputs.h"
#include "bundle/OwnOutputs.h"
#include "bundle/runtime/BundleDiskFormat.h"
#include "io/StreamErrors.h"
#include "platform/Platform.h"

namespace {

// Settles a relative path now, against the current folder, so the block does not depend on where
// it is later used.
std::string Absolute(const std::string& path)
{
    std::string absolute = Platform::AbsolutePath(path);
    if (absolute.empty())
        throw EFOpenError(path, Platform::LastErrorText());
    return absolute;
}

// The strings after the tables, each a C string, each given once.
class TDiskStrings {
public:
    // `at` is the offset in the block where the first string will lie.
    explicit TDiskStrings(uint64_t at) : at_(at) {}

    uint64_t Put(const std::string& text)
    {
        // The offset is taken before the text is added, and emplace keeps the old one for a known
        // text. Starting at 500, "a" gets 500, "bc" gets 502 after the NUL, and "a" again gets
        // 500.
        const auto [found, added] = offsets_.emplace(text, at_ + bytes_.size());
        if (added) {
            bytes_ += text;
            bytes_ += '\0';
        }
        return found->second;
    }

    const std::string& Bytes() const noexcept { return bytes_; }

private:
    uint64_t at_;
    std::string bytes_;
    std::map<std::string, uint64_t> offsets_;
};

} // namespace

TDiskBlock DescribeDiskBlock(const TBundleRequest& request, const TMediaTypes& types,
                             std::initializer_list<TNamedOutput> outputs)
{
    TDiskBlock block;
    block.Prefix = BundlePrefix(request.Prefix);
    // The source is kept as an absolute path, but the name comes from the input as it was given.
    for (const std::string& input : request.Inputs)
        block.Inputs.push_back({Absolute(input), LookAtInput(input).Name});
    block.Include = request.Include;
    block.Exclude = request.Exclude;
    for (const TOwnOutputName& own : OwnOutputNames(outputs))
        block.Own.push_back({Absolute(own.Folder), own.Name, own.TemporaryStem});
    for (const auto& [extension, type] : types.Entries())
        block.Types.emplace_back(extension, type);
    block.WithTimes = request.WithTimes;
    return block;
}

std::string LayOutDiskBlock(const TDiskBlock& block)
{
    const uint64_t inputsAt = TSLNAME_DISK_START + TSLNAME_DISK_BYTES;
    const uint64_t patternsAt = inputsAt + TSLNAME_DISK_INPUT_BYTES * block.Inputs.size();
    // A pattern is one 32-bit string offset, so two to include and one to exclude take 12 bytes.
    const uint64_t ownAt = patternsAt + 4 * (block.Include.size() + block.Exclude.size());
    const uint64_t typesAt = ownAt + TSLNAME_DISK_OWN_BYTES * block.Own.size();
    TDiskStrings strings(typesAt + TSLNAME_DISK_TYPE_BYTES * block.Types.size());

    // The head of a bundle of no files, its one pilot and its empty slot.
    TByteWriter bytes;
    bytes.Field(TSLNAME_DISK_MAGIC, TSLNAME_MAGIC_BYTES);
    bytes.U32(0);             // TSLNAME_HEAD_FILES
    bytes.U32(1);             // TSLNAME_HEAD_BUCKETS
    bytes.U32(1);             // TSLNAME_HEAD_SLOTS
    bytes.ZerosTo(TSLNAME_HEAD_FILE_TABLE); // and the seed
    const uint64_t pilotAt = TSLNAME_HEAD_BYTES, slotAt = pilotAt + TSLNAME_PILOT_BYTES;
    const uint64_t pathsAt = slotAt + TSLNAME_SLOT_BYTES;
    // Empty tables still need an offset, so the file table shares the pilots', and the paths and
    // the coding table share the end of the slot.
    bytes.U64(pilotAt);       // TSLNAME_HEAD_FILE_TABLE: of no entry
    bytes.U64(pilotAt);       // TSLNAME_HEAD_PILOTS
    bytes.U64(slotAt);        // TSLNAME_HEAD_SLOT_TABLE
    bytes.U64(pathsAt);       // TSLNAME_HEAD_PATHS
    bytes.U64(pathsAt);       // TSLNAME_HEAD_CODING_TABLE
    bytes.ZerosTo(pilotAt);   // no dictionary
    bytes.U32(0);
    bytes.U32(TSLNAME_EMPTY_SLOT);
    bytes.ZerosTo(TSLNAME_DISK_START);

    const size_t patterns = block.Include.size() + block.Exclude.size();
    // The record has no tags: a field is known by its place alone, so this order is part of the
    // format.
    bytes.U32(block.WithTimes ? TSLNAME_DISK_WITH_TIMES : 0);
    bytes.U32(strings.Put(block.Prefix));
    bytes.U32(block.Inputs.size());
    bytes.U32(inputsAt);
    bytes.U32(block.Include.size());
    bytes.U32(block.Exclude.size());
    // One offset serves both lists, as the patterns to exclude follow directly on those to
    // include.
    bytes.U32(patternsAt);
    bytes.U32(block.Own.size());
    bytes.U32(ownAt);
    bytes.U32(block.Types.size());
    bytes.U32(typesAt);
    bytes.U32(strings.Put(std::string(UnknownMediaType)));
    for (const TDiskInput& input : block.Inputs) {
        bytes.U32(strings.Put(input.Source));
        bytes.U32(strings.Put(input.Name));
    }
    // One index runs over both lists: with two patterns to include, i = 2 takes Exclude[0].
    for (size_t i = 0; i < patterns; ++i)
        bytes.U32(strings.Put(i < block.Include.size() ? block.Include[i] : block.Exclude[i - block.Include.size()]));
    for (const TDiskOwnOutput& own : block.Own) {
        bytes.U32(strings.Put(own.Folder));
        bytes.U32(strings.Put(own.Name));
        bytes.U32(strings.Put(own.Stem));
    }
    for (const auto& [extension, type] : block.Types) {
        bytes.U32(strings.Put(extension));
        bytes.U32(strings.Put(type));
    }
    // The string offsets already written rest on this end; a table whose entries differ from its
    // size constant would shift them all.
    if (bytes.Size() != typesAt + TSLNAME_DISK_TYPE_BYTES * block.Types.size())
        throw std::logic_error("the tables of a block of the disk are not where they were laid out");
    // Offsets are written as 32 bits before the total is known. This one check covers them all,
    // since the throw drops the block before it is returned.
    if (strings.Bytes().size() > 0xFFFFFFFFu - bytes.Size())
        throw ETooLarge("the folders, patterns and media types take more than 4 GiB");
    bytes.Text(strings.Bytes());
    return bytes.Bytes();
}
