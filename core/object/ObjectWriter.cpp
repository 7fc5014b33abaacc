#include "object/ObjectWriter.h"

#include <limits>

#include "object/CoffWriter.h"
#include "object/ElfWriter.h"
#include "object/MachOWriter.h"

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

    TObjectData data;
    data.Bytes = bytes;
    data.Size = static_cast<uint64_t>(declaration.Count);
    data.Name = declaration.Name;
    data.Symbol = std::string(target.SymbolPrefix) + data.Name;
    data.ReadOnly = options.ConstQualifier;
    data.Alignment = options.Align ? 8 : 1;

    switch (target.Format) {
    case TObjectFormat::Elf:
        WriteElfObject(data, target, out);
        break;
    case TObjectFormat::Coff:
        WriteCoffObject(data, target, out);
        break;
    case TObjectFormat::MachO:
        WriteMachOObject(data, target, out);
        break;
    }
}
