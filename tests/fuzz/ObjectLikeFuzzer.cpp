// Feeds random files to the reader of compilers' objects (--object-like):
// every file is either refused with its message or gives a target, and an
// object written for that target gives the same target back. Any read past
// the file's end is the sanitizers' to report.
#include <cstdint>
#include <cstdlib>

#include "object/ObjectLike.h"
#include "object/ObjectWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TObjectTarget target;
    try {
        target = ObjectTargetLike({data, size});
    } catch (const EObjectLikeRefused&) {
        return 0;
    }
    TObjectSection section;
    section.Name = "blob";
    section.Size = 4;
    section.ReadOnly = true;
    section.Symbols = {{.Name = "blob", .Offset = 0, .Size = 4}};
    section.WriteBytes = [](TOutputSink& out) { out.WriteBuffer("data", 4); };
    TStringSink object;
    WriteObjectSection(section, target, object);
    const std::string written = object.Text();
    if (!(ObjectTargetLike({reinterpret_cast<const uint8_t*>(written.data()), written.size()}) == target))
        std::abort(); // the object does not state the target it was written for
    return 0;
}
