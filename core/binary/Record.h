// One statement of each record's layout, for writing and reading alike.
//
// A format's header states a record (an ELF section header, a Mach-O load
// command...) as a function
//
//     template <class Io> constexpr void Fields(Io& io, RecordOf<TRecord> auto& r, shape...)
//
// that names its fields in file order, each by its width: io.U32(r.Name),
// io.Word(r.Offset, wide), io.Bytes(r.SegmentName), io.Pad(7). Run with
// the writer below it writes the record, with the reader it reads it, and
// with the two measures it gives the record's size and where a field ends;
// so a writer and a reader cannot disagree on where a field lies. The
// shape (an ELF class, COFF's /bigobj) picks between the layouts of one
// record; the byte order is the writer's or the reader's, never the
// record's.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "binary/ByteReader.h"
#include "binary/ByteWriter.h"

// A record of type `Of`, read (`Of`) or written (`const Of`).
template <class R, class Of>
concept RecordOf = std::same_as<std::remove_const_t<R>, Of>;

// A fixed-width text field holding `text`, cut to N bytes, the rest `fill`
// (NULs in object files, spaces in archives).
template <size_t N>
constexpr std::array<char, N> FixedText(std::string_view text, char fill = '\0')
{
    std::array<char, N> field{};
    for (size_t i = 0; i < N; ++i)
        field[i] = i < text.size() ? text[i] : fill;
    return field;
}

// A fixed-width text field as it is, NULs or spaces and all.
template <size_t N>
constexpr std::string_view TextOf(const std::array<char, N>& field)
{
    return {field.data(), N};
}

// The names of the widths, for every kind of Io: `Self::Field(field, width)`
// handles an integer field of `width` bytes. A field may be wider in memory
// than in the file (ELF's words, COFF's section numbers in either form),
// never narrower.
template <class Self>
class TFieldIo {
public:
    template <class T>
    constexpr void U8(T& field) { Number<1>(field); }
    template <class T>
    constexpr void U16(T& field) { Number<2>(field); }
    template <class T>
    constexpr void U32(T& field) { Number<4>(field); }
    template <class T>
    constexpr void U64(T& field) { Number<8>(field); }
    // A word of the format's size: 8 bytes when `wide`, else 4.
    template <class T>
    constexpr void Word(T& field, bool wide)
    {
        static_assert(sizeof(T) == 8, "a word field holds either width");
        static_cast<Self&>(*this).Field(field, wide ? 8 : 4);
    }

private:
    template <unsigned Width, class T>
    constexpr void Number(T& field)
    {
        static_assert(std::is_integral_v<std::remove_const_t<T>>, "a number field is an integer");
        static_assert(sizeof(T) >= Width, "a field is narrower than its width in the file");
        static_cast<Self&>(*this).Field(field, Width);
    }
};

// Writes a record's fields to a TByteWriter, in the writer's byte order.
// A value is written in its field's width; the caller has made sure it
// fits.
class TFieldWriter : public TFieldIo<TFieldWriter> {
public:
    explicit TFieldWriter(TByteWriter& out) : out_(out) {}

    template <class T>
    void Field(const T& field, unsigned width)
    {
        const auto value = static_cast<uint64_t>(field); // a negative one as its two's complement
        switch (width) {
        case 1: out_.U8(value); break;
        case 2: out_.U16(value); break;
        case 4: out_.U32(value); break;
        default: out_.U64(value); break;
        }
    }
    template <class T, size_t N>
    void Bytes(const std::array<T, N>& field)
    {
        static_assert(sizeof(T) == 1, "a run of bytes");
        out_.Text(std::string_view(reinterpret_cast<const char*>(field.data()), N));
    }
    void Pad(size_t count) { out_.Zeros(count); }

private:
    TByteWriter& out_;
};

// Reads a record's fields from `at` on, in the reader's byte order; a
// signed field is read sign-extended. A field past the end of the bytes
// throws ECutShort, or with `prefix` keeps its value (ReadRecordPrefix).
class TFieldReader : public TFieldIo<TFieldReader> {
public:
    TFieldReader(const TByteReader& in, uint64_t at, bool prefix = false)
        : in_(in)
        , at_(at)
        , prefix_(prefix)
    {
    }

