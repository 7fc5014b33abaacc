#include "CliProcess.h"

namespace {

// Absolute, as a child started in a folder of its own (on Windows perhaps
// on another drive) must find it.
const std::string& CliPath()
{
    static const std::string cli = std::filesystem::absolute(TESSALOOM_CLI_PATH).string();
    return cli;
}

} // namespace

TProcessResult RunCli(const std::vector<std::string>& args, const TProcessSetup& setup)
{
    return RunProcess(CliPath(), args, setup);
}

std::unique_ptr<TRunningProcess> StartCli(const std::vector<std::string>& args, const std::string& workDir)
{
    return std::make_unique<TRunningProcess>(CliPath(), args, workDir);
}
