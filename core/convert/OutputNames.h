// Outputs of one run that must be files of their own: a header that named
// the array's output would be written over by it, and the other way round;
// two outputs on one stream would be spliced into one another.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// One output of a request, with the option that asks for it.
struct TNamedOutput {
    std::string_view Option; // as --help spells it: "--output"
    const std::string& Path; // "-" is standard output; empty for none
};

// Whether `path` names the output `output`, where "-" is standard output:
// the same text, or the same file through another spelling, a symlink or a
// hard link (standard output: the file or stream it is). Never the null
// device, which keeps nothing to splice.
bool NamesOutput(const std::string& path, const std::string& output);

// Throws EUsageError when `header`, if there is one, names `output`: "option '--header'
// names the output file 'x.c'".
void CheckHeaderIsNotOutput(const std::string& header, const std::string& output);

// Throws EUsageError for an output with no name at all, which no file can
// have: "option '--output' needs a file name or '-', not ''".
void CheckOutputIsNamed(const std::string& output);

// Throws EUsageError, naming both options, when two of `outputs` reach
// standard output: "-", and a path to the file or stream it is
// (/dev/stdout, /proc/self/fd/1, or the file the shell opened for it).
void CheckOneOutputOnStandardOutput(std::initializer_list<TNamedOutput> outputs);
