/*
 * Makes a uniquely named folder under the system's temporary directory and deletes it with the
 * object. Write and Read resolve a name inside that folder and pass it to the free functions,
 * which work on any path.
 */
#include "ScratchDir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#ifndef _WIN32
#include <cstdlib>
#endif

TScratchDir::TScratchDir()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
#ifdef _WIN32
    // No mkdtemp: random names until one is free.
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const auto candidate = folder / ("tessaloom-" + std::to_string(random() % 1000000000));
        // False means the name is already taken, so another is tried.
        if (std::filesystem::create_directory(candidate))
            path_ = candidate.string();
    }
#else
    std::string pattern = (folder / "tessaloom-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (::mkdtemp(pattern.data()))
        path_ = pattern;
#endif
    // Throwing here means the destructor never runs with an empty path.
    if (path_.empty())
        throw std::runtime_error("cannot make a scratch folder in " + folder.string());
}

TScratchDir::~TScratchDir()
{
    // With an error code remove_all reports failure without throwing filesystem errors out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TScratchDir::Write(const std::string& name, const std::string& bytes) const
{
    WriteBytes(File(name), bytes);
    return File(name);
}

std::string TScratchDir::Read(const std::string& name) const
{
    return ReadBytes(File(name));
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps Windows from turning \n into \r\n; an existing file is emptied first.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}
