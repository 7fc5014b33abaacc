// A bundle's outputs among its inputs. A bundle reads its files while it
// writes, so an output that is one of them, by any name or link, would be
// lost before it is read (written in place) or read half-written: such a
// request is refused. The walk of a folder leaves the bundle's own outputs
// out, and their temporary files, so a bundle written inside its own input
// folder holds the same files run after run.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "bundle/BundleInputs.h"
#include "convert/OutputNames.h"

// Where an output lies as a folder's entry: its folder ("." for none), its
// name, and the stem of its temporary files beside it (".NAME.tessaloom-").
struct TOwnOutputName {
    std::string Folder;
    std::string Name;
    std::string TemporaryStem;
};

// Each of `outputs` by the name given and, for a symlink, by the file it
// ends at; "-" and "" are no entry of any folder.
std::vector<TOwnOutputName> OwnOutputNames(std::initializer_list<TNamedOutput> outputs);

class TOwnOutputs {
public:
    TOwnOutputs() = default;
    // The outputs' paths; "-" and "" are no entry of any folder.
    explicit TOwnOutputs(std::initializer_list<TNamedOutput> outputs);

    // Takes out of `names`, the entries of `folder`, each output (by the
    // name given and, for a symlink, the file it ends at) and the
    // temporary files beside it (".NAME.tessaloom-*"), left by a run that
    // was killed or by one running now.
    void LeaveOut(const std::string& folder, std::vector<std::string>& names) const;

private:
    struct TEntry {
        uint64_t FolderDevice;
        uint64_t FolderInode;
        std::string Name;
        std::string TemporaryStem; // ".NAME.tessaloom-"
    };
    std::vector<TEntry> entries_;
};

// Throws ERefusal, naming the option, the output and the input, when an
// output of `outputs` is the same file as one of `files` (device and
// inode): "option '--output' names 'data.bin', the same file as the input
// 'in/data.bin', which a bundle reads while it writes".
void RefuseOutputsAmongInputs(std::initializer_list<TNamedOutput> outputs, const std::vector<TBundleFile>& files);
