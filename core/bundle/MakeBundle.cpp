#include "bundle/MakeBundle.h"

#include <memory>

#include "bundle/BundleHeader.h"
#include "bundle/BundleWriter.h"

void MakeBundle(const TBundleRequest& request, const TSaveSettings& settings)
{
    const TBundleInputs inputs = GatherBundleInputs(request.Inputs, BundlePrefix(request.Prefix));

    std::unique_ptr<TSpillFile> spill;
    std::vector<TStoredFile> stored(inputs.Files.size());
    if (request.Compression != TBundleCompression::None) {
        spill = std::make_unique<TSpillFile>(request.Output == "-" ? request.Header : request.Output);
        stored = CompressFiles(inputs, request.Compression, *spill);
    } else {
        for (size_t i = 0; i < inputs.Files.size(); ++i)
            stored[i].StoredSize = static_cast<uint64_t>(inputs.Files[i].Size);
    }
    const TBundleLayout layout = LayOutBundle(inputs, stored, request.WithTimes);
    const TBundlePlan plan{inputs, stored, layout, spill.get()};
    const std::string_view eol = LineBreakText(request.LineBreak);

    std::vector<TOutputJob> jobs;
    jobs.push_back({request.Header,
                    [&](TkelFileStream& out) {
                        WriteBundleHeader(out, request.Name, request.Compression, request.Header, eol);
                    },
                    /*KeepIfUnchanged=*/true});
    if (!request.Depfile.empty())
        jobs.push_back({request.Depfile,
                        [&](TkelFileStream& out) { WriteDepfile(out, request.Output, inputs.Watched); },
                        /*KeepIfUnchanged=*/true});
    jobs.push_back({request.Output, [&](TkelFileStream& out) {
                        if (request.Object)
                            WriteBundleObject(plan, request.Name, *request.Object, out);
                        else
                            WriteBundleText(plan, request.Name, eol, out);
                    }});
    SaveOutputs(jobs, settings);
}
