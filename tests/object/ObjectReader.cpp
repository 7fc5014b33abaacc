/*
 * Parses ELF, 64-bit Mach-O and COFF object files held in memory into one common TReadObject. The
 * entry point at the end picks a parser by the file's first bytes; the parser walks the header,
 * then the sections, then the symbols. Fields are fetched through a view of the bytes that throws
 * on a read outside the file. Section numbers, which the formats count differently, come out as
 * indexes into the result's section list, with -1 for none.
 */
#include "ObjectReader.h"

#include <cstring>
#include <stdexcept>

namespace {

// The file's fields, little-endian unless `big`, each checked to lie
// inside it.
class TFile {
public:
    // Keeps a reference, so the string must outlive the view; a temporary must not be passed.
    explicit TFile(const std::string& bytes, bool big = false) : bytes_(bytes), big_(big) {}

    // Builds the number from its most significant byte down, up to 8 bytes wide. Bytes 34 12 give
    // 0x1234 little-endian, taken from index 1 to 0, and 0x3412 when big.
    uint64_t U(uint64_t at, int width) const
    {
        Need(at, static_cast<uint64_t>(width));
        uint64_t value = 0;
        for (int i = 0; i < width; ++i) {
            const int index = big_ ? i : width - 1 - i;
            value = value << 8 | static_cast<uint8_t>(bytes_[at + static_cast<uint64_t>(index)]);
        }
        return value;
    }
    std::string Slice(uint64_t at, uint64_t size) const
    {
        Need(at, size);
        return bytes_.substr(at, size);
    }
    // The NUL-terminated text at `at`.
    std::string Text(uint64_t at) const
    {
        Need(at, 1);
        const size_t end = bytes_.find('\0', at);
        if (end == std::string::npos)
            throw std::runtime_error("a name runs past the end of the file");
        return bytes_.substr(at, end - at);
    }
    // A fixed field of `width` bytes, up to its first NUL.
    std::string Field(uint64_t at, uint64_t width) const
    {
        const std::string field = Slice(at, width);
        return field.substr(0, field.find('\0'));
    }
    uint64_t Size() const { return bytes_.size(); }

private:
    void Need(uint64_t at, uint64_t size) const
    {
        // Compares by subtraction because at + size could wrap: 4 plus 2^64 - 1 comes to 3 and
        // would pass.
        if (at > bytes_.size() || size > bytes_.size() - at)
            throw std::runtime_error("a table reaches past the end of the file (offset " + std::to_string(at) +
                                     ", " + std::to_string(size) + " bytes, file " +
                                     std::to_string(bytes_.size()) + ")");
    }

