// The declaration as a list of numbers, one per byte: the form the window
// saves.
#pragma once

#include <cstdint>
#include <span>

#include "format/Declaration.h"
#include "format/PieceWriter.h"
#include "io/Progress.h"
#include "io/Sink.h"

//   <Declarator>= {EOL
//   <v>,<v>,...EOL
//   ...
//   <v>,...,<v>};EOL
//
// Values are decimal or "0x%02X" hex, signed unless the type is "unsigned
// char", padded on the left with PadNumbers; PadFile adds zeros up to the
// boundary. The values are spelled in pieces, on the machine's cores
// (format/PieceWriter.h, which `plan` tunes); a `progress` is told the
// values written of those to write after each piece.
void WriteValueList(std::span<const uint8_t> data, TOutputSink& out, const TDeclaration& declaration,
                    TProgress* progress = nullptr, const TPiecePlan& plan = {});
