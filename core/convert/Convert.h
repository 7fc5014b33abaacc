// One file into one declaration, as tessaloom-cli asks without --bundle:
// the array's text or its object file, and the header beside it, written
// as every output is (save/OutputFile.h): all or nothing.
#pragma once

#include <string>

#include "convert/ObjectForm.h"
#include "format/SaveOptions.h"
#include "save/OutputFile.h"

struct TConvertRequest {
    std::string Input = "-";  // "-" is standard input
    std::string Output = "-"; // "-" is standard output
    std::string Header;       // the header to write as well; empty for none
    TObjectForm Object;       // an object file in place of the text, when asked
    SaveOptions Options;
};

// Throws EUsageError for a request that no file on the disk can make
// right: an output with no name, two outputs on standard output, a header
// that names the output, an object whose name is no C identifier. Reads
// nothing.
void CheckConvertRequest(const TConvertRequest& request);

// Checks the request, finds the object's target (which may read
// --object-like's FILE), reads the input whole, then writes the outputs:
// the header first, so that a header that cannot be created is the error
// told, and both completely before either replaces its old file. Throws
// what the check and ObjectTargetOf throw, then what loading and saving
// throw (EStreamError, EOptionError, ETooLarge); no output is changed then.
void Convert(const TConvertRequest& request, const TSaveSettings& settings);