    template <class T>
    void Field(T& field, unsigned width)
    {
        if (Take(width)) {
            uint64_t value = 0;
            switch (width) {
            case 1: value = in_.U8(at_); break;
            case 2: value = in_.U16(at_); break;
            case 4: value = in_.U32(at_); break;
            default: value = in_.U64(at_); break;
            }
            if (std::is_signed_v<T> && width < 8 && (value >> (8 * width - 1) & 1) != 0)
                value |= ~uint64_t{0} << (8 * width);
            field = static_cast<T>(value);
        }
        at_ += width;
    }
    template <class T, size_t N>
    void Bytes(std::array<T, N>& field)
    {
        static_assert(sizeof(T) == 1, "a run of bytes");
        if (Take(N)) {
            const std::string_view text = in_.Text(at_, N);
            for (size_t i = 0; i < N; ++i)
                field[i] = static_cast<T>(text[i]);
        }
        at_ += N;
    }
    void Pad(size_t count)
    {
        Take(count);
        at_ += count;
    }

private:
    // Whether the next `size` bytes are there to read.
    bool Take(uint64_t size) const
    {
        if (prefix_)
            return in_.Has(at_, size);
        in_.Need(at_, size);
        return true;
    }

    const TByteReader& in_;
    uint64_t at_;
    bool prefix_;
};

// Measures a record: its size in the file.
class TFieldCounter : public TFieldIo<TFieldCounter> {
public:
    template <class T>
    constexpr void Field(T&, unsigned width) { Size += width; }
    template <class T, size_t N>
    constexpr void Bytes(std::array<T, N>&) { Size += N; }
    constexpr void Pad(size_t count) { Size += count; }

    uint64_t Size = 0;
};

// Finds where one field of a record ends, by its address in the record
// measured.
template <class Target>
class TFieldLocator : public TFieldIo<TFieldLocator<Target>> {
public:
    constexpr explicit TFieldLocator(const Target* target) : target_(target) {}

    template <class T>
    constexpr void Field(T& field, unsigned width) { Visit(field, width); }
    template <class T, size_t N>
    constexpr void Bytes(std::array<T, N>& field) { Visit(field, N); }
    constexpr void Pad(size_t count) { at_ += count; }

    uint64_t End = 0;

private:
    template <class T>
    constexpr void Visit(T& field, uint64_t width)
    {
        if constexpr (std::is_same_v<std::remove_const_t<T>, Target>) {
            if (&field == target_)
                End = at_ + width;
        }
        at_ += width;
    }

    const Target* target_;
    uint64_t at_ = 0;
};

// The size of a record of type R in the file, for its shape.
template <class R, class... Shape>
constexpr uint64_t RecordSize(const Shape&... shape)
{
    R record{};
    TFieldCounter io;
    Fields(io, record, shape...);
    return io.Size;
}

// Where `field` of a record of type R ends, from the record's start: the
// bytes a reader needs before it may judge the field.
template <class R, class T, class... Shape>
constexpr uint64_t FieldEnd(T R::*field, const Shape&... shape)
{
    R record{};
    TFieldLocator<T> io(&(record.*field));
    Fields(io, record, shape...);
    return io.End;
}

template <class R, class... Shape>
void WriteRecord(TByteWriter& out, const R& record, const Shape&... shape)
{
    TFieldWriter io(out);
    Fields(io, record, shape...);
}

// The record of type R at `at`; throws ECutShort when the bytes end inside
// it.
template <class R, class... Shape>
R ReadRecord(const TByteReader& in, uint64_t at, const Shape&... shape)
{
    R record{};
    TFieldReader io(in, at);
    Fields(io, record, shape...);
    return record;
}

// The fields of the record at `at` that lie before the end of the bytes,
// the others as R{} has them: for a reader that judges a file by what it
// holds before it ends, checking each field's end (FieldEnd) before it
// judges the field.
template <class R, class... Shape>
R ReadRecordPrefix(const TByteReader& in, uint64_t at, const Shape&... shape)
{
    R record{};
    TFieldReader io(in, at, true);
    Fields(io, record, shape...);
    return record;
}
