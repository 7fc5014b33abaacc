/*
 * Turns a checked request into one of three results: a header and C text that find the files on
 * the disk at run time, a stamp that lists the inputs, or a full bundle with its header and
 * perhaps a depfile. For a full bundle the inputs are gathered, compared with the outputs, packed
 * in one pass and laid out, and only then does a single SaveOutputs call write everything. The
 * writers are lambdas that capture locals by reference, so the plan and all it refers to must live
 * until that call returns.
 */
#include "bundle/MakeBundle.h"

#include <memory>
#include <optional>

#include "bundle/BundleDepfile.h"
#include "bundle/BundleHeader.h"
#include "bundle/BundleInputs.h"
#include "bundle/BundleStamp.h"
#include "bundle/BundleWriter.h"
#include "bundle/DiskBlock.h"
#include "bundle/ContentCodings.h"
#include "bundle/FilePreparation.h"
#include "bundle/MediaTypes.h"
#include "bundle/OwnOutputs.h"
#include "bundle/SourceRead.h"
#include "convert/OutputNames.h"
#include "format/Text.h"

namespace {

// The name the functions are named after.
std::string BundleName(const TBundleRequest& request)
{
    // A name of blanks counts as none and gives the default, while " icons " gives "icons".
    const std::string name = Trim(request.Name);
    return name.empty() ? std::string(DefaultArrayName) : name;
}

// The level the files are compressed at.
int LevelOf(const TBundleRequest& request)
{
    // Without compression a given level is ignored, and LevelsOf is not asked about None.
    if (request.Compression == TBundleCompression::None)
        return 0;
    return request.CompressionLevel == 0 ? LevelsOf(request.Compression).Default : request.CompressionLevel;
}

} // namespace

void CheckBundleRequest(const TBundleRequest& request)
{
    // Called for its check alone: the result is dropped here, and MakeBundle makes the prefix
    // again. The refusal becomes a usage error so that the message names the option.
    try {
        BundlePrefix(request.Prefix);
    } catch (const EBundleRefusal& e) {
        throw EUsageError(std::string("option '--prefix': ") + e.what());
    }
    if (request.Header.empty())
        throw EUsageError("option '--bundle' needs --header FILE, whose functions find the files");
    CheckOutputIsNamed(request.Output);
    // Tests the name as it will be used, trimmed and with the default filled in, not the raw
    // option.
    if (const std::string name = BundleName(request); !IsCIdentifier(name))
        throw EUsageError("option '--bundle' needs a --name that is a C identifier, not '" + name + "'");
    for (const std::string& input : request.Inputs)
        if (input == "-")
            throw EUsageError("option '--bundle' reads files and folders, not standard input");
    CheckOneOutputOnStandardOutput({{"--output", request.Output},
                                    {"--header", request.Header},
                                    {"--depfile", request.Depfile},
                                    {"--stamp", request.Stamp}});
    // The depfile and the stamp are outputs of their own.
    const struct {
        // The outputs whose path this one must not share. Each pair is listed once: the stamp's
        // row has the depfile, so the depfile's row need not have the stamp. Empty paths are
        // options not given and are skipped.
        const char* Option;
        const std::string& Path;
        std::vector<const std::string*> Others;
    } extras[] = {{"--depfile", request.Depfile, {&request.Header, &request.Output}},
                  {"--stamp", request.Stamp, {&request.Header, &request.Output, &request.Depfile}}};
    for (const auto& extra : extras)
        for (const std::string* other : extra.Others)
            if (!extra.Path.empty() && !other->empty() && NamesOutput(extra.Path, *other))
                throw EUsageError("option '" + std::string(extra.Option) + "' names another output file '" +
                                  extra.Path + "'");
    const std::pair<const char*, const std::vector<std::string>&> patterns[] = {{"--include", request.Include},
                                                                                {"--exclude", request.Exclude}};
    for (const auto& [option, list] : patterns)
        for (const std::string& pattern : list)
            if (const std::string problem = GlobProblem(pattern); !problem.empty())
                throw EUsageError("option '" + std::string(option) + "' cannot take the pattern '" + pattern +
                                  "': " + problem);
    // The files are read on the disk as they are, when the program lists
    // them: there are no bytes to shape, and nothing to list now.
    if (request.FromDisk) {
        // The first option given, in this order, is the one named: with both --compress and
        // --stamp, the message speaks of --compress.
        const std::pair<const char*, bool> shaping[] = {{"--compress", request.Compression != TBundleCompression::None},
                                                        {"--encodings", request.Encodings != 0},
                                                        {"--depfile", !request.Depfile.empty()},
                                                        {"--stamp", !request.Stamp.empty()}};
        for (const auto& [option, given] : shaping)
            if (given)
                throw EUsageError("option '--from-disk' cannot be used with '" + std::string(option) +
                                  "': the files are read from the disk as they are, when the program runs");
    }
    CheckHeaderIsNotOutput(request.Header, request.Output);
    for (const TCoding coding : Codings)
        if ((request.Encodings & BitOf(coding)) != 0 && !CanEncode(coding))
            throw ERefusal("option '--encodings': this build of tessaloom-cli cannot encode '" +
                           std::string(CodingName(coding)) + "' (it was built without the library)");
}

