#include "format/PieceWriter.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Writing the text costs more than spelling it, so the calling thread does
// nothing but write: piece after piece, in order, while the spelling threads
// work ahead of it into a ring of buffers. A spelling thread takes the next
// piece only when its slot in the ring has been written, so the memory in
// flight is the ring, whatever the size of the text.
//
// Every change a thread may wait for is made under one mutex and announced
// on a condition variable, so no wake-up is lost between checking and
// waiting (the library's atomic waits, latches and semaphores lose them
// under mingw-w64).

namespace {

// A piece's text, in memory that is kept from piece to piece.
class TPieceBuffer final : public TOutputSink {
public:
    explicit TPieceBuffer(size_t capacity) { Grow(capacity); }

    char* Reserve(size_t count) override
    {
        if (capacity_ - used_ < count)
            Grow(std::max(capacity_ * 2, used_ + count));
        return data_.get() + used_;
    }
    void Commit(size_t count) override { used_ += count; }
    void WriteBuffer(const void* data, size_t count) override
    {
        if (count == 0)
            return;
        std::memcpy(Reserve(count), data, count);
        used_ += count;
    }

    const char* Data() const { return data_.get(); }
    size_t Size() const { return used_; }
    void Clear() { used_ = 0; }

private:
    void Grow(size_t capacity)
    {
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (used_ > 0)
            std::memcpy(grown.get(), data_.get(), used_);
        data_ = std::move(grown);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    size_t capacity_ = 0;
    size_t used_ = 0;
};

// The threads that spell the pieces, and the ring they spell into.
class TSpellers {
public:
    TSpellers(const TPieceText& text, int64_t pieceValues, int threads)
        : text_(text)
        , pieceValues_(pieceValues)
        , pieces_((text.Count + pieceValues - 1) / pieceValues)
    {
        // Two slots more than threads: one being written, one ready next.
        const size_t slots = static_cast<size_t>(threads) + 2;
        // A piece's text fits, and so does the largest reservation on top
        // of it, so a buffer never has to grow.
        const size_t capacity = static_cast<size_t>(pieceValues) * text.MostBytesPerValue + TOutputSink::MaxReserve;
        slots_.reserve(slots);
        for (size_t k = 0; k < slots; ++k)
            slots_.push_back(std::make_unique<TSlot>(capacity));
        threads_.reserve(static_cast<size_t>(threads));
        try {
            for (int k = 0; k < threads; ++k)
                threads_.emplace_back([this] { Spell(); });
        } catch (const std::system_error&) {
            // No more threads to be had: the ones started do the work.
        } catch (...) {
            Stop();
            throw;
        }
    }

    TSpellers(const TSpellers&) = delete;
    TSpellers& operator=(const TSpellers&) = delete;

    ~TSpellers() { Stop(); }

    bool Started() const { return !threads_.empty(); }

    // Writes the pieces in order as they are spelled.
    void Write(TOutputSink& out, TProgress* progress)
    {
        for (int64_t piece = 0; piece < pieces_; ++piece) {
            TSlot& slot = SlotOf(piece);
            {
                std::unique_lock held(lock_);
                spelled_.wait(held, [&] { return slot.piece == piece || failure_; });
                if (failure_)
                    std::rethrow_exception(failure_);
            }
            out.WriteBuffer(slot.buffer.Data(), slot.buffer.Size());
            {
                std::lock_guard held(lock_);
                written_ = piece + 1;
            }
            slotFree_.notify_all();
            const int64_t done = std::min(text_.Count, (piece + 1) * pieceValues_);
            if (done < text_.Count)
                ReportProgress(progress, done, text_.Count);
        }
    }

private:
    struct TSlot {
        explicit TSlot(size_t capacity) : buffer(capacity) {}
        TPieceBuffer buffer;
        int64_t piece = -1; // the piece the buffer holds, once it is spelled
    };

    TSlot& SlotOf(int64_t piece) { return *slots_[static_cast<size_t>(piece) % slots_.size()]; }

    // One spelling thread: takes the next piece once its slot is free.
    void Spell()
    {
        const auto slots = static_cast<int64_t>(slots_.size());
        for (;;) {
            int64_t piece;
            {
                std::unique_lock held(lock_);
                slotFree_.wait(held, [&] { return stop_ || next_ >= pieces_ || next_ < written_ + slots; });
                if (stop_ || next_ >= pieces_)
                    return;
                piece = next_++;
            }
            TSlot& slot = SlotOf(piece);
            try {
                const int64_t first = piece * pieceValues_;
                slot.buffer.Clear();
                text_.Spell(first, std::min(text_.Count, first + pieceValues_), slot.buffer);
            } catch (...) {
                {
                    std::lock_guard held(lock_);
                    if (!failure_)
                        failure_ = std::current_exception();
                    stop_ = true;
                }
                spelled_.notify_all();
                slotFree_.notify_all();
                return;
            }
            {
                std::lock_guard held(lock_);
                slot.piece = piece;
            }
            spelled_.notify_all();
        }
    }

    void Stop() noexcept
    {
        {
            std::lock_guard held(lock_);
            stop_ = true;
        }
        slotFree_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
        threads_.clear();
    }

    const TPieceText& text_;
    const int64_t pieceValues_;
    const int64_t pieces_;
    std::vector<std::unique_ptr<TSlot>> slots_;

    std::mutex lock_;
    std::condition_variable slotFree_; // a piece written, or the end: for the spellers
    std::condition_variable spelled_;  // a piece spelled, or a failure: for the writer
    int64_t next_ = 0;                 // the next piece to spell
    int64_t written_ = 0;              // the pieces written
    bool stop_ = false;
    std::exception_ptr failure_;       // what a spelling thread threw

    std::vector<std::thread> threads_; // last: they start once everything else is there
};

int ThreadsFor(const TPiecePlan& plan, int64_t pieces)
{
    int threads = plan.Threads;
    if (threads == TPiecePlan::MachineThreads) {
        const auto cores = static_cast<int>(std::thread::hardware_concurrency());
        threads = cores > 1 ? std::min(cores, MostPieceThreads) : 0;
    }
    return pieces > 1 ? static_cast<int>(std::min<int64_t>(threads, pieces)) : 0;
}

} // namespace

void WritePieces(const TPieceText& text, TOutputSink& out, TProgress* progress, const TPiecePlan& plan)
{
    if (text.Count <= 0)
        return;
    const int64_t pieceValues =
        plan.PieceValues > 0
            ? plan.PieceValues
            : std::max<int64_t>(1, static_cast<int64_t>(PieceBytes / std::max<size_t>(1, text.MostBytesPerValue)));
    const int64_t pieces = (text.Count + pieceValues - 1) / pieceValues;

    if (const int threads = ThreadsFor(plan, pieces); threads > 0) {
        TSpellers spellers(text, pieceValues, threads);
        if (spellers.Started()) {
            spellers.Write(out, progress);
            return;
        }
    }
    // Spelled straight into the output, piece by piece.
    for (int64_t first = 0; first < text.Count; first += pieceValues) {
        const int64_t last = std::min(text.Count, first + pieceValues);
        text.Spell(first, last, out);
        if (last < text.Count)
            ReportProgress(progress, last, text.Count);
    }
}
