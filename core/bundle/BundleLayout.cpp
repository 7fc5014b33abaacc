#include "bundle/BundleLayout.h"

#include <stdexcept>
#include <string_view>

#include "binary/ByteWriter.h"
#include "bundle/PerfectHash.h"

namespace {

uint64_t Aligned(uint64_t value)
{
    return AlignUp(value, BundleDataAlignment);
}

// The writer at the field at `offset` of the block, zeros put before it:
// the fields go in the order of their offsets.
TByteWriter& Field(TByteWriter& block, uint64_t offset)
{
    if (block.Size() > offset)
        throw std::logic_error("the bundle's fields are written out of order");
    block.ZerosTo(offset);
    return block;
}

} // namespace

TBundleLayout LayOutBundle(const TBundleInputs& inputs, const std::vector<TStoredFile>& stored, bool withTimes)
{
    const std::vector<TBundleFile>& files = inputs.Files;
    std::vector<std::string_view> keys;
    keys.reserve(files.size());
    uint64_t pathBytes = 0;
    for (const TBundleFile& file : files) {
        keys.emplace_back(file.Path);
        pathBytes += file.Path.size() + 1;
    }
    const TPerfectHash table = BuildPerfectHash(keys);

    const uint64_t fileTableAt = TSLNAME_HEAD_BYTES;
    const uint64_t pilotsAt = fileTableAt + files.size() * TSLNAME_ENTRY_BYTES;
    const uint64_t slotsAt = pilotsAt + TSLNAME_PILOT_BYTES * table.Pilots.size();
    const uint64_t pathsAt = slotsAt + TSLNAME_SLOT_BYTES * table.Slots.size();
    const uint64_t dataAt = Aligned(pathsAt + pathBytes);
    if (pathsAt + pathBytes > 0xFFFFFFFFu)
        throw ETooLarge("the tables and paths of the files take more than 4 GiB");

    TBundleLayout layout;
    TByteWriter head;
    head.Reserve(dataAt);
    head.Field(TSLNAME_MAGIC, TSLNAME_MAGIC_BYTES);
    Field(head, TSLNAME_HEAD_FILES).U32(files.size());
    Field(head, TSLNAME_HEAD_BUCKETS).U32(table.Pilots.size());
    Field(head, TSLNAME_HEAD_SLOTS).U32(table.Slots.size());
    Field(head, TSLNAME_HEAD_SEED).U64(table.Seed);
    Field(head, TSLNAME_HEAD_FILE_TABLE).U64(fileTableAt);
    Field(head, TSLNAME_HEAD_PILOTS).U64(pilotsAt);
    Field(head, TSLNAME_HEAD_SLOT_TABLE).U64(slotsAt);
    Field(head, TSLNAME_HEAD_PATHS).U64(pathsAt);

    uint64_t at = dataAt;
    uint64_t pathAt = pathsAt;
    for (size_t i = 0; i < files.size(); ++i) {
        const uint64_t entry = fileTableAt + i * TSLNAME_ENTRY_BYTES;
        layout.DataOffsets.push_back(at);
        Field(head, entry + TSLNAME_FILE_DATA).U64(at);
        Field(head, entry + TSLNAME_FILE_STORED_SIZE).U64(stored[i].StoredSize);
        Field(head, entry + TSLNAME_FILE_SIZE).U64(static_cast<uint64_t>(files[i].Size));
        Field(head, entry + TSLNAME_FILE_MTIME).U64(withTimes ? static_cast<uint64_t>(files[i].ModifiedSeconds) : 0);
        Field(head, entry + TSLNAME_FILE_PATH).U32(pathAt);
        Field(head, entry + TSLNAME_FILE_PATH_LENGTH).U32(files[i].Path.size());
        Field(head, entry + TSLNAME_FILE_METHOD).U32(static_cast<uint32_t>(stored[i].Method));
        at = Aligned(at + stored[i].StoredSize);
        pathAt += files[i].Path.size() + 1;
    }
    Field(head, pilotsAt);
    for (const uint32_t pilot : table.Pilots)
        head.U32(pilot);
    for (const uint32_t slot : table.Slots)
        head.U32(slot);
    for (const TBundleFile& file : files) {
        head.Text(file.Path);
        head.U8(0);
    }
    head.ZerosTo(dataAt);
    layout.Head = head.Bytes();
    // The last file's data ends the block; no padding after it.
    layout.Size = files.empty() ? dataAt : layout.DataOffsets.back() + stored.back().StoredSize;
    return layout;
}
