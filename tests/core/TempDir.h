// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

// The constructor makes a uniquely named folder under the system's temporary path and keeps it in
// path_; File builds paths inside it, and the destructor deletes the tree. Write and Read are
// static and take whole paths, such as File returns.
class TempDir {
public:
    TempDir()
    {
#ifdef _WIN32
        // No mkdtemp: try random names until one is free.
        std::random_device seed;
        std::mt19937_64 random(seed());
        const std::filesystem::path folder = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate = folder / ("tessaloom-" + std::to_string(random() % 1000000000));
            // False means the name is already taken, so the loop draws another.
            if (std::filesystem::create_directory(candidate))
                path_ = candidate;
        }
        if (path_.empty())
            throw std::runtime_error("cannot make a folder in " + folder.string());
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "tessaloom-XXXXXX").string();
        // mkdtemp overwrites the six X in place, so pattern then holds the real name.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
#endif
    }
    ~TempDir()
    {
        // Passing an error_code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy's destructor would delete the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }

    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path path_;
};
