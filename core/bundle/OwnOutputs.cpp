/*
 * Splits a bundle's output paths into folder and name, and compares files by device and inode
 * instead of by spelling. TOwnOutputs looks up each output's folder once, when it is constructed,
 * and LeaveOut then drops the matching names from a folder's listing. RefuseOutputsAmongInputs
 * works apart from that, on the finished list of inputs.
 */
#include "bundle/OwnOutputs.h"

#include <algorithm>

#include "platform/Platform.h"
#include "save/OutputFile.h"
#include "save/TemporaryFile.h"

std::vector<TOwnOutputName> OwnOutputNames(std::initializer_list<TNamedOutput> outputs)
{
    std::vector<TOwnOutputName> names;
    for (const TNamedOutput& output : outputs) {
        if (output.Path.empty() || output.Path == "-")
            continue;
        // A path whose final target is itself gives the same entry twice, which is harmless:
        // LeaveOut's second pass finds nothing left to erase.
        for (const std::string& path : {output.Path, FinalTarget(output.Path)}) {
            const std::string folder = FolderOf(path);
            // The folder is a leading part of the path, so "out/data.bin" with the folder "out/"
            // leaves "data.bin". A path that ends with its folder leaves no name and is skipped.
            const std::string name = path.substr(folder.size());
            if (!name.empty())
                names.push_back({folder.empty() ? "." : folder, name, StemBeside(name, ".tessaloom-")});
        }
    }
    return names;
}

TOwnOutputs::TOwnOutputs(std::initializer_list<TNamedOutput> outputs)
{
    for (TOwnOutputName& own : OwnOutputNames(outputs)) {
        Platform::TFileInfo info;
        // An output whose folder cannot be looked up is dropped, as there is no identity to
        // compare it by.
        if (Platform::InfoOfPath(own.Folder, info))
            entries_.push_back({info.Device, info.Inode, std::move(own.Name), std::move(own.TemporaryStem)});
    }
}

void TOwnOutputs::LeaveOut(const std::string& folder, std::vector<std::string>& names) const
{
    Platform::TFileInfo here;
    if (entries_.empty() || !Platform::InfoOfPath(folder, here))
        return;
    for (const TEntry& entry : entries_) {
        Platform::TFileInfo there;
        there.Device = entry.FolderDevice;
        there.Inode = entry.FolderInode;
        if (!Platform::SameFile(here, there))
            continue;
        std::erase_if(names, [&](const std::string& name) {
            return name == entry.Name || name.starts_with(entry.TemporaryStem);
        });
    }
}

void RefuseOutputsAmongInputs(std::initializer_list<TNamedOutput> outputs, const std::vector<TBundleFile>& files)
{
    for (const TNamedOutput& output : outputs) {
        Platform::TFileInfo info;
        // Standard output is looked up by its handle, so a shell's redirection into an input file
        // is found too.
        if (output.Path.empty() ||
            !(output.Path == "-" ? Platform::InfoOfHandle(Platform::StdOutput, info)
                                 : Platform::InfoOfPath(output.Path, info)))
            continue; // not there yet: no input can be it
        for (const TBundleFile& file : files) {
            Platform::TFileInfo input;
            input.Device = file.Device;
            input.Inode = file.Inode;
            if (Platform::SameFile(info, input))
                throw ERefusal("option '" + std::string(output.Option) + "' " +
                               (output.Path == "-" ? std::string("writes to standard output")
                                                   : "names '" + output.Path + "'") +
                               ", the same file as the input '" + file.Source +
                               "', which a bundle reads while it writes");
        }
    }
}
