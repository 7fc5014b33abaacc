#include "object/ObjectWriter.h"

#include <limits>

#include "object/CoffWriter.h"
#include "object/ElfWriter.h"
#include "object/MachOWriter.h"
#include "object/ObjectTables.h"

namespace {

// The largest file a system can hold (a signed 64-bit offset): the limit
// of the 64-bit formats, and a bound on the input before any size is added.
constexpr uint64_t MaxFileSize = std::numeric_limits<int64_t>::max();

} // namespace

void WriteObject(std::span<const uint8_t> bytes, TOutputSink& out, const SaveOptions& options,
                 const TObjectTarget& target)
{
    if (bytes.size() > MaxFileSize - MaxPadFileBoundary)
        throw EObjectTooLarge(target, bytes.size(), MaxFileSize);
    const TDeclaration declaration(options, static_cast<int64_t>(bytes.size()), TDeclarationUse::Object);
    const auto size = static_cast<uint64_t>(declaration.Count); // the bytes and PadFile's zeros

    TObjectSection section;
    section.Name = declaration.Name;
    section.Size = size;
    section.ReadOnly = options.ConstQualifier;
    section.Alignment = options.Align ? 8 : 1;
    section.Symbols = {{.Name = declaration.Name, .Offset = 0, .Size = size}};
    section.WriteBytes = [bytes, size](TOutputSink& sink) {
        if (!bytes.empty())
            sink.WriteBuffer(bytes.data(), bytes.size()); // in one piece, straight from the input
        WriteZeros(sink, size - bytes.size());
    };
    WriteObjectSection(section, target, out);
}

void WriteObjectSection(const TObjectSection& section, const TObjectTarget& target, TOutputSink& out)
{
    CheckObjectSection(section);
    if (section.Size > MaxFileSize)
        throw EObjectTooLarge(target, section.Size, MaxFileSize);
    switch (target.Format) {
    case TObjectFormat::Elf:
        WriteElfObject(section, target, out);
        break;
    case TObjectFormat::Coff:
        WriteCoffObject(section, target, out);
        break;
    case TObjectFormat::MachO:
        WriteMachOObject(section, target, out);
        break;
    }
}
