#include "bundle/SourceRead.h"

#include <algorithm>

#include "io/StreamErrors.h"
#include "platform/Platform.h"

namespace {

constexpr const char* ChangedWhileRead = "the file changed while it was read";

struct HandleCloser {
    int fd;
    ~HandleCloser() { Platform::Close(fd); }
};

bool AsListed(const TBundleFile& file, const Platform::TFileInfo& info)
{
    return info.Kind == Platform::TFileKind::Regular && info.Size == file.Size &&
           info.ModifiedSeconds == file.ModifiedSeconds && info.ModifiedNanoseconds == file.ModifiedNanoseconds;
}

} // namespace

void ReadBundleFile(const TBundleFile& file, std::vector<uint8_t>& buffer,
                    const std::function<void(const uint8_t* bytes, size_t count)>& take)
{
    const int fd = Platform::OpenForReading(file.Source, false);
    if (fd < 0)
        throw EFOpenError(file.Source, Platform::LastErrorText());
    HandleCloser closer{fd};
    Platform::TFileInfo info;
    if (!Platform::InfoOfHandle(fd, info))
        throw EFOpenError(file.Source, Platform::LastErrorText());
    if (!AsListed(file, info))
        throw EFOpenError(file.Source, ChangedWhileRead);

    int64_t left = file.Size;
    while (left > 0) {
        const int64_t n = Platform::Read(fd, buffer.data(), static_cast<size_t>(std::min<int64_t>(left, buffer.size())));
        if (n < 0)
            throw EFOpenError(file.Source, Platform::LastErrorText());
        if (n == 0)
            throw EFOpenError(file.Source, ChangedWhileRead);
        take(buffer.data(), static_cast<size_t>(n));
        left -= n;
    }
    // Nothing more, and nothing changed meanwhile.
    uint8_t extra = 0;
    const int64_t more = Platform::Read(fd, &extra, 1);
    if (more < 0)
        throw EFOpenError(file.Source, Platform::LastErrorText());
    if (more > 0 || !Platform::InfoOfHandle(fd, info) || !AsListed(file, info))
        throw EFOpenError(file.Source, ChangedWhileRead);
}
