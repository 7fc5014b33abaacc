#include "convert/Convert.h"

#include <optional>
#include <vector>

#include "convert/OutputNames.h"
#include "format/CArrayWriter.h"
#include "format/HeaderWriter.h"
#include "format/Text.h"
#include "io/kelStreams.h"
#include "object/ObjectWriter.h"
#include "platform/Platform.h"

void CheckConvertRequest(const TConvertRequest& request)
{
    CheckOutputIsNamed(request.Output);
    CheckOneOutputOnStandardOutput({{"--output", request.Output}, {"--header", request.Header}});
    // Also through another spelling, a symlink or a hard link.
    CheckHeaderIsNotOutput(request.Header, request.Output);
    // The text takes any name, as the window always has; an object's symbol
    // is read by a linker, which takes only an identifier.
    if (request.Object.Asked()) {
        const std::string name = Trim(request.Options.ArrayName);
        const std::string symbol = name.empty() ? std::string(DefaultArrayName) : name;
        const std::string option = request.Object.Like.empty() ? "--object" : "--object-like";
        if (!IsCIdentifier(symbol))
            throw EUsageError("option '" + option + "' needs a --name that is a C identifier, not '" + symbol + "'");
    }
}

void Convert(const TConvertRequest& request, const TSaveSettings& settings)
{
    CheckConvertRequest(request);
    const std::optional<TObjectTarget> target = ObjectTargetOf(request.Object);

    // The input is read whole before any output is created, so a missing
    // input leaves no file behind, and the input may be either output.
    TkelMemoryStream source;
    if (request.Input == "-")
        source.LoadFromHandle(Platform::StdInput, request.Input);
    else
        source.LoadFromFile(request.Input);

    std::vector<TOutputJob> jobs;
    if (!request.Header.empty()) {
        jobs.push_back({request.Header,
                        [&](TkelFileStream& out) {
                            WriteCHeader(out, request.Options, source.Size(), request.Header);
                        },
                        /*KeepIfUnchanged=*/true});
    }
    jobs.push_back({request.Output, [&](TkelFileStream& out) {
                        if (target)
                            WriteObject({source.Memory(), static_cast<size_t>(source.Size())}, out,
                                        request.Options, *target);
                        else
                            WriteCArray(source, out, request.Options);
                    }});
    SaveOutputs(jobs, settings);
}
