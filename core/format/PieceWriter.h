// Writing a long text in pieces that the machine's cores spell at the same
// time, while the calling thread writes the finished pieces in order: the
// text reaches the file as fast as the file takes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "io/Progress.h"
#include "io/Sink.h"

// A text of Count values in a row, any run of which can be spelled on its
// own, on any thread.
struct TPieceText {
    int64_t Count = 0;
    // The most text one value takes, with the separator and line break that
    // may follow it: bounds the memory a piece needs.
    size_t MostBytesPerValue = 1;
    // Writes the text of values [first, last) to `out`. Called from several
    // threads at once, for different runs.
    std::function<void(int64_t first, int64_t last, TOutputSink& out)> Spell;
};

// How a text is cut and who spells it. The defaults suit the machine; tests
// cut small pieces so that their edges fall everywhere.
struct TPiecePlan {
    // As many threads as the machine has cores.
    static constexpr int MachineThreads = -1;

    // Values a piece; 0 for about PieceBytes of text a piece.
    int64_t PieceValues = 0;
    // Threads that spell and write pieces, the calling one among them. With
    // 1 (or 0), or a text of one piece, the calling thread spells each piece
    // straight into the output.
    int Threads = MachineThreads;
};

// The text a piece aims at with the default plan.
inline constexpr size_t PieceBytes = size_t{1} << 20;

// The most threads, whatever the machine: beyond a few, the file takes the
// text no faster.
inline constexpr int MostPieceThreads = 8;

// Writes the whole text to `out`, in order. `progress` is told the values
// written of Count after every piece but the last; its request to stop
// throws EAbort. A failed write throws EWriteError. Either way, and whatever
// a Spell throws, the other threads have stopped and ended before this
// returns, and `out` holds the text of the pieces written so far. `out` and
// `progress` are used by one thread at a time, not always the calling one.
// Memory: a piece's text for each thread, about PieceBytes.
void WritePieces(const TPieceText& text, TOutputSink& out, TProgress* progress = nullptr,
                 const TPiecePlan& plan = {});
