#include "bundle/BundleLayout.h"

#include <string_view>

#include "binary/ByteWriter.h"
#include "bundle/PerfectHash.h"

namespace {

uint64_t Aligned(uint64_t value)
{
    return AlignUp(value, BundleDataAlignment);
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

    const uint64_t fileTableAt = BundleHeaderSize;
    const uint64_t pilotsAt = fileTableAt + files.size() * BundleEntrySize;
    const uint64_t slotsAt = pilotsAt + 4 * table.Pilots.size();
    const uint64_t pathsAt = slotsAt + 4 * table.Slots.size();
    const uint64_t dataAt = Aligned(pathsAt + pathBytes);
    if (pathsAt + pathBytes > 0xFFFFFFFFu)
        throw ETooLarge("the tables and paths of the files take more than 4 GiB");

    TBundleLayout layout;
    TByteWriter head;
    head.Reserve(dataAt);
    head.Text("TSLBNDL1");
    head.U32(files.size());
    head.U32(table.Pilots.size());
    head.U32(table.Slots.size());
    head.U32(0);
    head.U64(table.Seed);
    head.U64(fileTableAt);
    head.U64(pilotsAt);
    head.U64(slotsAt);
    head.U64(pathsAt);

    uint64_t at = dataAt;
    uint64_t pathAt = pathsAt;
    for (size_t i = 0; i < files.size(); ++i) {
        layout.DataOffsets.push_back(at);
        head.U64(at);
        head.U64(stored[i].StoredSize);
        head.U64(static_cast<uint64_t>(files[i].Size));
        head.U64(withTimes ? static_cast<uint64_t>(files[i].ModifiedSeconds) : 0);
        head.U32(pathAt);
        head.U32(files[i].Path.size());
        head.U32(static_cast<uint32_t>(stored[i].Method));
        head.U32(0);
        at = Aligned(at + stored[i].StoredSize);
        pathAt += files[i].Path.size() + 1;
    }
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
