// The stamp a build depends on in place of the bundle's inputs
// (--stamp): a list of what the bundle would hold, rewritten only when
// that list changes. A build runs the stamp on every build, as it costs a
// folder walk and no read of a file, and makes the bundle again only when
// the stamp is newer; so no file name ever has to be written into a
// Makefile or a depfile, where some names cannot be written.
#pragma once

#include "bundle/BundleInputs.h"
#include "io/Sink.h"

// Writes one line for each file of `inputs`: its stored path and its
// source, each with '\', tab, line feed and carriage return written as
// \\, \t, \n and \r, then its size, its modification time to the
// nanosecond and its inode. A file changed, added, removed, moved or put
// in another's place changes the text; a file the patterns leave out, or
// an empty folder, does not.
void WriteBundleStamp(TOutputSink& out, const TBundleInputs& inputs);
