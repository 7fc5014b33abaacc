// The text spelled in pieces on several threads: the same bytes wherever the
// pieces are cut, and every way a write can end (a failed write, a stop
// request, a spelling that throws) stops and ends every thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "format/CArrayWriter.h"
#include "save/OutputFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReferenceFormat.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/SkipOnWindows.h"

namespace {

// 37 bytes, so that padding to 16 adds 11 zeros: every kind of spelling,
// and the string form's escapes beside what could extend or join them (a
// digit after an octal escape, "??=" that would be a trigraph).
const std::string Mixed = std::string("\x00" "1\x80\xFF\x10?\"\\A?" "?=z\r\n\x7F 9", 18) +
                          "\x01\x02\x03\xFE\xFD\xFC~abcdefghijk0";

struct TOptionCase {
    const char* what;
    std::function<void(SaveOptions&)> set;
};

const TOptionCase OptionCases[] = {
    {"defaults", [](SaveOptions&) {}},
    {"4 per line, LF, padded to 16", [](SaveOptions& o) {
         o.ValuesPerLine = 4; o.LineBreak = TLineBreak::LF; o.PadFile = true; o.PadFileBoundary = 16; }},
    {"one value per line, CR", [](SaveOptions& o) { o.ValuesPerLine = 1; o.LineBreak = TLineBreak::CR; }},
    {"one line, numbers padded to 5 with spaces, padded to 7", [](SaveOptions& o) {
         o.SplitLines = false; o.PadNumbers = true; o.PadLength = 5; o.PadChar = ' ';
         o.PadFile = true; o.PadFileBoundary = 7; }},
    {"signed hex, 3 per line", [](SaveOptions& o) { o.DataType = "char"; o.HexOutput = true; o.ValuesPerLine = 3; }},
    {"signed, padded to 16 digits, 5 per line", [](SaveOptions& o) {
         o.DataType = "char"; o.PadNumbers = true; o.PadLength = 16; o.ValuesPerLine = 5; }},
    {"string, 4 per piece, LF, padded to 16", [](SaveOptions& o) {
         o.StringLiteral = true; o.ValuesPerLine = 4; o.LineBreak = TLineBreak::LF;
         o.PadFile = true; o.PadFileBoundary = 16; }},
    {"string, one byte a piece", [](SaveOptions& o) { o.StringLiteral = true; o.ValuesPerLine = 1; }},
    {"string, one line, padded to 5", [](SaveOptions& o) {
         o.StringLiteral = true; o.SplitLines = false; o.PadFile = true; o.PadFileBoundary = 5; }},
};

std::string Written(const std::string& bytes, const SaveOptions& options, const TPiecePlan& plan)
{
    TStringSink out;
    WriteDeclaration({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, out, options, nullptr, plan);
    return out.Text();
}

// Pieces of every size from one value to more than the whole text, spelled
// on the calling thread alone or with one or three more: piece edges fall before
// and after every value, so mid-line, at each line end, around every escape
// of the string form, inside the padding zeros and at the last value.
TEST(PieceEdges, AnyCutGivesTheSameText)
{
    ASSERT_EQ(Mixed.size(), 37u);
    for (const TOptionCase& c : OptionCases) {
        SaveOptions options;
        c.set(options);
        const std::string expected = ReferenceDeclaration(Mixed, options);
        const int64_t count = ValueCount(static_cast<int64_t>(Mixed.size()), options);
        for (const int threads : {1, 2, 4})
            for (int64_t pieceValues = 1; pieceValues <= count + 1; ++pieceValues)
                ASSERT_EQ(Written(Mixed, options, {pieceValues, threads}), expected)
                    << c.what << ", " << threads << " threads, pieces of " << pieceValues;
    }
}

// Large inputs in the default plan and in a plan of many pieces that are not
// a whole number of lines.
TEST(PieceEdges, LargeInputsAsTheReferenceSpellsThem)
{
    std::string bytes(1'000'003, '\0');
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>((k * 2654435761u) >> 13);
    for (const TOptionCase& c : OptionCases) {
        SaveOptions options;
        c.set(options);
        const std::string expected = ReferenceDeclaration(bytes, options);
        for (const TPiecePlan plan : {TPiecePlan{}, TPiecePlan{100'003, 4}}) {
            const std::string text = Written(bytes, options, plan);
            ASSERT_EQ(text.size(), expected.size()) << c.what;
            EXPECT_TRUE(text == expected) << c.what << ", pieces of " << plan.PieceValues;
        }
    }
}

// A made-up text: value i is spelled "i,".
std::string Spelled(int64_t first, int64_t last)
{
    std::string text;
    for (int64_t i = first; i < last; ++i)
        text += std::to_string(i) + ",";
    return text;
}

TPieceText CountingText(int64_t count, std::function<void(int64_t first)> before = {})
{
    TPieceText text;
    text.Count = count;
    text.MostBytesPerValue = 8;
    text.Spell = [before](int64_t first, int64_t last, TOutputSink& out) {
        if (before)
            before(first);
        out.WriteString(Spelled(first, last));
    };
    return text;
}

// Collects the text; fails as a full disk does once it holds `limit` bytes.
class TLimitedSink : public TStringSink {
public:
    explicit TLimitedSink(size_t limit = SIZE_MAX) : limit_(limit) {}
    void WriteBuffer(const void* data, size_t count) override
    {
        if (written_ + count > limit_)
            throw EWriteError();
        written_ += count;
        TStringSink::WriteBuffer(data, count);
    }

private:
    size_t limit_;
    size_t written_ = 0;
};

// Answers false from report number `stopAt` on.
class TStopAt : public TProgress {
public:
    explicit TStopAt(int stopAt) : stopAt_(stopAt) {}
    bool Step(int64_t, int64_t) override { return ++reports_ < stopAt_; }

private:
    int stopAt_;
    int reports_ = 0;
};

// However the writing ends, it ends: the threads are told and joined (a
// thread left waiting hangs the test until its time limit), the failure is
// the one that happened, and the output is whole pieces from the start.
TEST(WritePieces, EveryEndStopsEveryThread)
{
    constexpr int64_t Count = 5000, PieceValues = 37;
    const std::string whole = Spelled(0, Count);
    enum class TEnd { Whole, FullSink, Stop, SpellThrows };
    for (const int threads : {1, 2, 3})
        for (const TEnd end : {TEnd::Whole, TEnd::FullSink, TEnd::Stop, TEnd::SpellThrows})
            for (int round = 0; round < 40; ++round) {
                SCOPED_TRACE(std::to_string(threads) + " threads, end " + std::to_string(static_cast<int>(end)));
                TLimitedSink out(end == TEnd::FullSink ? whole.size() / 2 : SIZE_MAX);
                TStopAt stop(3);
                const TPieceText text = CountingText(Count, [&](int64_t first) {
                    if (end == TEnd::SpellThrows && first == 5 * PieceValues)
                        throw std::runtime_error("spelling failed");
                });
                const TPiecePlan plan{PieceValues, threads};
                switch (end) {
                case TEnd::Whole: WritePieces(text, out, nullptr, plan); break;
                case TEnd::FullSink: EXPECT_THROW(WritePieces(text, out, nullptr, plan), EWriteError); break;
                case TEnd::Stop: EXPECT_THROW(WritePieces(text, out, &stop, plan), EAbort); break;
                case TEnd::SpellThrows: EXPECT_THROW(WritePieces(text, out, nullptr, plan), std::runtime_error); break;
                }
                const std::string got = out.Text();
                switch (end) {
                case TEnd::Whole: ASSERT_EQ(got, whole); break;
                case TEnd::Stop: ASSERT_EQ(got, Spelled(0, 3 * PieceValues)); break; // stopped after the third piece
                default: {
                    // Whole pieces from the start, none past a failed one.
                    int64_t pieces = 0;
                    while (Spelled(0, pieces * PieceValues).size() < got.size())
                        ++pieces;
                    ASSERT_EQ(got, Spelled(0, pieces * PieceValues));
                    ASSERT_LE(pieces, end == TEnd::SpellThrows ? 5 : Count / PieceValues);
                }
                }
            }
}

// The threads spell ahead of the writing by a piece each at most, however
// slow the output, so the memory in flight stays bounded.
TEST(WritePieces, SpellingStaysAPieceAThreadAhead)
{
    constexpr int64_t Count = 20'000, PieceValues = 100;
    // Holds the first write until every thread has begun a piece, and a
    // while longer, so that a thread that did not wait for its turn would
    // run further ahead; counts the pieces written.
    struct TGateSink : TStringSink {
        std::mutex lock;
        std::condition_variable changed;
        int begun = 0;
        int threads = 0;
        std::atomic<int64_t> pieces{0};
        void WriteBuffer(const void* data, size_t count) override
        {
            if (pieces == 0) {
                std::unique_lock held(lock);
                changed.wait_for(held, std::chrono::seconds(10), [&] { return begun >= threads; });
                held.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            TStringSink::WriteBuffer(data, count);
            ++pieces;
        }
    };
    for (const int threads : {2, 4}) {
        TGateSink out;
        out.threads = threads;
        std::atomic<int64_t> mostAhead{0};
        const TPieceText text = CountingText(Count, [&](int64_t first) {
            const int64_t ahead = first / PieceValues - out.pieces.load();
            int64_t seen = mostAhead.load();
            while (ahead > seen && !mostAhead.compare_exchange_weak(seen, ahead)) {
            }
            {
                std::lock_guard held(out.lock);
                ++out.begun;
            }
            out.changed.notify_all();
        });
        WritePieces(text, out, nullptr, {PieceValues, threads});
        EXPECT_EQ(out.Text(), Spelled(0, Count));
        // Each thread holds one piece: the pieces spelled and not yet
        // written are those of the other threads.
        EXPECT_EQ(mostAhead.load(), threads - 1) << threads << " threads";
    }
}

// A save that converts on several threads and fails on the way, as a full
// disk or Cancel ends it, leaves the old file byte for byte and no
// temporary file; a stop request ends it at once (the limit below only
// keeps a hang from going unnoticed).
TEST(ConvertingSave, EveryFaultLeavesTheOldFile)
{
    std::string bytes(4 << 20, '\0');
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>((k * 2654435761u) >> 11);
    const std::string old = "old text\n\x00\xFF";
    enum class TFault { FullDisk, Cancel };
    for (const TFault fault : {TFault::FullDisk, TFault::Cancel})
        for (const bool string : {false, true})
            for (const int threads : {1, 2}) {
                SCOPED_TRACE(std::string(fault == TFault::Cancel ? "Cancel" : "full disk") +
                             (string ? ", string, " : ", values, ") + std::to_string(threads) + " threads");
#ifdef _WIN32
                if (fault == TFault::FullDisk)
                    continue; // no file size limit (rlimit) to stand in for a full disk
#endif
                TScratchDir dir;
                const std::string path = dir.Write("out.c", old);
                SaveOptions options;
                options.StringLiteral = string;

                // Answers false from the third report on, and notes when.
                struct TCancel : TProgress {
                    int reports = 0;
                    std::optional<std::chrono::steady_clock::time_point> refused;
                    bool Step(int64_t, int64_t) override
                    {
                        if (++reports < 3)
                            return true;
                        refused = std::chrono::steady_clock::now();
                        return false;
                    }
                } cancel;
                std::string error;
                try {
#ifndef _WIN32
                    std::optional<TFileSizeLimit> limit;
                    if (fault == TFault::FullDisk)
                        limit.emplace(1 << 20);
#endif
                    SaveOutputs({{path,
                                  [&](TkelFileStream& out) {
                                      WriteDeclaration({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                                                       out, options, fault == TFault::Cancel ? &cancel : nullptr,
                                                       {0, threads});
                                  }}},
                                {});
                } catch (const EStreamError& e) {
                    error = e.what();
                }
                const auto ended = std::chrono::steady_clock::now();
                EXPECT_EQ(error, fault == TFault::Cancel ? "Operation aborted" : "Stream write error");
                EXPECT_TRUE(dir.Read("out.c") == old);
                EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                        std::filesystem::directory_iterator()),
                          1);
                if (fault == TFault::Cancel) {
                    ASSERT_TRUE(cancel.refused.has_value());
                    EXPECT_LT(ended - *cancel.refused, std::chrono::seconds(10));
                }
            }
}

} // namespace
