// Reading one file of a bundle, sure that it is the file that was listed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "bundle/BundleInputs.h"

// Reads `file` from its Source in pieces of at most `buffer`'s size (which
// must not be 0), handing each to `take`; a file Held is handed from
// memory. The file is opened without waiting, so a named pipe or device
// put in its place since the listing does not hold the read up. Throws
// EFOpenError, naming the file, when it cannot be opened or read, or when
// it is not as it was listed: another file, another size or time, or more
// or fewer bytes than its size.
void ReadBundleFile(const TBundleFile& file, std::vector<uint8_t>& buffer,
                    const std::function<void(const uint8_t* bytes, size_t count)>& take);

// Puts the first `count` bytes of `file` (all of it when it is shorter)
// at the end of `out`, sure as ReadBundleFile is that it is the file
// listed; a file Held is copied from memory. Throws EFOpenError as
// ReadBundleFile does, also when the file holds fewer bytes than listed.
void ReadBundleFileStart(const TBundleFile& file, size_t count, std::vector<uint8_t>& out);

// Reads whole, now, each file whose stated size may not be its length: one
// that states 0 bytes (as those of /proc do) or lies on a file system whose
// files' sizes are made up (Platform::OnPseudoFileSystem: /proc, /sys).
// Each is read as a single file is (io/MemoryStream.h: what it holds,
// when a second read gives the same bytes), held in memory, and stored as
// it read: its Size becomes what it held. Throws EFOpenError, naming the
// file, as ReadBundleFile does, and EMemoryStreamError for one past
// TMemoryStream::MaxSize.
void HoldUnsizedFiles(std::vector<TBundleFile>& files);