void MakeBundle(const TBundleRequest& request, const TSaveSettings& settings)
{
    // Comes before the object's target and the type table, both of which may open files, so a
    // usage error is told before anything is read.
    CheckBundleRequest(request);
    const std::optional<TObjectTarget> target = ObjectTargetOf(request.Object);
    const std::string name = BundleName(request);
    TMediaTypes mediaTypes;
    // Added after the built-in entries, so the user's type wins for an extension that both name.
    // It is loaded ahead of the branch below because both kinds of bundle need it.
    if (!request.MimeTypes.empty())
        mediaTypes.AddFile(request.MimeTypes);
    // Shared by the disk block, the walk that leaves outputs out and the check of outputs against
    // inputs, so a new output option must be added here for all three to know it. The array behind
    // the list lives as long as this variable.
    const std::initializer_list<TNamedOutput> outputs{{"--output", request.Output},
                                                      {"--header", request.Header},
                                                      {"--depfile", request.Depfile},
                                                      {"--stamp", request.Stamp}};
    if (request.FromDisk) {
        const TBundleInputs none;
        const std::vector<TStoredFile> nothing;
        TBundleLayout layout;
        // The block is the whole bundle here: there are no files and no spill, so the layout's
        // size is that of its head.
        layout.Head = LayOutDiskBlock(DescribeDiskBlock(request, mediaTypes, outputs));
        layout.Size = layout.Head.size();
        const TBundlePlan plan{none, nothing, layout, nullptr, /*FromDisk=*/true};
        const std::string_view eol = LineBreakText(request.LineBreak);
        SaveOutputs({{request.Header,
                      [&](TkelFileStream& out) { WriteBundleHeader(out, name, TBundleCompression::None, eol, true); },
                      /*KeepIfUnchanged=*/true},
                     {request.Output,
                      [&](TkelFileStream& out) {
                          out.WriteString("/* Written by tessaloom-cli --bundle --from-disk: the code of " +
                                          ExtractFileName(request.Header) +
                                          " that reads the files from the disk, and where they are. */" +
                                          std::string(eol));
                          // The reading code goes before the block's data in the same C text,
                          // after the comment that says where both come from.
                          WriteDiskCode(out, name, ExtractFileName(request.Header), eol);
                          WriteBundleText(plan, name, eol, out);
                      }}},
                    settings);
        return;
    }
    // An old bundle lying in an input folder must not be packed into the new one, so the walk is
    // told the outputs.
    const TOwnOutputs own(outputs);
    TBundleInputs inputs = GatherBundleInputs(request.Inputs, BundlePrefix(request.Prefix),
                                              MakePathFilter(request.Include, request.Exclude), &own);
    // The table shapes the bundle as the files do, so the depfile has to name it. It is added
    // before CheckDepfileNames, which then covers its name too.
    if (!request.MimeTypes.empty())
        inputs.Watched.push_back(request.MimeTypes);
    // Nothing is written yet: an output that is an input is refused before
    // it can be lost.
    RefuseOutputsAmongInputs(outputs, inputs.Files);
    if (!request.Depfile.empty())
        CheckDepfileNames(request.Output, inputs.Watched);
    // Placed after the refusals above, so inputs that they turn down get no stamp either, and
    // before any file is hashed or packed.
    if (!request.Stamp.empty()) {
        SaveOutputs({{request.Stamp, [&](TkelFileStream& out) { WriteBundleStamp(out, inputs); },
                      /*KeepIfUnchanged=*/true}},
                    settings);
        return;
    }
    // Has to run before PrepareFiles, which sorts the files, reserves memory and picks those that
    // take the dictionary by their Size.
    HoldUnsizedFiles(inputs.Files);
    // One type for each file, in the order of inputs.Files. The views point into mediaTypes or at
    // a constant, so mediaTypes must not change while they are in use.
    std::vector<std::string_view> types;
    for (const TBundleFile& file : inputs.Files)
        types.push_back(mediaTypes.TypeOf(file.Path));

    const TPreparation preparation{request.Compression, LevelOf(request), request.Encodings};
    // Stays null when neither compression nor encodings are asked. The plan gets a bare pointer to
    // it, so it is held here until the outputs are saved.
    std::unique_ptr<TSpillFile> spill;
    if (NeedsSpill(preparation))
        spill = std::make_unique<TSpillFile>(request.Output);
    const TPreparedFiles prepared = PrepareFiles(inputs, preparation, spill.get());
    // Needs the finished pass, because the sizes of the stored forms and of the dictionary are
    // known only then.
    const TBundleLayout layout = LayOutBundle(inputs, prepared.Files, types, request.WithTimes, prepared.Dictionary);
    const TBundlePlan plan{inputs, prepared.Files, layout, spill.get()};
    const std::string_view eol = LineBreakText(request.LineBreak);

    // The header and the depfile ask to be left alone when their content is the same, so a build
    // that goes by file times does not redo what depends on them. The bundle itself does not ask
    // for this.
    std::vector<TOutputJob> jobs;
    jobs.push_back({request.Header,
                    [&](TkelFileStream& out) { WriteBundleHeader(out, name, request.Compression, eol); },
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
    // All the jobs go in one call, so that a failure in one leaves every old output in place;
    // separate calls could pair a new header with an old bundle.
    SaveOutputs(jobs, settings);
}
