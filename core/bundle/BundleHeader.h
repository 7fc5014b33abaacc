// The header a program includes to use a bundle: the run-time reader of
// bundle/runtime/, C99 static inline functions over the bundle's bytes, so
// the program needs nothing but the C library, and libzstd or zlib for a
// compressed bundle. The reader's files are embedded in the core when it
// is built; here they are put together for one bundle.
#pragma once

#include <string_view>

#include "bundle/Compression.h"
#include "io/Sink.h"

// Writes the header for the bundle `name` (a C identifier), compressed
// with `compression`, to `out`, its lines ending with `eol`; with
// `fromDisk`, the header of a bundle read from the disk (bundle/DiskBlock.h),
// which has no compression. It depends on nothing else, so it stays the
// same while files are added, removed or changed; its include guard,
// TESSALOOM_BUNDLE_<name>_H, is the bundle's own, so that bundles whose
// headers have one file name in different folders are included together.
void WriteBundleHeader(TOutputSink& out, std::string_view name, TBundleCompression compression, std::string_view eol,
                       bool fromDisk = false);

// Writes the code of a bundle read from the disk for the bundle `name`,
// which a C file compiles once in the program before the block that says
// where the files are (bundle/DiskBlock.h): the run-time file BundleDiskUnit.c,
// its #include naming the header `header` (a file name, found beside the
// C file or on the include path), its lines ending with `eol`.
void WriteDiskCode(TOutputSink& out, std::string_view name, std::string_view header, std::string_view eol);
