// tessaloom-cli --bundle: many files become one bundle, an object file or
// C text, with the header that finds them by path, written as every output
// is (save/OutputFile.h): all or nothing.
#pragma once

#include <string>
#include <vector>

#include "bundle/BundleLayout.h"
#include "bundle/Compression.h"
#include "convert/ObjectForm.h"
#include "format/SaveOptions.h"
#include "save/OutputFile.h"

struct TBundleRequest {
    std::vector<std::string> Inputs; // folders and files (bundle/BundleInputs.h)
    // NAME_bundle, NAME_find, ...: trimmed, and DefaultArrayName when blank,
    // it must be a C identifier.
    std::string Name = DefaultArrayName;
    std::string Output = "-";        // the object file or the C text; "-" is standard output
    std::string Header;              // needed: its functions find the files
    std::string Depfile;             // a Make rule naming what was read; empty for none
    TObjectForm Object;              // the object form, when asked; else text
    TBundleCompression Compression = TBundleCompression::None;
    int CompressionLevel = 0;        // in LevelsOf(Compression)'s range, as --compress reads it; 0 for its default
    TCodingSet Encodings = 0;        // the content-codings to store each file in too (--encodings)
    std::string MimeTypes;           // a table of media types over the built-in one; empty for none
    std::string Prefix;              // put before every path (BundlePrefix)
    // The patterns that choose the files of folder inputs (bundle/PathGlob.h).
    std::vector<std::string> Include;
    std::vector<std::string> Exclude;
    // With a path, the run writes only this stamp (bundle/BundleStamp.h),
    // left as it was when it lists the same files.
    std::string Stamp;
    bool WithTimes = false;          // store the files' modification times
    // In place of the files, where to find them, for a header that reads
    // them from the disk at run time (bundle/DiskBlock.h).
    bool FromDisk = false;
    TLineBreak LineBreak = DefaultLineBreak; // of the text and the header
};

// Throws EUsageError, naming the option that asks it, for a request that
// no file on the disk can make right: no header, an output with no name, a
// name that is no C identifier, standard input as an input, two outputs on
// standard output, a depfile or a stamp that names another output, a
// header that names the output, a prefix with a "." or ".." part, a
// pattern that is none, --from-disk with an option that shapes the files'
// bytes or lists them (--compress, --encodings, --depfile, --stamp);
// ERefusal for an encoding this build does not make. Reads nothing.
void CheckBundleRequest(const TBundleRequest& request);

// Checks the request, finds the object's target (which may read
// --object-like's FILE), reads the table of media types and the inputs,
// hashes, compresses and encodes the files as asked
// (bundle/FilePreparation.h), and writes the outputs. The files are read
// once before and once as they are written, one piece at a time (their
// compressed forms and codings first into a spill file,
// bundle/Compression.h; those whose stated size is not their length whole,
// first, HoldUnsizedFiles), so memory holds no more than the tables and,
// compressing or encoding, one file per thread. The folders' walk leaves the
// outputs out (bundle/OwnOutputs.h). With a stamp, lists the files into it
// and writes nothing else. With FromDisk, reads no file: checks that each
// input is a folder or a file and writes where to find them
// (bundle/DiskBlock.h) with the header that reads them there. Throws what
// the check and ObjectTargetOf throw, ERefusal for an output that is an
// input by another name or link and EBundleRefusal for two inputs giving one
// path or a name a depfile cannot hold (all before any output is written),
// and what reading and saving throw (EStreamError); every old output is then
// left as it was.
void MakeBundle(const TBundleRequest& request, const TSaveSettings& settings);
