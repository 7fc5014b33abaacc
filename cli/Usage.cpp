/*
 * Builds both texts as new strings; the help splices the list made from the option table between
 * two fixed blocks, so a change in that table shows up without an edit here.
 */
#include "Usage.h"

#include "CommandLine.h"
#include "args/OptionList.h"

std::string UsageText()
{
    // Raw literals: line breaks and indents inside them are printed exactly as typed.
    return R"(Usage: tessaloom-cli [OPTIONS] INPUT
       tessaloom-cli --bundle -n NAME -o OUT --header H [OPTIONS] INPUT...
Writes the bytes of INPUT as one C array declaration. INPUT '-' reads
standard input to its end. With --bundle, writes every INPUT file and
every file beneath an INPUT folder into one bundle that H finds by path.

Options:
)" + OptionList(CommandLineTable()) + R"(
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
    // Literals are joined at compile time, so TESSALOOM_VERSION must itself expand to a string
    // literal.
    return "tessaloom-cli " TESSALOOM_VERSION "\n";
}
