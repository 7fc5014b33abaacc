#include "bundle/PerfectHash.h"

#include <algorithm>

#include "error/Errors.h"

namespace {

// Pilots tried for one bucket before the seed is given up.
constexpr uint32_t MaxPilot = 1u << 20;

} // namespace

TPerfectHash BuildPerfectHash(const std::vector<std::string_view>& keys)
{
    const auto count = static_cast<uint32_t>(keys.size());
    if (keys.size() >= EmptySlot)
        throw ETooLarge("too many paths for one bundle");
    // About four paths a bucket and a tenth of the slots left free: pilots
    // are found in a few tries, and the tables take under 5 bytes a path.
    const uint32_t buckets = std::max<uint32_t>(1, (count + 3) / 4);
    const uint32_t slots = std::max<uint32_t>(1, count + count / 10 + 1);

    std::vector<uint64_t> hashes(count);
    for (uint64_t seed = 0;; ++seed) {
        for (uint32_t i = 0; i < count; ++i)
            hashes[i] = BundleHash(keys[i], seed);
        std::vector<std::vector<uint32_t>> members(buckets);
        for (uint32_t i = 0; i < count; ++i)
            members[BucketOf(hashes[i], buckets)].push_back(i);
        // The fullest buckets first, while most slots are free.
        std::vector<uint32_t> order(buckets);
        for (uint32_t b = 0; b < buckets; ++b)
            order[b] = b;
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return members[a].size() > members[b].size(); });

        TPerfectHash table{seed, std::vector<uint32_t>(buckets, 0), std::vector<uint32_t>(slots, EmptySlot)};
        std::vector<uint32_t> taken;
        bool placed = true;
        for (const uint32_t bucket : order) {
            const std::vector<uint32_t>& keysHere = members[bucket];
            if (keysHere.empty())
                break;
            uint32_t pilot = 0;
            for (; pilot < MaxPilot; ++pilot) {
                taken.clear();
                bool fits = true;
                for (const uint32_t key : keysHere) {
                    const uint32_t slot = SlotOf(hashes[key], pilot, slots);
                    if (table.Slots[slot] != EmptySlot || std::find(taken.begin(), taken.end(), slot) != taken.end()) {
                        fits = false;
                        break;
                    }
                    taken.push_back(slot);
                }
                if (fits)
                    break;
            }
            if (pilot == MaxPilot) {
                placed = false;
                break;
            }
            table.Pilots[bucket] = pilot;
            for (size_t k = 0; k < keysHere.size(); ++k)
                table.Slots[taken[k]] = keysHere[k];
        }
        if (placed)
            return table;
    }
}
