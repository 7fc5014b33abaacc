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

TScratchDir::~TScratchDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TScratchDir::Write(const std::string& name, const std::string& bytes) const
{
    const std::string path = File(name);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string TScratchDir::Read(const std::string& name) const
{
    std::ifstream in(File(name), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + File(name));
    return std::string(std::istreambuf_iterator<char>(in), {});
}
