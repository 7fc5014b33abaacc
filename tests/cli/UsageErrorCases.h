// Every usage error the parser gives, with its arguments and its message:
// the parser's test checks them in process, the CLI's test as a run of the
// program.
#pragma once

#include <string>
#include <vector>

struct TUsageErrorCase {
    std::vector<std::string> Args;
    std::string Message;
};

inline std::vector<TUsageErrorCase> UsageErrorCases()
{
    const std::string lineLength = "needs a whole number from 1 to 128, not ";
    const std::string padWidth = "needs a whole number from 1 to 16, not ";
    return {
        {{"--bogus", "in.bin", "-o", "out.c"}, "unknown option '--bogus'"},
        {{"-z", "in.bin", "-o", "out.c"}, "unknown option '-z'"},
        {{"-xs", "in.bin", "-o", "out.c"}, "unknown option '-xs'"},
        {{"--output-file=out.c", "in.bin"}, "unknown option '--output-file'"},
        {{"--hex=yes", "in.bin", "-o", "out.c"}, "option '--hex' takes no value"},
        {{"-o", "out.c", "in.bin", "--name"}, "option '--name' needs a value"},
        {{"-o", "out.c", "in.bin", "-l"}, "option '-l' needs a value"},
        {{"in.bin", "-o"}, "option '-o' needs a value"},
        {{"-l", "0", "in.bin", "-o", "out.c"}, "option '-l' " + lineLength + "'0'"},
        {{"--line-length=129", "in.bin", "-o", "out.c"}, "option '--line-length' " + lineLength + "'129'"},
        {{"-l", "1.5", "in.bin", "-o", "out.c"}, "option '-l' " + lineLength + "'1.5'"},
        {{"-l", " 5", "in.bin", "-o", "out.c"}, "option '-l' " + lineLength + "' 5'"},
        {{"-l", "-3", "in.bin", "-o", "out.c"}, "option '-l' " + lineLength + "'-3'"},
        {{"--line-length=", "in.bin", "-o", "out.c"}, "option '--line-length' " + lineLength + "''"},
        {{"-l", "4294967312", "in.bin", "-o", "out.c"}, "option '-l' " + lineLength + "'4294967312'"},
        {{"-p", "17", "in.bin", "-o", "out.c"}, "option '-p' " + padWidth + "'17'"},
        {{"--pad-numbers", "x", "in.bin", "-o", "out.c"}, "option '--pad-numbers' " + padWidth + "'x'"},
        {{"-b", "0", "in.bin", "-o", "out.c"}, "option '-b' " + padWidth + "'0'"},
        {{"--pad-file=16k", "in.bin", "-o", "out.c"}, "option '--pad-file' " + padWidth + "'16k'"},
        {{"--eol", "CRLF", "in.bin", "-o", "out.c"}, "option '--eol' needs crlf, cr or lf, not 'CRLF'"},
        {{"--eol=", "in.bin", "-o", "out.c"}, "option '--eol' needs crlf, cr or lf, not ''"},
        {{"--pad-char", "0", "in.bin", "-o", "out.c"}, "option '--pad-char' needs zero or space, not '0'"},
        // The string form writes no numbers to format.
        {{"--string", "--hex", "in.bin", "-o", "out.c"}, "option '--hex' cannot be used with '--string'"},
        {{"-x", "--string", "in.bin", "-o", "out.c"}, "option '-x' cannot be used with '--string'"},
        {{"--string", "-p", "3", "in.bin", "-o", "out.c"}, "option '-p' cannot be used with '--string'"},
        {{"--pad-numbers=3", "-o", "out.c", "in.bin", "--string"},
         "option '--pad-numbers' cannot be used with '--string'"},
        // A string literal initializes only an array of a character type.
        {{"--string", "-t", "int", "in.bin", "-o", "out.c"},
         "option '--string' needs a character type (char, signed char, unsigned char, uint8_t or int8_t), "
         "not --type 'int'"},
        {{"--type=unsigned  int", "--string", "in.bin", "-o", "out.c"},
         "option '--string' needs a character type (char, signed char, unsigned char, uint8_t or int8_t), "
         "not --type 'unsigned  int'"},
        {{"-o", "out.c"}, "no INPUT file given"},
        {{}, "no INPUT file given"},
        {{"-o", "out.c", "in.bin", "extra.bin"}, "unexpected argument 'extra.bin'"},
        {{"-o", "out.c", "--", "in.bin", "-x"}, "unexpected argument '-x'"},
        {{"--static", "--header", "out.h", "in.bin", "-o", "out.c"},
         "option '--header' cannot be used with '--static'"},
        {{"--header=out.h", "in.bin", "-o", "out.c", "-s"}, "option '--header' cannot be used with '--static'"},
        {{"--header=", "in.bin", "-o", "out.c"}, "option '--header' needs a file name, not ''"},
        {{"--header", "-", "in.bin", "-o", "out.c"}, "option '--header' needs a file name, not '-'"},
        {{"--header", "out.c", "in.bin", "-o", "out.c"}, "option '--header' names the output file 'out.c'"},
        {{"in.bin", "-o", "out.c", "--header"}, "option '--header' needs a value"},
    };
}
