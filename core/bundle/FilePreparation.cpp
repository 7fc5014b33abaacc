#include "bundle/FilePreparation.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "bundle/ContentCodings.h"
#include "bundle/SourceRead.h"

namespace {

constexpr size_t ReadPiece = 1 << 20;

// One thread's share of the pass: its buffers and its libraries' contexts,
// kept from one file to the next.
class TFileWork {
public:
    TFileWork(const TPreparation& preparation, TSpillFile* spill, std::mutex& lock)
        : preparation_(preparation)
        , spill_(spill)
        , lock_(lock)
    {
        if (preparation.Compression != TBundleCompression::None)
            compressor_.emplace(preparation.Compression);
        if (preparation.Encodings != 0)
            encoder_.emplace();
    }

    TStoredFile Prepare(const TBundleFile& file)
    {
        TStoredFile stored;
        stored.Stored.Size = static_cast<uint64_t>(file.Size);
        if (!NeedsSpill(preparation_)) {
            // Only the hash: the file goes by in pieces.
            ReadBundleFile(file, buffer_, [&](const uint8_t* piece, size_t count) { hash_.Update(piece, count); });
            stored.Sha256 = hash_.Finish();
            return stored;
        }
        bytes_.clear();
        bytes_.reserve(static_cast<size_t>(file.Size));
        ReadBundleFile(file, buffer_, [&](const uint8_t* piece, size_t count) {
            hash_.Update(piece, count);
            bytes_.insert(bytes_.end(), piece, piece + count);
        });
        stored.Sha256 = hash_.Finish();

        if (compressor_ && !bytes_.empty()) {
            const size_t packed = compressor_->Compress(bytes_.data(), bytes_.size(), packed_);
            if (packed > 0 && WorthCompressing(bytes_.size(), packed)) {
                stored.Method = compressor_->Method();
                stored.Stored = Spill(packed_.data(), packed);
                if (const std::optional<TCoding> coding = StoredCoding(stored.Method, packed_.data(), packed)) {
                    stored.CodingSet |= BitOf(*coding);
                    stored.StoredCodings |= BitOf(*coding);
                }
            }
        }
        for (size_t c = 0; c < CodingCount; ++c) {
            const TCodingSet bit = BitOf(Codings[c]);
            if ((preparation_.Encodings & bit) == 0 || (stored.CodingSet & bit) != 0 || bytes_.empty())
                continue;
            const size_t encoded = encoder_->Encode(Codings[c], bytes_.data(), bytes_.size(), packed_);
            if (encoded > 0 && WorthCompressing(bytes_.size(), encoded)) {
                stored.CodingSet |= bit;
                stored.Coded[c] = Spill(packed_.data(), encoded);
            }
        }
        return stored;
    }

private:
    TPiece Spill(const uint8_t* bytes, size_t count)
    {
        std::lock_guard<std::mutex> hold(lock_);
        return {count, spill_->Append(bytes, count), true};
    }

    const TPreparation& preparation_;
    TSpillFile* spill_;
    std::mutex& lock_;
    std::optional<TCompressor> compressor_;
    std::optional<TEncoder> encoder_;
    Platform::TSha256 hash_;
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(ReadPiece);
    std::vector<uint8_t> bytes_, packed_;
};

} // namespace

bool NeedsSpill(const TPreparation& preparation) noexcept
{
    return preparation.Compression != TBundleCompression::None || preparation.Encodings != 0;
}

std::vector<TStoredFile> PrepareFiles(const TBundleInputs& inputs, const TPreparation& preparation,
                                      TSpillFile* spill)
{
    const std::vector<TBundleFile>& files = inputs.Files;
    std::vector<TStoredFile> stored(files.size());
    std::mutex lock;
    size_t next = 0;
    std::exception_ptr failure;

    const auto work = [&] {
        try {
            TFileWork thread(preparation, spill, lock);
            for (;;) {
                size_t index;
                {
                    std::lock_guard<std::mutex> hold(lock);
                    if (failure || next == files.size())
                        break;
                    index = next++;
                }
                TStoredFile made = thread.Prepare(files[index]);
                std::lock_guard<std::mutex> hold(lock);
                stored[index] = made;
            }
        } catch (...) {
            std::lock_guard<std::mutex> hold(lock);
            if (!failure)
                failure = std::current_exception();
        }
    };

    const unsigned threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<std::thread> helpers;
    helpers.reserve(threads);
    for (unsigned i = 1; i < threads && i < files.size(); ++i) {
        // A thread the system cannot start (memory or threads run out)
        // leaves the work to those that run; the files are the same.
        try {
            helpers.emplace_back(work);
        } catch (const std::exception&) {
            break;
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
    return stored;
}
