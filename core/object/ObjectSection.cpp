/*
 * Validates a section's alignment and symbols, and streams its bytes to the output through a
 * wrapper that counts them. The wrapper keeps only a reference and a running total, so a wrong
 * length shows once the producer has returned, with its bytes already passed on. The file size
 * limit is a separate check, made on a size the caller works out.
 */
#include "object/ObjectSection.h"

#include <stdexcept>


namespace {

// Passes everything on to the object's output, counting the bytes.
class TCountingSink : public TOutputSink {
public:
    explicit TCountingSink(TOutputSink& out) : out_(out) {}
    // Reserving adds nothing to Count; these bytes are counted when committed.
    char* Reserve(size_t count) override { return out_.Reserve(count); }
    void Commit(size_t count) override
    {
        out_.Commit(count);
        Count += count;
    }
    void WriteBuffer(const void* data, size_t count) override
    {
        out_.WriteBuffer(data, count);
        Count += count;
    }
    uint64_t Count = 0;

private:
    TOutputSink& out_;
};

} // namespace

void CheckObjectSection(const TObjectSection& section)
{
    // A power of two shares no bit with the number below it: 8 & 7 is 0, but 12 & 11 is 8. Zero
    // would pass that test, so it is refused first.
    if (section.Alignment == 0 || (section.Alignment & (section.Alignment - 1)) != 0)
        throw std::invalid_argument("an object section's alignment must be a power of two");
    if (section.Symbols.empty())
        throw std::invalid_argument("an object section needs a symbol");
    for (const TObjectSymbol& symbol : section.Symbols) {
        if (symbol.Name.empty() || symbol.Name.find('\0') != std::string::npos)
            throw std::invalid_argument("an object symbol needs a name without NUL");
        // The offset is tested first so that the subtraction cannot wrap, and no sum is formed
        // that could overflow. In a section of 16 bytes, offset 12 leaves room for 4, and offset
        // 16 only for an empty symbol.
        if (symbol.Offset > section.Size || symbol.Size > section.Size - symbol.Offset)
            throw std::invalid_argument("the object symbol " + symbol.Name + " reaches past its section");
    }
}

void WriteSectionBytes(const TObjectSection& section, TOutputSink& out)
{
    TCountingSink counted(out);
    section.WriteBytes(counted);
    if (counted.Count != section.Size)
        throw std::logic_error("an object section's producer wrote " + std::to_string(counted.Count) +
                               " bytes, not its size of " + std::to_string(section.Size));
}

std::string SymbolSpelling(const TObjectTarget& target, const std::string& name)
{
    return std::string(target.SymbolPrefix) + name;
}

EObjectTooLarge::EObjectTooLarge(const TObjectTarget& target, uint64_t dataSize, uint64_t fileLimit)
    : ETooLarge("Too large for an object file",
                   std::to_string(dataSize) + " bytes; an object file of " + std::string(target.Name) +
                       " holds at most " + std::to_string(fileLimit) + " bytes in all")
{
}

void CheckObjectSize(const TObjectSection& section, const TObjectTarget& target, uint64_t fileSize,
                     uint64_t fileLimit)
{
    if (fileSize > fileLimit)
        throw EObjectTooLarge(target, section.Size, fileLimit);
}
