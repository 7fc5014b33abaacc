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

// Writing the text costs more than spelling it, and the system copies a
// piece into the file fastest from the cache of the core that spelled it.
// So every thread, the calling one among them, takes the next piece, spells
// it into a buffer of its own, waits for its turn and writes it itself:
// while one thread writes, the others spell the pieces after it. The memory
// in flight is one piece a thread, whatever the size of the text.
//
// Every change a thread may wait for is made under one mutex and announced
// on a condition variable, so no wake-up is lost between checking and
// waiting (the library's atomic waits, latches and semaphores lose them
// under mingw-w64). The output and the progress are used by one thread at a
// time, the one whose turn it is, and the mutex hands them on.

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

// The threads that spell and write the pieces, and whose turn it is.
class TCrew {
public:
    TCrew(const TPieceText& text, int64_t pieceValues, TOutputSink& out, TProgress* progress)
        : text_(text)
        , pieceValues_(pieceValues)
        , pieces_((text.Count + pieceValues - 1) / pieceValues)
        , out_(out)
        , progress_(progress)
    {
    }

    // Writes the whole text with `helpers` threads besides the calling one
    // (fewer when the system has no more to give), and throws what failed
    // first once every thread has ended.
    void Run(int helpers)
    {
        std::vector<std::thread> threads;
        threads.reserve(static_cast<size_t>(helpers));
        struct TJoin {
            TCrew& crew;
            std::vector<std::thread>& threads;
            ~TJoin()
            {
                crew.Stop(); // nothing left to do once the calling thread is through
                for (std::thread& thread : threads)
                    thread.join();
            }
        } join{*this, threads};
        try {
            for (int k = 0; k < helpers; ++k)
                threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // No more threads to be had: the ones there do the work.
        }
        Work();
        std::unique_lock held(lock_);
        turn_.wait(held, [&] { return stop_ || written_ == pieces_; });
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    // One thread's share: piece after piece until none is left or the
    // writing stops.
    void Work() noexcept
    {
        try {
            // Buffers grow only past the largest reservation on top of a
            // piece's text.
            TPieceBuffer buffer(static_cast<size_t>(pieceValues_) * text_.MostBytesPerValue +
                                TOutputSink::MaxReserve);
            for (;;) {
                int64_t piece;
                {
                    std::lock_guard held(lock_);
                    if (stop_ || next_ >= pieces_)
                        return;
                    piece = next_++;
                }
                const int64_t first = piece * pieceValues_;
                const int64_t last = std::min(text_.Count, first + pieceValues_);
                buffer.Clear();
                text_.Spell(first, last, buffer);
                {
                    std::unique_lock held(lock_);
                    turn_.wait(held, [&] { return stop_ || written_ == piece; });
                    if (stop_)
                        return;
                }
                out_.WriteBuffer(buffer.Data(), buffer.Size());
                if (last < text_.Count)
                    ReportProgress(progress_, last, text_.Count);
                {
                    std::lock_guard held(lock_);
                    written_ = piece + 1;
                }
                turn_.notify_all();
            }
        } catch (...) {
            {
                std::lock_guard held(lock_);
                if (!failure_)
                    failure_ = std::current_exception();
                stop_ = true;
            }
            turn_.notify_all();
        }
    }

    void Stop() noexcept
    {
        {
            std::lock_guard held(lock_);
            stop_ = true;
        }
        turn_.notify_all();
    }

    const TPieceText& text_;
    const int64_t pieceValues_;
    const int64_t pieces_;
    TOutputSink& out_;
    TProgress* const progress_;

    std::mutex lock_;
    std::condition_variable turn_; // a piece written, or the writing stopped
    int64_t next_ = 0;             // the next piece to spell
    int64_t written_ = 0;          // the pieces written: the next one's turn
    bool stop_ = false;            // a failure, or the calling thread is through
    std::exception_ptr failure_;   // what failed first
};

// The threads for `pieces` pieces, the calling one included.
int ThreadsFor(const TPiecePlan& plan, int64_t pieces)
{
    int threads = plan.Threads;
    if (threads == TPiecePlan::MachineThreads)
        threads = std::min(static_cast<int>(std::thread::hardware_concurrency()), MostPieceThreads);
    return static_cast<int>(std::clamp<int64_t>(threads, 1, pieces));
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

    if (const int threads = ThreadsFor(plan, pieces); threads > 1) {
        TCrew(text, pieceValues, out, progress).Run(threads - 1);
        return;
    }
    // One thread spells straight into the output, piece by piece.
    for (int64_t first = 0; first < text.Count; first += pieceValues) {
        const int64_t last = std::min(text.Count, first + pieceValues);
        text.Spell(first, last, out);
        if (last < text.Count)
            ReportProgress(progress, last, text.Count);
    }
}
