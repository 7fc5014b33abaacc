#include "CliProcess.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

TProcessResult RunCli(const std::vector<std::string>& args, const TProcessSetup& setup)
{
    // Absolute, as a child started in a folder of its own (on Windows
    // perhaps on another drive) must find it.
    static const std::string cli = std::filesystem::absolute(TESSALOOM_CLI_PATH).string();
    return RunProcess(cli, args, setup);
}
