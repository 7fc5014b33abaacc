// The one way an output reaches the disk, for the window and the command
// line alike: a user's file is replaced whole or not at all.
//
// An output to a regular file, or to a name where no file is yet, is written
// to a new temporary file beside it (".NAME.tessaloom-XXXXXX", created
// exclusively) and renamed over the target only once everything is written
// and closed without error. A failure, Cancel, or an interrupt (where the
// program asked for that) removes the temporary file and leaves the target
// as it was, byte for byte; a kill that cannot be caught may leave the
// temporary file, never a damaged target. The new file keeps the old one's
// permission bits, owner and group as far as the process may set them; a
// new file gets 0666 less the umask.
//
// A symlink is followed to its final target, which is replaced in its own
// folder, so the link stays a link. Where a rename would be wrong, the
// target is written in place and is not protected: a named pipe or device,
// a file with more than one hard link, a file that another user owns (when
// not root), and a folder where no temporary file can be made.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/Progress.h"
#include "io/kelStreams.h"

struct TSaveSettings {
    // Waits until the new file is on the disk before it replaces the old
    // one, so a crash of the machine cannot leave an empty file (the
    // window). Build products skip this, as compilers do.
    bool SyncToDisk = false;
    // "-" is standard output, and a path that names the same file as
    // standard output is written through it, so a shell's `>>` appends
    // (the command line).
    bool AllowStandardOutput = false;
    // Told of the progress while a named pipe keeps the save waiting; a
    // stop request there throws EAbort.
    TProgress* Progress = nullptr;
};

// One output of a save.
struct TOutputJob {
    std::string Path;
    std::function<void(TkelFileStream&)> Write;
    // When the file on disk already holds exactly the new text, it is left
    // alone, time and all, so what depends on it is not rebuilt.
    bool KeepIfUnchanged = false;
};

// Writes every job's text with its Write, then puts all the outputs in
// place. The outputs are created in the order given, and each is written
// and closed completely before any of them replaces its target, so a
// failure anywhere leaves every target as it was. Throws EFCreateError when
// an output cannot be created or put in place, EWriteError when a write
// fails, and whatever a Write throws (EAbort on Cancel).
void SaveOutputs(const std::vector<TOutputJob>& jobs, const TSaveSettings& settings);

// The file a chain of symlinks ends at, existing or not, which a save
// replaces; `path` itself when it is no symlink. A relative link is taken
// from the folder it lies in.
std::string FinalTarget(std::string path);

// Whether `a` and `b` name one file: the same file once it exists (through
// any spelling, symlink or hard link), the same place in the folders before
// that.
bool NameSameFile(const std::string& a, const std::string& b);
