// The files of one bundle: what the inputs name, each under the path it is
// stored by, in the order of those paths' bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/PathGlob.h"
#include "error/Errors.h"
#include "platform/Platform.h"

struct TBundleFile {
    std::string Path;   // as stored: parts joined by '/', no "", "." or ".." part
    std::string Source; // where it is read from
    int64_t Size = 0;
    int64_t ModifiedSeconds = 0;
    int64_t ModifiedNanoseconds = 0;
    // With Inode, the file listed (Platform::TFileInfo's); 0 where unknown.
    // Another file put in its place has another.
    uint64_t Device = 0;
    uint64_t Inode = 0;
    // The bytes, when the file was read whole before the bundle is laid
    // out, as one whose stated size is not its length must be
    // (HoldUnsizedFiles); else it is read as the bundle is written.
    std::shared_ptr<const std::string> Held;
};

struct TBundleInputs {
    std::vector<TBundleFile> Files; // sorted by Path, byte by byte
    // Every folder listed and every file read, as a build system must watch
    // them: a folder changes when a file is added to it or removed.
    std::vector<std::string> Watched;
};

// Inputs that cannot make one bundle, whatever is on the disk: two inputs
// giving one path, a prefix with a "." or ".." part. A usage error.
class EBundleRefusal : public ERefusal {
public:
    using ERefusal::ERefusal;
};

// `prefix` as it goes before every path: its parts, each followed by '/'
// ("assets/img/" for "assets//img/"), or "" for none. Throws EBundleRefusal
// for a "." or ".." part.
std::string BundlePrefix(std::string_view prefix);

// Reads the inputs: a folder gives every regular file beneath it, stored
// under its path relative to that folder; a file is stored under its own
// name. A symbolic link inside a folder gives the bytes of the file it
// names; a link to a folder is not followed; other kinds of files (pipes,
// devices) are left out. `prefix` is BundlePrefix's. In a folder, `filter`
// chooses the files by their paths below it; a folder it leaves out is not
// read at all, and neither are the names of files it leaves out.
//
// A folder's walk leaves out what `leaveOut` names (the bundle's own
// outputs, bundle/OwnOutputs.h), if given.
//
// Throws EFOpenError, naming the path, for an input or a folder that cannot
// be read, a link that leads nowhere, or a name that is not UTF-8; and
// EBundleRefusal when two files give one path.
class TOwnOutputs;
TBundleInputs GatherBundleInputs(const std::vector<std::string>& inputs, const std::string& prefix,
                                 const TPathFilter& filter = {}, const TOwnOutputs* leaveOut = nullptr);

// What an INPUT is: a folder, or a regular file and the name it is stored
// under (before the prefix), with what the system tells of it. Throws
// EFOpenError, naming the input, for one that cannot be looked at, is
// neither, or is a file without a name that is UTF-8.
struct TInputKind {
    bool Folder = false;
    std::string Name;
    Platform::TFileInfo Info;
};
TInputKind LookAtInput(const std::string& input);

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
bool IsUtf8(std::string_view text) noexcept;
