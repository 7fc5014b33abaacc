// Thin stream subclasses that let the writer read one byte, or write one
// whole string, in a single call.
#pragma once

#include <cstdint>
#include <string>

#include "io/FileStream.h"
#include "io/MemoryStream.h"

class TkelMemoryStream : public TMemoryStream {
public:
    // The byte at Position as 0..255; throws EReadError at the end.
    void ReadByte(uint8_t& value) { ReadBuffer(&value, 1); }
    // The byte at Position as a two's-complement -128..127; throws
    // EReadError at the end.
    void ReadShortInt(int8_t& value) { ReadBuffer(&value, 1); }
};

class TkelFileStream : public TFileStream {
public:
    using TFileStream::TFileStream;

    // Writes the characters of `text` up to, not including, the first NUL
    // character or the end of the string. Nothing else is written.
    using TFileStream::WriteString;
};
