#include "Usage.h"

std::string UsageText()
{
    return R"(Usage: tessaloom-cli [OPTIONS] INPUT
Writes the bytes of INPUT as one C array declaration. INPUT '-' reads
standard input to its end.

Options:
  -o, --output FILE       write to FILE, replacing it; '-' is standard output
                          (the default)
      --no-split          the whole declaration on one line
  -l, --line-length N     values (or --string bytes) per line, 1..128
                          (default 16)
      --eol crlf|cr|lf    the line break (default crlf)
  -n, --name NAME         array name, trimmed; blank gives "tarnwick"
                          (default "tarnwick")
  -t, --type TYPE         element type, written as given (default
                          "unsigned char"); any other type gives signed values
  -x, --hex               hexadecimal values (default decimal)
  -s, --static            add the static qualifier
      --const             add the const qualifier (after static); the values
                          stay as --type makes them
  -a, --align             add __attribute__ ((aligned (8)))
  -p, --pad-numbers N     left-pad decimal values to width N, 1..16
      --pad-char zero|space
                          the fill for --pad-numbers (default zero)
  -b, --pad-file N        add zero values up to a multiple of N, 1..16
      --header FILE       also write a C header declaring the array with its
                          length, for C and C++; its lines end with the
                          --eol break, also with --no-split; not with --static
      --string            write the bytes as one string literal, which
                          compilers read far faster: --line-length bytes a
                          line, the exact size, no NUL added; TYPE must be a
                          character type (char, signed char, unsigned char,
                          uint8_t); not with --hex or --pad-numbers
  -h, --help              show this text and exit
      --version           show the version and exit

Long options take their value as '--opt VALUE' or '--opt=VALUE'; short
options take the next argument. '--' ends the options.

Note: with --pad-char zero, padded decimal values such as 016 are read by a
C compiler as octal numbers (016 is 14). Use --pad-char space, or --hex, for
text that compiles to the same bytes.

Exit status: 0 on success, 1 when a file cannot be read or written, 2 on a
usage error.
)";
}

std::string VersionText()
{
    return "tessaloom-cli " TESSALOOM_VERSION "\n";
}
