/*
 * Rewrites bundle listings line by line and compares them with what a running program answers
 * while its folder changes. Expected lists the folder anew on each call, so every edit in
 * EditWhileItRuns shows in the next comparison. EditWhileItRuns needs the files of
 * MakeSessionFolder in place, and its steps must stay in order, as each builds on the folder the
 * last one left.
 */
#include "DiskSession.h"

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "BundleSupport.h"

namespace fs = std::filesystem;

std::string AsFromDisk(const std::string& listing)
{
    std::istringstream in(listing);
    std::string line, text;
    while (std::getline(in, line)) {
        // getline leaves the CR of a CR LF ending on the line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with("codings "))
            continue;
        // The input's own "codings " lines were dropped above, so this puts back a single count of
        // zero just before the end.
        if (line.starts_with("end "))
            text += "codings 0\n";
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        // Lines with fewer than four fields, such as "end 3", have no checksum to replace.
        if (fields.size() > 3)
            fields[3].assign(1, '-');
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text += '\t';
            text += fields[i];
        }
        text += '\n';
    }
    return text;
}

std::string Without(const std::string& listing, const std::string& ending)
{
    std::istringstream in(listing);
    std::string line, text;
    size_t count = 0;
    while (std::getline(in, line)) {
        const std::string path = line.substr(0, line.find('\t'));
        // Tested first: the end line has no tab either, and the next branch would copy it with its
        // old count.
        if (line.starts_with("end "))
            text += "end " + std::to_string(count) + "\n";
        else if (line.find('\t') == std::string::npos)
            text += line + "\n";
        else if (!path.ends_with(ending))
            text += line + "\n", ++count;
    }
    return text;
}

TSession::TSession(const std::string& program, std::vector<std::string> before)
{
    // The first word is what gets run: {"wine"} runs wine with the program as its argument, and an
    // empty `before` runs the program itself.
    before.push_back(program);
    const std::vector<std::string> args(before.begin() + 1, before.end());
    process_ = std::make_unique<TRunningProcess>(before.front(), args, std::string(), /*keepOutput=*/true);
}

std::string TSession::Ask(const std::string& command)
{
    process_->WriteInput(command + "\n");
    std::string answer = process_->ReadUntil(".");
    std::erase(answer, '\r'); // a Windows program's lines end in CR LF
    return answer;
}

std::string Expected(const std::string& folder)
{
    return AsFromDisk(Without(ExpectedListing(folder, ""), ".tmp"));
}

void EditWhileItRuns(TSession& session, const std::string& folder)
{
    EXPECT_EQ(session.Ask("list"), Expected(folder));
    EXPECT_EQ(session.Ask("hold a.txt"), "held\n");
    WriteBytes(folder + "/a.txt", "first file, edited\n");
    EXPECT_EQ(session.Ask("list"), Expected(folder));
    WriteBytes(folder + "/new/added.txt", "added while it ran\n");
    EXPECT_EQ(session.Ask("list"), Expected(folder));
    fs::remove(folder + "/sub/b.txt");
    EXPECT_EQ(session.Ask("list"), Expected(folder));
    EXPECT_EQ(session.Ask("read sub/b.txt"), "none\n");
    WriteBytes(folder + "/new/later.tmp", "left out by the patterns\n");
    EXPECT_EQ(session.Ask("list"), Expected(folder));
    EXPECT_EQ(session.Ask("read new/later.tmp"), "none\n");
    // The file kept at the start was 11 bytes; so are these.
    EXPECT_EQ(session.Ask("held"), "size 11 read 0 811c9dc5\n");
    // The first edit made a.txt 19 bytes, so the held file read nothing; back at 11 bytes, it must
    // answer as a fresh read does.
    WriteBytes(folder + "/a.txt", "first FILE\n");
    const std::string found = session.Ask("read a.txt");
    EXPECT_EQ(session.Ask("held"), found);
    EXPECT_EQ(found, "size 11 read 11 76d314e5\n");
}

void MakeSessionFolder(const std::string& folder)
{
    fs::create_directories(folder + "/sub");
    fs::create_directories(folder + "/new");
    WriteBytes(folder + "/a.txt", "first file\n");
    WriteBytes(folder + "/sub/b.txt", "second file\n");
    // The length is given because the first byte is NUL, where a plain literal would end.
    WriteBytes(folder + "/sub/c.bin", std::string("\0\1\2", 3));
    WriteBytes(folder + "/.hidden", "a dot-file\n");
    WriteBytes(folder + "/x.tmp", "left out by the patterns\n");
}
