#include "bundle/MakeBundle.h"

#include <memory>
#include <optional>

#include "bundle/BundleHeader.h"
#include "bundle/BundleInputs.h"
#include "bundle/BundleWriter.h"
#include "bundle/ContentCodings.h"
#include "bundle/FilePreparation.h"
#include "bundle/MediaTypes.h"
#include "convert/OutputNames.h"
#include "format/Text.h"

namespace {

// The name the functions are named after.
std::string BundleName(const TBundleRequest& request)
{
    const std::string name = Trim(request.Name);
    return name.empty() ? std::string(DefaultArrayName) : name;
}

bool IsIdentifier(const std::string& name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

} // namespace

void CheckBundleRequest(const TBundleRequest& request)
{
    try {
        BundlePrefix(request.Prefix);
    } catch (const EBundleRefusal& e) {
        throw EUsageError(std::string("option '--prefix': ") + e.what());
    }
    if (request.Header.empty())
        throw EUsageError("option '--bundle' needs --header FILE, whose functions find the files");
    if (const std::string name = BundleName(request); !IsIdentifier(name))
        throw EUsageError("option '--bundle' needs a --name that is a C identifier, not '" + name + "'");
    for (const std::string& input : request.Inputs)
        if (input == "-")
            throw EUsageError("option '--bundle' reads files and folders, not standard input");
    if (!request.Depfile.empty() &&
        (NamesOutput(request.Depfile, request.Header) || NamesOutput(request.Depfile, request.Output)))
        throw EUsageError("option '--depfile' names another output file '" + request.Depfile + "'");
    CheckHeaderIsNotOutput(request.Header, request.Output);
    for (const TCoding coding : Codings)
        if ((request.Encodings & BitOf(coding)) != 0 && !CanEncode(coding))
            throw ERefusal("option '--encodings': this build of tessaloom-cli cannot encode '" +
                           std::string(CodingName(coding)) + "' (it was built without the library)");
}

void MakeBundle(const TBundleRequest& request, const TSaveSettings& settings)
{
    CheckBundleRequest(request);
    const std::optional<TObjectTarget> target = ObjectTargetOf(request.Object);
    const std::string name = BundleName(request);
    TMediaTypes mediaTypes;
    if (!request.MimeTypes.empty())
        mediaTypes.AddFile(request.MimeTypes);
    TBundleInputs inputs = GatherBundleInputs(request.Inputs, BundlePrefix(request.Prefix));
    if (!request.MimeTypes.empty())
        inputs.Watched.push_back(request.MimeTypes);
    std::vector<std::string_view> types;
    for (const TBundleFile& file : inputs.Files)
        types.push_back(mediaTypes.TypeOf(file.Path));

    const TPreparation preparation{request.Compression, request.Encodings};
    std::unique_ptr<TSpillFile> spill;
    if (NeedsSpill(preparation))
        spill = std::make_unique<TSpillFile>(request.Output == "-" ? request.Header : request.Output);
    const std::vector<TStoredFile> stored = PrepareFiles(inputs, preparation, spill.get());
    const TBundleLayout layout = LayOutBundle(inputs, stored, types, request.WithTimes);
    const TBundlePlan plan{inputs, stored, layout, spill.get()};
    const std::string_view eol = LineBreakText(request.LineBreak);

    std::vector<TOutputJob> jobs;
    jobs.push_back({request.Header,
                    [&](TkelFileStream& out) {
                        WriteBundleHeader(out, name, request.Compression, request.Header, eol);
                    },
                    /*KeepIfUnchanged=*/true});
    if (!request.Depfile.empty())
        jobs.push_back({request.Depfile,
                        [&](TkelFileStream& out) { WriteDepfile(out, request.Output, inputs.Watched); },
                        /*KeepIfUnchanged=*/true});
    jobs.push_back({request.Output, [&](TkelFileStream& out) {
                        if (target)
                            WriteBundleObject(plan, name, *target, out);
                        else
                            WriteBundleText(plan, name, eol, out);
                    }});
    SaveOutputs(jobs, settings);
}
