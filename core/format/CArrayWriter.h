// The C array writer: the entry the window and the command line call to
// write the declaration for a loaded file.
#pragma once

#include <cstdint>
#include <span>

#include "format/Declaration.h"
#include "format/PieceWriter.h"
#include "io/Progress.h"
#include "io/Sink.h"
#include "io/kelStreams.h"

// Writes the declaration for `bytes` in the form the options choose: a value
// list (format/ValueListWriter.h) or, with StringLiteral, one string literal
// (format/StringWriter.h). A numeric option that is used and out of its
// range throws EOptionError before anything is written; a failed write
// throws EWriteError. A `progress` is told how far the text has come, and
// its request to stop throws EAbort, leaving what was written so far. The
// text is spelled on the machine's cores while it is written
// (format/PieceWriter.h); `plan` changes how, never what.
void WriteDeclaration(std::span<const uint8_t> bytes, TOutputSink& out, const SaveOptions& options,
                      TProgress* progress = nullptr, const TPiecePlan& plan = {});

// WriteDeclaration for every byte of `source`. Leaves `out` open and
// `source` positioned after its last byte.
void WriteCArray(TkelMemoryStream& source, TkelFileStream& out, const SaveOptions& options,
                 TProgress* progress = nullptr);
