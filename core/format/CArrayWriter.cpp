/*
 * Picks one of two writers for the array's text and hands it a declaration worked out beforehand.
 */
#include "format/CArrayWriter.h"

#include "format/StringWriter.h"
#include "format/ValueListWriter.h"

void WriteDeclaration(std::span<const uint8_t> bytes, TOutputSink& out, const SaveOptions& options,
                      TProgress* progress, const TPiecePlan& plan)
{
    // The constructor checks the options, so a bad one throws before either writer has put
    // anything into the output.
    const TDeclaration declaration(options, static_cast<int64_t>(bytes.size()));
    if (options.StringLiteral)
        WriteStringLiteral(bytes, out, declaration, progress, plan);
    else
        WriteValueList(bytes, out, declaration, progress, plan);
}

void WriteCArray(TkelMemoryStream& source, TkelFileStream& out, const SaveOptions& options,
                 TProgress* progress)
{
    WriteDeclaration({source.Memory(), static_cast<size_t>(source.Size())}, out, options, progress);
    source.SetPosition(source.Size());
}
