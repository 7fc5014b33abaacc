#include "bundle/SourceRead.h"

#include <algorithm>

#include "io/FileReader.h"
#include "io/StreamErrors.h"

namespace {

constexpr const char* ChangedWhileRead = "the file changed while it was read";

bool AsListed(const TBundleFile& file, const Platform::TFileInfo& info)
{
    return info.Kind == Platform::TFileKind::Regular && info.Size == file.Size &&
           info.ModifiedSeconds == file.ModifiedSeconds && info.ModifiedNanoseconds == file.ModifiedNanoseconds;
}

} // namespace

void ReadBundleFile(const TBundleFile& file, std::vector<uint8_t>& buffer,
                    const std::function<void(const uint8_t* bytes, size_t count)>& take)
{
    TFileReader source(file.Source);
    if (!AsListed(file, source.Info()))
        throw EFOpenError(file.Source, ChangedWhileRead);

    int64_t left = file.Size;
    while (left > 0) {
        const size_t n = source.Read(buffer.data(), static_cast<size_t>(std::min<int64_t>(left, buffer.size())));
        if (n == 0)
            throw EFOpenError(file.Source, ChangedWhileRead);
        take(buffer.data(), n);
        left -= static_cast<int64_t>(n);
    }
    // Nothing more, and nothing changed meanwhile.
    uint8_t extra = 0;
    if (source.Read(&extra, 1) > 0 || !AsListed(file, source.Info()))
        throw EFOpenError(file.Source, ChangedWhileRead);
}
