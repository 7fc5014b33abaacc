// A fresh folder for one test, removed with everything in it afterwards,
// and the two ways tests fill and read files.
#pragma once

#include <filesystem>
#include <string>

class TScratchDir {
public:
    TScratchDir();
    ~TScratchDir();
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

    // Writes or reads the file `name` in the folder; Write returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;

private:
    std::string path_;
};

// The whole content of the file at `path`, and the file made to hold
// `bytes`. Both throw when the file cannot be read or written.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
