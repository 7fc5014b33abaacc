#include "bundle/BundleLayout.h"

#include <string_view>

#include "bundle/PerfectHash.h"

namespace {

void Put(std::string& to, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        to += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint64_t Aligned(uint64_t value)
{
    return (value + BundleDataAlignment - 1) / BundleDataAlignment * BundleDataAlignment;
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
        throw EBundleRefusal("the tables and paths of the files take more than 4 GiB");

    TBundleLayout layout;
    std::string& head = layout.Head;
    head.reserve(dataAt);
    head += "TSLBNDL1";
    Put(head, files.size(), 4);
    Put(head, table.Pilots.size(), 4);
    Put(head, table.Slots.size(), 4);
    Put(head, 0, 4);
    Put(head, table.Seed, 8);
    Put(head, fileTableAt, 8);
    Put(head, pilotsAt, 8);
    Put(head, slotsAt, 8);
    Put(head, pathsAt, 8);

    uint64_t at = dataAt;
    uint64_t pathAt = pathsAt;
    for (size_t i = 0; i < files.size(); ++i) {
        layout.DataOffsets.push_back(at);
        Put(head, at, 8);
        Put(head, stored[i].StoredSize, 8);
        Put(head, static_cast<uint64_t>(files[i].Size), 8);
        Put(head, withTimes ? static_cast<uint64_t>(files[i].ModifiedSeconds) : 0, 8);
        Put(head, pathAt, 4);
        Put(head, files[i].Path.size(), 4);
        Put(head, static_cast<uint32_t>(stored[i].Method), 4);
        Put(head, 0, 4);
        at = Aligned(at + stored[i].StoredSize);
        pathAt += files[i].Path.size() + 1;
    }
    for (const uint32_t pilot : table.Pilots)
        Put(head, pilot, 4);
    for (const uint32_t slot : table.Slots)
        Put(head, slot, 4);
    for (const TBundleFile& file : files) {
        head += file.Path;
        head += '\0';
    }
    head.append(dataAt - head.size(), '\0');
    // The last file's data ends the block; no padding after it.
    layout.Size = files.empty() ? dataAt : layout.DataOffsets.back() + stored.back().StoredSize;
    return layout;
}