    const std::string& bytes_;
    bool big_;
};

TReadObject ReadElf(const std::string& file)
{
    TReadObject o;
    const TFile ident(file);
    const bool wide = ident.U(4, 1) == 2;
    if (ident.U(5, 1) != 1 && ident.U(5, 1) != 2)
        throw std::runtime_error("an ELF file of neither byte order");
    o.BigEndian = ident.U(5, 1) == 2; // EI_DATA: ELFDATA2MSB
    const TFile f(file, o.BigEndian);
    o.Format = wide ? "ELF64" : "ELF32";
    o.OsAbi = static_cast<uint32_t>(f.U(7, 1));
    o.AbiVersion = static_cast<uint32_t>(f.U(8, 1));
    const int word = wide ? 8 : 4;
    o.FileType = static_cast<uint32_t>(f.U(16, 2));
    o.Machine = static_cast<uint32_t>(f.U(18, 2));
    // The entry point and program header offset before this field are a word each, which moves it
    // from 32 to 40 in the 64-bit class and shifts the fields after it.
    const uint64_t shoff = f.U(wide ? 40 : 32, word);
    o.Flags = static_cast<uint32_t>(f.U(wide ? 48 : 36, 4));
    const uint64_t shentsize = f.U(wide ? 58 : 46, 2);
    const uint64_t shnum = f.U(wide ? 60 : 48, 2);
    const uint64_t shstrndx = f.U(wide ? 62 : 50, 2);

    struct THeader {
        uint64_t Name, Type, Flags, Offset, Size, Link, Alignment, EntrySize;
    };
    std::vector<THeader> headers;
    for (uint64_t i = 0; i < shnum; ++i) {
        const uint64_t at = shoff + i * shentsize;
        THeader h{};
        h.Name = f.U(at, 4);
        h.Type = f.U(at + 4, 4);
        h.Flags = f.U(at + 8, word);
        // Flags and address, a word each, come before this: 8 + 2 * 8 = 24 in ELF64, 8 + 2 * 4 =
        // 16 in ELF32.
        h.Offset = f.U(at + 8 + 2 * word, word);
        h.Size = f.U(at + 8 + 3 * word, word);
        h.Link = f.U(at + 8 + 4 * word, 4);
        h.Alignment = f.U(at + 16 + 4 * word, word);
        h.EntrySize = f.U(at + 16 + 5 * word, word);
        headers.push_back(h);
    }
    if (shstrndx >= headers.size())
        throw std::runtime_error("no section name table");
    const uint64_t names = headers[shstrndx].Offset;
    for (const THeader& h : headers) {
        TReadSection s;
        s.Name = f.Text(names + h.Name);
        s.Type = h.Type;
        s.Flags = h.Flags;
        s.Alignment = h.Alignment;
        s.Bytes = f.Slice(h.Offset, h.Size);
        o.Sections.push_back(s);
    }
    for (const THeader& h : headers) {
        if (h.Type != 2) // SHT_SYMTAB
            continue;
        const uint64_t strings = headers.at(h.Link).Offset;
        for (uint64_t at = h.Offset; at < h.Offset + h.Size; at += h.EntrySize) {
            TReadSymbol s;
            s.Name = f.Text(strings + f.U(at, 4));
            // The two classes order a symbol's fields differently: ELF64 puts info, other and
            // section before value and size, ELF32 after them.
            const uint64_t info = f.U(at + (wide ? 4 : 12), 1);
            const uint64_t section = f.U(at + (wide ? 6 : 14), 2);
            s.Value = f.U(at + (wide ? 8 : 4), word);
            s.Size = f.U(at + (wide ? 16 : 8), word);
            // The upper four bits are the binding and 1 is STB_GLOBAL, so a weak symbol does not
            // count as global.
            s.Global = (info >> 4) == 1;
            // 0 is undefined and 0xFF00 up is reserved, 0xFFF1 for absolute. Other numbers need no
            // shift, as Sections keeps the null header at 0.
            s.Section = section == 0 || section >= 0xFF00 ? -1 : static_cast<int>(section);
            o.Symbols.push_back(s);
        }
    }
    return o;
}

TReadObject ReadCoff(const TFile& f)
{
    TReadObject o;
    o.Format = "COFF";
    o.Machine = static_cast<uint32_t>(f.U(0, 2));
    const uint64_t sections = f.U(2, 2);
    const uint64_t symbols = f.U(8, 4);
    const uint64_t symbolCount = f.U(12, 4);
    const uint64_t strings = symbols + 18 * symbolCount;
    const uint64_t headers = 20 + f.U(16, 2);
    for (uint64_t i = 0; i < sections; ++i) {
        const uint64_t at = headers + 40 * i;
        TReadSection s;
        s.Name = f.Field(at, 8);
        s.Flags = f.U(at + 36, 4);
        // Bits 20 to 23 hold the alignment's power of two plus one: flags with 0x00400000 give
        // code 4 and 1 << 3 = 8 bytes.
        const uint64_t alignCode = (s.Flags >> 20) & 0xF;
        s.Alignment = alignCode == 0 ? 16 : uint64_t{1} << (alignCode - 1); // 16: the linkers' default
        s.Bytes = f.Slice(f.U(at + 20, 4), f.U(at + 16, 4));
        o.Sections.push_back(s);
    }
    for (uint64_t i = 0; i < symbolCount; ++i) {
        const uint64_t at = symbols + 18 * i;
        TReadSymbol s;
        s.Name = f.U(at, 4) == 0 ? f.Text(strings + f.U(at + 4, 4)) : f.Field(at, 8);
        s.Value = f.U(at + 8, 4);
        // Signed, because absolute symbols carry -1, stored as 0xFFFF. Real sections count from 1.
        const auto section = static_cast<int16_t>(f.U(at + 12, 2));
        s.Section = section > 0 ? section - 1 : -1;
        s.StorageClass = static_cast<int>(f.U(at + 16, 1));
        s.Global = s.StorageClass == 2;
        o.Symbols.push_back(s);
        // symbolCount includes these records, so they are stepped over here: a symbol at 3 with
        // one of them is followed by index 5 after the loop's own ++i.
        i += f.U(at + 17, 1); // auxiliary records
    }
    return o;
}

TReadObject ReadMachO(const TFile& f)
{
    TReadObject o;
    o.Format = "Mach-O";
    o.Machine = static_cast<uint32_t>(f.U(4, 4));
    o.SubType = static_cast<uint32_t>(f.U(8, 4));
    o.FileType = static_cast<uint32_t>(f.U(12, 4));
    const uint64_t commands = f.U(16, 4);
    const uint64_t commandsSize = f.U(20, 4);
    o.Flags = static_cast<uint32_t>(f.U(24, 4));
    uint64_t at = 32;
    uint64_t symbols = 0, symbolCount = 0, strings = 0;
    for (uint64_t i = 0; i < commands; ++i) {
        const uint64_t command = f.U(at, 4);
        const uint64_t size = f.U(at + 4, 4);
        // A size below 8 cannot hold the command and size fields, and 0 would leave at standing on
        // the same command.
        if (size < 8 || at + size > 32 + commandsSize)
            throw std::runtime_error("a load command reaches past the commands");
        if (command == 0x19) { // LC_SEGMENT_64
            for (uint64_t k = 0; k < f.U(at + 64, 4); ++k) {
                const uint64_t s = at + 72 + 80 * k;
                TReadSection section;
                section.Name = f.Field(s, 16);
                section.Segment = f.Field(s + 16, 16);
                section.Bytes = f.Slice(f.U(s + 48, 4), f.U(s + 40, 8));
                section.Alignment = uint64_t{1} << f.U(s + 52, 4);
                section.Flags = f.U(s + 64, 4);
                o.Sections.push_back(section);
            }
        } else if (command == 0x32) { // LC_BUILD_VERSION
            o.VersionCommand = static_cast<uint32_t>(command);
            o.Platform = static_cast<uint32_t>(f.U(at + 8, 4));
            o.MinimumOs = static_cast<uint32_t>(f.U(at + 12, 4));
            o.Sdk = static_cast<uint32_t>(f.U(at + 16, 4));
        } else if (command == 0x24 || command == 0x25 || command == 0x2F || command == 0x30) {
            // LC_VERSION_MIN_MACOSX, _IPHONEOS, _TVOS, _WATCHOS: the
            // platform by the command (PLATFORM_MACOS 1, IOS 2, TVOS 3, WATCHOS 4)
            o.VersionCommand = static_cast<uint32_t>(command);
            o.Platform = command == 0x24 ? 1 : command == 0x25 ? 2 : command == 0x2F ? 3 : 4;
            o.MinimumOs = static_cast<uint32_t>(f.U(at + 8, 4));
            o.Sdk = static_cast<uint32_t>(f.U(at + 12, 4));
        } else if (command == 0x2) { // LC_SYMTAB
            symbols = f.U(at + 8, 4);
            symbolCount = f.U(at + 12, 4);
            strings = f.U(at + 16, 4);
            // Called just for its bounds check on the whole string table; the text is dropped.
            f.Slice(strings, f.U(at + 20, 4));
        }
        at += size;
    }
    for (uint64_t i = 0; i < symbolCount; ++i) {
        const uint64_t s = symbols + 16 * i;
        TReadSymbol symbol;
        symbol.Name = f.Text(strings + f.U(s, 4));
        const uint64_t type = f.U(s + 4, 1);
        symbol.Global = (type & 1) != 0;
        // Type 0xE under this mask means defined in a section, so 0x0F is an external symbol with
        // a section. Sections count from 1 through all segments in file order, as o.Sections does
        // from 0.
        symbol.Section = (type & 0xE) == 0xE ? static_cast<int>(f.U(s + 5, 1)) - 1 : -1;
        symbol.Value = f.U(s + 8, 8);
        o.Symbols.push_back(symbol);
    }
    return o;
}

} // namespace

TReadObject ReadObject(const std::string& file)
{
    // The literal is split because \x7FELF would take the E as another hex digit.
    if (file.compare(0, 4, "\x7F" "ELF") == 0)
        return ReadElf(file);
    const TFile f(file);
    if (f.U(0, 4) == 0xFEEDFACF)
        return ReadMachO(f);
    // COFF opens with the machine code and has no signature to test, so whatever is neither of the
    // others is read as COFF.
    return ReadCoff(f);
}
