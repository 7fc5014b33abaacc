// What the tests of bundles read from the disk share: their listings as
// check_bundle.c prints them, and a program that runs while the files
// change (disk_session.c), told what to do a line at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/CliProcess.h"

// check_bundle.c's listing as a bundle read from the disk prints it: no
// file in place ("-" for its checksum) and no coding.
std::string AsFromDisk(const std::string& listing);

// `listing` without the files whose paths end with `ending`, its count
// made right.
std::string Without(const std::string& listing, const std::string& ending);

// A program that lists and reads a bundle while the test changes its files
// (disk_session.c), started through the words of `before` (an emulator,
// wine).
class TSession {
public:
    explicit TSession(const std::string& program, std::vector<std::string> before = TargetEmulator());
    // The answer to one command, without the line that ends it, its lines
    // ending in LF.
    std::string Ask(const std::string& command);

private:
    std::unique_ptr<TRunningProcess> process_;
};

// The folder a session starts with: a file at the top and two in a folder,
// a dot-file, and one that the pattern "*.tmp" leaves out.
void MakeSessionFolder(const std::string& folder);

// What a session must list for `folder`, as a bundle read from the disk
// with --exclude '*.tmp' lists it.
std::string Expected(const std::string& folder);

// Between the session's listings: a file edited, one added, one removed,
// one added that the patterns leave out; a file kept from an earlier
// listing reads its new bytes while its size stays, and nothing once it
// changes. Each listing must be Expected's.
void EditWhileItRuns(TSession& session, const std::string& folder);
