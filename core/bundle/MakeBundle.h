// tessaloom-cli --bundle: many files become one bundle, an object file or
// C text, with the header that finds them by path, written as every output
// is (save/OutputFile.h): all or nothing.
#pragma once

#include <string>
#include <vector>

#include "bundle/Compression.h"
#include "format/SaveOptions.h"
#include "save/OutputFile.h"

struct TObjectTarget;

struct TBundleRequest {
    std::vector<std::string> Inputs; // folders and files (bundle/BundleInputs.h)
    std::string Name;                // a C identifier: NAME_bundle, NAME_find, ...
    std::string Output;              // the object file or the C text; "-" is standard output
    std::string Header;
    std::string Depfile;             // a Make rule naming what was read; empty for none
    const TObjectTarget* Object = nullptr; // the object form for this target; else text
    TBundleCompression Compression = TBundleCompression::None;
    std::string Prefix;              // put before every path (BundlePrefix)
    bool WithTimes = false;          // store the files' modification times
    TLineBreak LineBreak = TLineBreak::CRLF; // of the text and the header
};

// Reads the inputs, compresses them if asked, and writes the outputs. The
// files are read as they are written, one piece at a time (compressed ones
// first into a spill file beside the output), so memory holds no more than
// the tables and, compressing, one file per thread. Throws EBundleRefusal
// (a usage error) and what reading and saving throw (EStreamError); every
// old output is then left as it was.
void MakeBundle(const TBundleRequest& request, const TSaveSettings& settings);
