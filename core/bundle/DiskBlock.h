// A bundle read from the disk while its program is developed
// (--from-disk): in place of the files' bytes, a block that says where the
// files are and how they are chosen, which the run-time reader of
// bundle/runtime/BundleDisk.h walks, whenever the program lists the files,
// as the walk of bundle/BundleInputs.h would. It is laid out by the names
// of bundle/runtime/BundleDiskFormat.h.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "bundle/MakeBundle.h"
#include "bundle/MediaTypes.h"
#include "convert/OutputNames.h"

struct TDiskInput {
    std::string Source; // absolute, so that the program finds it from any folder
    std::string Name;   // what it is stored under when it is a file (before the prefix)
};

// An output the walk leaves out, as bundle/OwnOutputs.h does: by its
// folder, its name there, and its temporary files' stem.
struct TDiskOwnOutput {
    std::string Folder; // absolute
    std::string Name;
    std::string Stem; // ".NAME.tessaloom-"
};

struct TDiskBlock {
    std::string Prefix; // as BundlePrefix gives it
    std::vector<TDiskInput> Inputs;
    std::vector<std::string> Include;
    std::vector<std::string> Exclude;
    std::vector<TDiskOwnOutput> Own;
    // Each extension (in lower case) with its media type, in the extensions'
    // byte order.
    std::vector<std::pair<std::string, std::string>> Types;
    bool WithTimes = false;
};

// What `request` asks the reader to walk: its inputs, made absolute, each
// looked at once now (LookAtInput), so that a name mistyped is told when
// the program is built; its outputs `outputs`; and the media types of
// `types`. Reads no file. Throws EFOpenError for an input that is not a
// folder or a file, or that cannot be made absolute.
TDiskBlock DescribeDiskBlock(const TBundleRequest& request, const TMediaTypes& types,
                             std::initializer_list<TNamedOutput> outputs);

// The block's bytes.
std::string LayOutDiskBlock(const TDiskBlock& block);
