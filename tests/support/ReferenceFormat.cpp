/*
 * Spells out the expected text of an array declaration one byte at a time, and separately runs the
 * real writer into a string, so that a test can compare the two. ReferenceDeclaration chooses
 * between the string literal and the value list; both take their opening from Head and their
 * length, padding included, from Count. No state is kept between calls. ValuesPerLine and
 * PadFileBoundary are divisors, so they must not be zero when splitting or file padding is on.
 */
#include "ReferenceFormat.h"

#include <cstdint>

#include "format/CArrayWriter.h"

namespace {

std::string BeforeNul(const std::string& text)
{
    return text.substr(0, text.find('\0'));
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return text;
}

std::string LineEnd(const SaveOptions& o)
{
    // CRLF also stands for whatever value is neither CR nor LF.
    return o.LineBreak == TLineBreak::CR ? "\r" : o.LineBreak == TLineBreak::LF ? "\n" : "\r\n";
}

std::string Eol(const SaveOptions& o)
{
    return o.SplitLines ? LineEnd(o) : "";
}

// "[static ][const ]<type> <name>[<bound>] [attribute ]"
std::string Head(const SaveOptions& o, const std::string& bound)
{
    std::string name = o.ArrayName;
    // The unsigned cast keeps bytes from 0x80 up, such as UTF-8 letters: as a signed char they
    // would be negative and count as blanks.
    while (!name.empty() && static_cast<unsigned char>(name.front()) <= 32)
        name.erase(0, 1);
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= 32)
        name.pop_back();
    // A name of blanks alone gets the default. Otherwise the first byte is now above 32, so
    // cutting at a NUL below cannot leave the name empty.
    if (name.empty())
        name = DefaultArrayName;

    std::string text;
    if (o.StaticQualifier)
        text += "static ";
    if (o.ConstQualifier)
        text += "const ";
    text += BeforeNul(o.DataType) + " " + BeforeNul(name) + "[" + bound + "] ";
    if (o.Align)
        text += "__attribute__ ((aligned (8))) ";
    return text;
}

size_t Count(const std::string& data, const SaveOptions& o)
{
    size_t count = data.size();
    // Rounds up to a multiple of the boundary: 5 bytes with boundary 4 give 8, while 0 and 8 stay
    // as they are.
    if (o.PadFile)
        while (count % static_cast<size_t>(o.PadFileBoundary) != 0)
            count++;
    return count;
}

// The string form, written out the long way: pieces of ValuesPerLine bytes
// (or one), every byte spelled on its own.
std::string StringReference(const std::string& data, const SaveOptions& o)
{
    const std::string eol = Eol(o);
    const size_t count = Count(data, o);
    std::string text = Head(o, std::to_string(count)) + "=" + eol + "\"";
    for (size_t i = 0; i < count; i++) {
        // Closes the literal and opens another on the next line; the compiler joins adjacent
        // literals.
        if (i > 0 && o.SplitLines && i % static_cast<size_t>(o.ValuesPerLine) == 0)
            text += "\"" + eol + "\"";
        const unsigned char byte = i < data.size() ? static_cast<unsigned char>(data[i]) : 0;
        // An escaped question mark cannot become part of a trigraph.
        if (byte == '"' || byte == '\\' || byte == '?') {
            text += '\\';
            text += static_cast<char>(byte);
        } else if (byte >= ' ' && byte <= '~') {
            text += static_cast<char>(byte);
        } else {
            // Always three octal digits, the most an escape can take, so a digit that follows
            // stays a character of its own. Byte 200 gives \310.
            text += '\\';
            text += static_cast<char>('0' + byte / 64);
            text += static_cast<char>('0' + byte / 8 % 8);
            text += static_cast<char>('0' + byte % 8);
        }
    }
    // LineEnd, not Eol: the preprocessor lines around the declaration need their own lines even
    // without splitting.
    return StringFormAround(text + "\";" + LineEnd(o), LineEnd(o));
}

} // namespace

std::string StringFormAround(const std::string& declaration, const std::string& eol)
{
    const std::string compilers = "#if defined(__GNUC__) || defined(__clang__)" + eol;
    return compilers + "#pragma GCC diagnostic push" + eol + "#pragma GCC diagnostic ignored \"-Woverlength-strings\"" +
           eol + "#endif" + eol + declaration + compilers + "#pragma GCC diagnostic pop" + eol + "#endif" + eol;
}

std::string ReferenceDeclaration(const std::string& data, const SaveOptions& o)
{
    if (o.StringLiteral)
        return StringReference(data, o);
    const std::string eol = Eol(o);
    std::string text = Head(o, "") + "= {" + eol;

    // Any other type counts as signed: byte 0xFF is 255 for unsigned char, otherwise -1.
    const bool isUnsigned = Upper(o.DataType) == "UNSIGNED CHAR";
    const size_t count = Count(data, o);

    for (size_t i = 0; i < count; i++) {
        if (i > 0) {
            text += ",";
            if (o.SplitLines && i % static_cast<size_t>(o.ValuesPerLine) == 0)
                text += eol;
        }
        int value = 0;
        if (i < data.size())
            value = isUnsigned ? static_cast<unsigned char>(data[i]) : static_cast<signed char>(data[i]);
        std::string spelled;
        if (o.HexOutput) {
            const char* digits = "0123456789ABCDEF";
            // A negative value wraps to 32 bits, so -1 comes out as 0xFFFFFFFF.
            uint32_t v = static_cast<uint32_t>(value);
            do {
                spelled.insert(spelled.begin(), digits[v % 16]);
                v /= 16;
            } while (v != 0);
            // One digit gets a leading zero: 5 becomes 0x05.
            if (spelled.size() < 2)
                spelled.insert(spelled.begin(), '0');
            spelled = "0x" + spelled;
        } else {
            spelled = std::to_string(value);
            if (o.PadNumbers) {
                // A NUL pad character means a space; longer numbers are never cut.
                const char fill = o.PadChar == '\0' ? ' ' : o.PadChar;
                while (spelled.size() < static_cast<size_t>(o.PadLength))
                    spelled = fill + spelled;
            }
        }
        text += spelled;
    }
    return text + "};" + eol;
}

std::string WrittenDeclaration(const std::string& data, const SaveOptions& o)
{
    TStringSink out;
    WriteDeclaration({reinterpret_cast<const uint8_t*>(data.data()), data.size()}, out, o);
    return out.Text();
}
