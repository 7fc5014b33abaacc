// Every usage error the parser gives, with its arguments and its message:
// the parser's test checks them in process, the CLI's test as a run of the
// program.
#pragma once

#include <string>
#include <vector>

// One row of the table: a command line that must be refused and the exact text of the refusal. The
// rows are filled by position, the arguments first and then the message, so the order of these two
// fields has to stay and a further field belongs after them.
struct TUsageErrorCase {
    // The arguments without the program's name, one string for each, already split as a shell
    // would split them. That is why " 5" can carry its space and "" can be an argument of its own.
    // Their order counts: a list that ends in "-o" stops where a value is due, and the empty list
    // stands for a run with no arguments at all.
    std::vector<std::string> Args;
    // The full text, quotes included. A number out of range is reported under the option as it was
    // typed, '-l' or '--line-length', while a conflict uses the long name: "-x" together with
    // "--string" is reported as '--hex'. An empty file name after "-o" is likewise reported under
    // '--output'.
    std::string Message;
};

// Being inline, the function can be included by more than one test source without a duplicate
// definition at link time. Each call builds a new vector and returns it by value, so a caller owns
// what it gets, and a reference to a row lasts no longer than that vector.
inline std::vector<TUsageErrorCase> UsageErrorCases()
{
    // This ends in a space because the refused value follows in quotes: "0" gives "needs a whole
    // number from 1 to 128, not '0'". The rows try the first value beyond each end, 0 and 129,
    // then a fraction, a leading space, a sign and an empty value. 4294967312 is 2^32 + 16, so a
    // parser that cut it to 32 bits would see 16 and wrongly accept it.
    const std::string lineLength = "needs a whole number from 1 to 128, not ";
    // Shared by --pad-numbers and --pad-file, which have the same range, so a change to one range
    // means splitting this text. The row with "16k" starts with a number that is in range, so the
    // value has to be read to its end before it is accepted.
    const std::string padWidth = "needs a whole number from 1 to 16, not ";
    // The reason that follows the colon in a conflict message. The two rows that use it give
    // --string and the hex option in opposite orders and expect the same text, with --string named
    // first, so the message must not depend on which option came first.
    const std::string noHex = "a string literal has no hexadecimal values";
    // The same kind of reason for --pad-numbers. In one of its rows --string is the very last
    // argument, after the input file, so the conflict can only be found once the whole command
    // line has been read.
    const std::string noPad = "a string literal has no numbers to pad";
    // The reason given when --header meets --static, in either order. It starts in lower case
    // because it continues a sentence after a colon; the header writer's own message for this
    // starts with a capital, so the two texts have to be kept in step separately.
    const std::string noStaticHeader = "a static array cannot be declared in a header";
    // Used for both --object and --object-like, whichever text-shaping option they meet. These
    // messages name the object option first, even where the other one comes earlier on the command
    // line, as with "--no-split" before "--object".
    const std::string notText = "an object file holds the bytes, not text";
    // Shared by --string, --object and --object-like, so all three must accept the same list of
    // types. The text ends in "--type " and the refused type follows in quotes exactly as it was
    // given: "unsigned  int" keeps its two spaces.
    const std::string characterType =
        "needs a character type (char, signed char, unsigned char, uint8_t or int8_t), not --type ";
    // A new row needs a command line that is otherwise complete, or another error may be the one
    // reported. An option takes the next argument whatever it looks like, so "-l", "-3" reports
    // '-3' as the value, while after "--" even "-x" is a plain argument, here one too many. An
    // array name is trimmed before it is checked, so " 2x " is quoted as '2x', but " 5" is refused
    // as a number. A compression level is digits alone: "zlib:+5" fails though 5 is in range.
    // "tmp\\" is tmp and one backslash.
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
        {{"--string", "--hex", "in.bin", "-o", "out.c"}, "option '--string' cannot be used with '--hex': " + noHex},
        {{"-x", "--string", "in.bin", "-o", "out.c"}, "option '--string' cannot be used with '--hex': " + noHex},
        {{"--string", "-p", "3", "in.bin", "-o", "out.c"}, "option '--string' cannot be used with '--pad-numbers': " + noPad},
        {{"--pad-numbers=3", "-o", "out.c", "in.bin", "--string"},
         "option '--string' cannot be used with '--pad-numbers': " + noPad},
        // A string literal initializes only an array of a character type.
        {{"--string", "-t", "int", "in.bin", "-o", "out.c"}, "option '--string' " + characterType + "'int'"},
        {{"--type=unsigned  int", "--string", "in.bin", "-o", "out.c"},
         "option '--string' " + characterType + "'unsigned  int'"},
        // A bundle holds many files, found through its header by name.
        {{"--bundle", "--hex", "--header", "a.h", "in.bin"},
         "option '--bundle' cannot be used with '--hex': that shapes one array's text, and a bundle holds files"},
        {{"--bundle", "-o", "a.c", "in.bin"}, "option '--bundle' needs --header FILE, whose functions find the files"},
        {{"--bundle", "--header", "a.h", "-n", "2x", "in.bin"},
         "option '--bundle' needs a --name that is a C identifier, not '2x'"},
        {{"--prefix", "p", "-o", "a.c", "in.bin"}, "option '--prefix' needs --bundle"},
        {{"--bundle", "--header", "a.h", "--compress=gzip", "in.bin"},
         "option '--compress' needs zstd or zlib, not 'gzip'"},
        {{"--bundle", "--header", "a.h", "--compress=gzip:3", "in.bin"},
         "option '--compress' needs zstd or zlib, not 'gzip:3'"},
        {{"--bundle", "--header", "a.h", "--compress", "zstd:23", "in.bin"},
         "option '--compress' needs a level from 1 to 22 after 'zstd:', not 'zstd:23'"},
        {{"--bundle", "--header", "a.h", "--compress", "zlib:0", "in.bin"},
         "option '--compress' needs a level from 1 to 9 after 'zlib:', not 'zlib:0'"},
        {{"--bundle", "--header", "a.h", "--compress", "zstd:", "in.bin"},
         "option '--compress' needs a level from 1 to 22 after 'zstd:', not 'zstd:'"},
        {{"--bundle", "--header", "a.h", "--compress", "zlib:+5", "in.bin"},
         "option '--compress' needs a level from 1 to 9 after 'zlib:', not 'zlib:+5'"},
        {{"--bundle", "--header", "a.h", "--compress", "zstd:99999999999", "in.bin"},
         "option '--compress' needs a level from 1 to 22 after 'zstd:', not 'zstd:99999999999'"},
        {{"--bundle", "--header", "a.h", "--exclude=", "in"}, "option '--exclude' cannot take the pattern '': it is empty"},
        {{"--bundle", "--header", "a.h", "--include", "//", "in"},
         "option '--include' cannot take the pattern '//': it names no file or folder"},
        {{"--bundle", "--header", "a.h", "--include", "*.png", "--exclude", "tmp\\", "in"},
         "option '--exclude' cannot take the pattern 'tmp\\': it ends in a lone '\\'"},
        {{"--bundle", "--header", "a.h", "-o", "a.c", "--stamp", "a.c", "in"},
         "option '--stamp' names another output file 'a.c'"},
        {{"--bundle", "--header", "a.h", "--depfile", "a.d", "--stamp=a.d", "in"},
         "option '--stamp' names another output file 'a.d'"},
        {{"--bundle", "--header", "a.h", "--encodings=br,,gzip", "in.bin"},
         "option '--encodings' needs words of br, gzip or zstd joined by commas, not 'br,,gzip'"},
        {{"--bundle", "--header", "a.h", "--encodings", "deflate", "in.bin"},
         "option '--encodings' needs words of br, gzip or zstd joined by commas, not 'deflate'"},
        {{"--bundle", "--header", "a.h", "--mime-types", "", "in.bin"}, "option '--mime-types' needs a file name, not ''"},
        // A bundle read from the disk has no bytes to shape and nothing to
        // list now; its code is C text.
        {{"--bundle", "--header", "a.h", "--from-disk", "--compress", "zstd", "in"},
         "option '--from-disk' cannot be used with '--compress': the files are read from the disk as they are, when "
         "the program runs"},
        {{"--bundle", "--header", "a.h", "--from-disk", "--stamp", "a.stamp", "in"},
         "option '--from-disk' cannot be used with '--stamp': the files are read from the disk as they are, when the "
         "program runs"},
        {{"--bundle", "--header", "a.h", "--from-disk", "--object", "host", "in"},
         "option '--object' cannot be used with '--from-disk': the code that reads a bundle's files from the disk is C "
         "text"},
        {{"--from-disk", "-o", "a.c", "in.bin"}, "option '--from-disk' needs --bundle"},
        // An object file holds the bytes under one symbol that other files
        // reach: no options that shape text, no static, a character type.
        // The targets are named: "host" is refused first on a machine that
        // has no target of its own.
        {{"--object", "elf64-littleaarch64", "-x", "in.bin"}, "option '--object' cannot be used with '--hex': " + notText},
        {{"--string", "--object=elf64-x86-64", "in.bin"}, "option '--object' cannot be used with '--string': " + notText},
        {{"--object", "elf32-i386", "--eol", "lf", "in.bin"}, "option '--object' cannot be used with '--eol': " + notText},
        {{"--object", "pe-x86-64", "-l", "4", "in.bin"}, "option '--object' cannot be used with '--line-length': " + notText},
        {{"--no-split", "--object", "mach-o-arm64", "in.bin"}, "option '--object' cannot be used with '--no-split': " + notText},
        {{"--object", "elf32-littlearm", "-p", "3", "in.bin"}, "option '--object' cannot be used with '--pad-numbers': " + notText},
        {{"--object", "elf64-littleriscv", "--pad-char", "space", "in.bin"},
         "option '--object' cannot be used with '--pad-char': " + notText},
        {{"--object", "pe-i386", "-s", "in.bin"},
         "option '--object' cannot be used with '--static': a static symbol cannot be reached from another file"},
        {{"--object", "mach-o-x86-64", "-t", "int", "in.bin"}, "option '--object' " + characterType + "'int'"},
        {{"--object", "coff-x86-64", "in.bin"},
         "option '--object' needs elf64-x86-64, elf32-i386, elf64-littleaarch64, elf32-littlearm, "
         "elf64-littleriscv, elf64-powerpcle, elf64-tradlittlemips, elf32-tradlittlemips, elf64-s390, "
         "pe-x86-64, pe-i386, pe-aarch64-little, mach-o-x86-64, mach-o-arm64 or host, not 'coff-x86-64'"},
        {{"--object-like", "x.o", "--object", "elf64-x86-64", "in.bin"},
         "option '--object-like' cannot be used with '--object': both name the object file's target"},
        {{"--object-like", "x.o", "--line-length", "4", "in.bin"},
         "option '--object-like' cannot be used with '--line-length': " + notText},
        {{"--object-like=x.o", "--static", "in.bin"},
         "option '--object-like' cannot be used with '--static': a static symbol cannot be reached from another "
         "file"},
        {{"--object-like", "x.o", "-t", "short", "in.bin"}, "option '--object-like' " + characterType + "'short'"},
        {{"--object-like=", "in.bin"}, "option '--object-like' needs a file name, not ''"},
        {{"--object-like", "-", "in.bin"}, "option '--object-like' needs a file name, not '-'"},
        // A linker reads an object's symbol, and takes only an identifier;
        // the text takes any name.
        {{"--object", "elf64-x86-64", "-n", "my logo", "in.bin"},
         "option '--object' needs a --name that is a C identifier, not 'my logo'"},
        {{"--object-like", "x.o", "-n", " 2x ", "in.bin"},
         "option '--object-like' needs a --name that is a C identifier, not '2x'"},
        // No file has an empty name.
        {{"-o", "", "in.bin"}, "option '--output' needs a file name or '-', not ''"},
        {{"--bundle", "--output=", "--header", "a.h", "in.bin"}, "option '--output' needs a file name or '-', not ''"},
        {{"--bundle", "--header", "a.h", "--depfile=", "in.bin"}, "option '--depfile' needs a file name, not ''"},
        {{"-o", "out.c"}, "no INPUT file given"},
        {{}, "no INPUT file given"},
        {{"-o", "out.c", "in.bin", "extra.bin"}, "unexpected argument 'extra.bin'"},
        {{"-o", "out.c", "--", "in.bin", "-x"}, "unexpected argument '-x'"},
        {{"--static", "--header", "out.h", "in.bin", "-o", "out.c"},
         "option '--header' cannot be used with '--static': " + noStaticHeader},
        {{"--header=out.h", "in.bin", "-o", "out.c", "-s"}, "option '--header' cannot be used with '--static': " + noStaticHeader},
        {{"--header=", "in.bin", "-o", "out.c"}, "option '--header' needs a file name, not ''"},
        {{"--header", "-", "in.bin", "-o", "out.c"}, "option '--header' needs a file name, not '-'"},
        {{"--header", "out.c", "in.bin", "-o", "out.c"}, "option '--header' names the output file 'out.c'"},
        {{"in.bin", "-o", "out.c", "--header"}, "option '--header' needs a value"},
    };
}
