// Reading one file of a bundle, sure that it is the file that was listed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "bundle/BundleInputs.h"

// Reads `file` from its Source in pieces of at most `buffer`'s size (which
// must not be 0), handing each to `take`. Throws EFOpenError, naming the
// file, when it cannot be opened or read, or when it is not as it was
// listed: another size or time, or more or fewer bytes than its size.
void ReadBundleFile(const TBundleFile& file, std::vector<uint8_t>& buffer,
                    const std::function<void(const uint8_t* bytes, size_t count)>& take);
