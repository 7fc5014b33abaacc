/*
 * Packs the bundle's files on several threads that share one queue of file indices, sorted by
 * falling size. Each thread keeps its own buffers and library contexts for the files it takes. One
 * mutex guards the queue position, the dictionary, the first failure, the result slots and the
 * spill file, and a condition variable wakes threads that wait for the dictionary. The calling
 * thread starts the helpers, trains the dictionary if one is wanted, works through the queue
 * itself, joins the helpers and rethrows the first failure.
 */
#include "bundle/FilePreparation.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

#include "bundle/ContentCodings.h"
#include "bundle/SourceRead.h"
#include "bundle/ZstdDictionary.h"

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
        // Prepare tests compressor_ before using it, but not encoder_: it reaches the encoder only
        // for a bit set in Encodings, the same condition that makes it here.
        if (preparation.Compression != TBundleCompression::None)
            compressor_.emplace(preparation.Compression, preparation.Level);
        if (preparation.Encodings != 0)
            encoder_.emplace();
    }

    // `dictionary` is the bundle's zstd dictionary, or null.
    TStoredFile Prepare(const TBundleFile& file, const TZstdDictionary* dictionary)
    {
        TStoredFile stored;
        stored.Stored.Size = static_cast<uint64_t>(file.Size);
        if (!NeedsSpill(preparation_)) {
            // Only the hash: the file goes by in pieces.
            ReadBundleFile(file, buffer_, [&](const uint8_t* piece, size_t count) { hash_.Update(piece, count); });
            stored.Sha256 = hash_.Finish();
            return stored;
        }
        // Clearing keeps the capacity. Since the queue runs from large to small, the first file a
        // thread takes is its largest, and the later ones normally fit the memory it already
        // holds.
        bytes_.clear();
        bytes_.reserve(static_cast<size_t>(file.Size));
        ReadBundleFile(file, buffer_, [&](const uint8_t* piece, size_t count) {
            hash_.Update(piece, count);
            bytes_.insert(bytes_.end(), piece, piece + count);
        });
        stored.Sha256 = hash_.Finish();

        // An empty file keeps the default stored form. The sampling test is made for zstd alone;
        // any other method tries the whole file.
        if (compressor_ && !bytes_.empty() &&
            !(preparation_.Compression == TBundleCompression::Zstd &&
              compressor_->LooksIncompressible(bytes_.data(), bytes_.size()))) {
            const TPacked packed = compressor_->Compress(bytes_.data(), bytes_.size(), packed_,
                                                         TakesDictionary(file.Size) ? dictionary : nullptr);
            // A form that is not worth keeping leaves Method at its default, and the file is
            // stored as it is. For example, 7500 bytes for a file of 8000 saves only a sixteenth,
            // so it is dropped.
            if (packed.Size > 0 && WorthCompressing(bytes_.size(), packed.Size)) {
                stored.Method = packed.Method;
                stored.Stored = Spill(packed_.data(), packed.Size);
                // The bit goes into CodingSet too, so that the loop below skips this coding and
                // does not encode and spill it a second time.
                if (const std::optional<TCoding> coding = StoredCoding(stored.Method, packed_.data(), packed.Size)) {
                    stored.CodingSet |= BitOf(*coding);
                    stored.StoredCodings |= BitOf(*coding);
                }
            }
        }
        for (size_t c = 0; c < CodingCount; ++c) {
            const TCodingSet bit = BitOf(Codings[c]);
            if ((preparation_.Encodings & bit) == 0 || (stored.CodingSet & bit) != 0 || bytes_.empty())
                continue;
            // The compressed form has gone to the spill by now, so packed_ is free to be
            // overwritten by each coding in turn.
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
        // The threads append to one spill file, so each append runs under the lock. Prepare must
        // therefore be called without holding it, as a std::mutex cannot be locked twice by one
        // thread.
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

TPreparedFiles PrepareFiles(const TBundleInputs& inputs, const TPreparation& preparation, TSpillFile* spill)
{
    const std::vector<TBundleFile>& files = inputs.Files;
    TPreparedFiles prepared;
    // The slots are made first and filled by input index, so the result keeps the order of the
    // files whatever order the threads finish in.
    prepared.Files.resize(files.size());
    // The largest first: a big file taken last would keep one thread
    // busy long after the others ran out of work.
    std::vector<size_t> order(files.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sizes 10, 500 and 80 give the order 1, 2, 0; files of equal size stay in input order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return files[a].Size > files[b].Size; });

    std::mutex lock;
    std::condition_variable settled; // the dictionary is known, or a thread failed
    size_t next = 0;
    std::exception_ptr failure;
    const bool training = preparation.Compression == TBundleCompression::Zstd &&
                          std::any_of(files.begin(), files.end(), [](const TBundleFile& f) { return TakesDictionary(f.Size); });
    // Without training nobody has to wait, and the dictionary stays null.
    bool known = !training;
    std::unique_ptr<TZstdDictionary> dictionary;

    // Must be called from a catch block, where current_exception has something to give. Only the
    // first failure is kept. The wake-up lets threads that wait for the dictionary see the failure
    // and end; otherwise the join would never return.
    const auto fail = [&] {
        std::lock_guard<std::mutex> hold(lock);
        if (!failure)
            failure = std::current_exception();
        settled.notify_all();
    };
    const auto work = [&] {
        try {
            // Made inside the try because its buffers and contexts can throw, and an exception
            // that leaves a thread's function ends the program.
            TFileWork thread(preparation, spill, lock);
            for (;;) {
                size_t index;
                const TZstdDictionary* with = nullptr;
                {
                    std::unique_lock<std::mutex> hold(lock);
                    // The small files come last, and wait for the dictionary.
                    while (!failure && next < files.size() && !known && TakesDictionary(files[order[next]].Size))
                        settled.wait(hold);
                    // Tested after the wait, since other threads may have failed or emptied the
                    // queue in the meantime.
                    if (failure || next == files.size())
                        break;
                    index = order[next++];
                    // The dictionary is set once, before known becomes true, and not replaced, so
                    // the pointer stays good after the lock is released. It is null when training
                    // gave none.
                    if (TakesDictionary(files[index].Size))
                        with = dictionary.get();
                }
                TStoredFile made = thread.Prepare(files[index], with);
                std::lock_guard<std::mutex> hold(lock);
                prepared.Files[index] = made;
            }
        } catch (...) {
            fail();
        }
    };

    // The calling thread counts as one: four processors give at most three helpers, and two files
    // give one.
    const unsigned threads = std::clamp<unsigned>(Platform::UsableProcessors(), 1, 4);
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
    // This has to come before the calling thread's own work(), which could otherwise wait for a
    // dictionary that nobody is making.
    if (training) {
        try {
            std::unique_ptr<TZstdDictionary> made = TrainZstdDictionary(files, preparation.Level);
            std::lock_guard<std::mutex> hold(lock);
            dictionary = std::move(made);
            known = true;
            settled.notify_all();
        } catch (...) {
            fail();
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    // With the helpers joined, failure and dictionary can be read without the lock.
    if (failure)
        std::rethrow_exception(failure);
    if (dictionary)
        prepared.Dictionary = dictionary->Bytes();
    return prepared;
}
