// Outputs of one run that must be files of their own: a header that named
// the array's output would be written over by it, and the other way round.
#pragma once

#include <string>

// Whether `path` names the output `output`, where "-" is standard output:
// the same text, or the same file through another spelling, a symlink or a
// hard link.
bool NamesOutput(const std::string& path, const std::string& output);

// Throws EUsageError when `header`, if there is one, names `output`: "option '--header'
// names the output file 'x.c'".
void CheckHeaderIsNotOutput(const std::string& header, const std::string& output);
