/*
 * Guards the outputs of one run against landing in the same place. Paths are compared by the file
 * they reach as well as by their text, and the null device is exempt throughout, since nothing
 * written there can collide.
 */
#include "convert/OutputNames.h"

#include "error/Errors.h"
#include "platform/Platform.h"
#include "save/OutputFile.h"

namespace {

// Whether the output `path` is written to standard output, which is not
// the null device.
bool ReachesStandardOutput(const std::string& path)
{
    // Comes before the "-" test, so with standard output on the null device even two "-" outputs
    // pass.
    if (Platform::IsNullDevice(Platform::StdOutput))
        return false;
    if (path == "-")
        return true;
    Platform::TFileInfo out, named;
    // A path whose information cannot be had, such as a file not yet created, counts as not
    // reaching standard output.
    return Platform::InfoOfHandle(Platform::StdOutput, out) && Platform::InfoOfPath(path, named) &&
           Platform::SameFile(out, named) && !Platform::IsNullDevice(path);
}

} // namespace

bool NamesOutput(const std::string& path, const std::string& output)
{
    if (output == "-")
        return ReachesStandardOutput(path);
    return (path == output || NameSameFile(path, output)) && !Platform::IsNullDevice(path);
}

void CheckHeaderIsNotOutput(const std::string& header, const std::string& output)
{
    if (!header.empty() && NamesOutput(header, output))
        throw EUsageError("option '--header' names the output file '" + header + "'");
}

void CheckOutputIsNamed(const std::string& output)
{
    if (output.empty())
        throw EUsageError("option '--output' needs a file name or '-', not ''");
}

void CheckOneOutputOnStandardOutput(std::initializer_list<TNamedOutput> outputs)
{
    const TNamedOutput* first = nullptr;
    for (const TNamedOutput& output : outputs) {
        if (output.Path.empty() || !ReachesStandardOutput(output.Path))
            continue;
        if (first)
            throw EUsageError("options '" + std::string(first->Option) + "' and '" + std::string(output.Option) +
                              "' both write to standard output ('" + first->Path + "' and '" + output.Path + "')");
        // Kept so that the message can name both options; a second match throws.
        first = &output;
    }
}
