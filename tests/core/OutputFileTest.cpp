// The save path: every kind of target under every fault a save can meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "save/OutputFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/SkipOnWindows.h"
#include "tests/support/ScratchDir.h"
#include "platform/Platform.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// 4000 entries come to 30,890 bytes, and the size limits in the tests below are chosen against
// that length.
const std::string NewText = [] {
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "0x" + std::to_string(i) + ", ";
    return text;
}();
const std::string OldText = "old text\n";

// A job that writes NewText, or fails on the way as `fault` says.
enum class TFault { None, FullDisk, Cancel };

// The job only carries out Cancel by itself. FullDisk needs the caller to set a file size limit
// around the save; without one such a job simply succeeds. Path and text are copied into the job,
// so it may outlive the arguments.
TOutputJob Job(const std::string& path, TFault fault = TFault::None, const std::string& text = NewText)
{
    return {path, [fault, text](TkelFileStream& out) {
                // Half of the text goes out before the fault, so a cancelled save has output under
                // way that must not end up in a protected target.
                out.WriteString(text.substr(0, text.size() / 2));
                if (fault == TFault::Cancel)
                    throw EAbort();
                out.WriteString(text.substr(text.size() / 2));
            }};
}

// Files a save left behind in `folder`.
std::vector<std::string> Leftovers(const std::string& folder)
{
    // Looks at the folder itself and not below it, so a caller has to pass the folder that holds
    // the target.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".tessaloom-") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

#ifndef _WIN32

enum class TTarget { New, Existing0640, Symlink, DanglingSymlink, HardLink, Fifo, DevNull, ReadOnlyFolder };

struct TTargetCase {
    TTarget Target;
    const char* Name;
    // False where a new file cannot take the target's place: renaming over a hard link would cut
    // it off from its other name, a pipe or device is no stored file, and a read-only folder
    // accepts no new entry.
    bool Protected; // replaced whole or not at all
};

const TTargetCase TargetCases[] = {
    {TTarget::New, "new", true},
    {TTarget::Existing0640, "existing 0640", true},
    {TTarget::Symlink, "symlink", true},
    {TTarget::DanglingSymlink, "dangling symlink", true},
    {TTarget::HardLink, "hard link", false},
    {TTarget::Fifo, "fifo", false},
    {TTarget::DevNull, "/dev/null", false},
    {TTarget::ReadOnlyFolder, "writable file in a read-only folder", false},
};

// What a target looked like before the save, to compare after.
struct TSnapshot {
    bool Exists = false;
    std::string Content;
    mode_t Mode = 0;
};

// stat follows links, so a symlink is described by the file it leads to and a dangling one counts
// as absent.
TSnapshot Snapshot(const std::string& path)
{
    TSnapshot s;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return s;
    s.Exists = true;
    s.Mode = st.st_mode;
    // Only regular files are read: opening a FIFO here would wait for a writer, or take the text
    // away from the test's reader thread.
    if (S_ISREG(st.st_mode))
        s.Content = ReadBytes(path);
    return s;
}

#endif

// Runs each target with each fault in a fresh folder, in four steps: set the target up, take a
// snapshot, save, compare. A fault must leave a protected target as it was, and no combination may
// leave a temporary file behind.
TEST(SaveOutputs, EveryTargetUnderEveryFault)
{
    SKIP_ON_WINDOWS("symlinks, FIFOs, /dev/null, POSIX modes and a file size limit (rlimit)");
#ifndef _WIN32
    for (const TTargetCase& target : TargetCases) {
        for (const TFault fault : {TFault::None, TFault::FullDisk, TFault::Cancel}) {
            SCOPED_TRACE(std::string(target.Name) + ", fault " + std::to_string(static_cast<int>(fault)));
            TScratchDir dir;
            std::string path = dir.File("out.c");
            // Where leftovers are looked for; the read-only case points it at its own subfolder.
            std::string folder = dir.File("");
            std::thread reader;
            std::string readBack;
            switch (target.Target) {
            case TTarget::New: break;
            case TTarget::Existing0640:
                WriteBytes(path, OldText);
                ::chmod(path.c_str(), 02640); // setgid too: kept by its owner
                break;
            case TTarget::Symlink:
                WriteBytes(dir.File("real.c"), OldText);
                // The link's text is relative, and the system resolves it from the folder that
                // holds the link, not from the current one.
                fs::create_symlink("real.c", path);
                break;
            // real.c does not exist here, so the save has to create it through the link and keep
            // the link itself.
            case TTarget::DanglingSymlink: fs::create_symlink("real.c", path); break;
            case TTarget::HardLink:
                WriteBytes(path, OldText);
                fs::create_hard_link(path, dir.File("other.c"));
                break;
            case TTarget::Fifo:
                // The combination is left before the thread starts, as destroying a thread that
                // was not joined would end the program.
                if (fault == TFault::FullDisk)
                    continue; // a pipe has no size to fill
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                // Opening a FIFO for writing waits for a reader, so one has to run beside the
                // save. It finishes when the writer closes its end, after a cancelled save too.
                reader = std::thread([&] { readBack = ReadBytes(path); });
                break;
            case TTarget::DevNull:
                if (fault == TFault::FullDisk)
                    continue; // takes everything
                path = "/dev/null";
                break;
            case TTarget::ReadOnlyFolder:
                if (::geteuid() == 0)
                    continue; // root writes into any folder: nothing to test
                folder = dir.File("ro");
                fs::create_directory(folder);
                path = dir.File("ro/out.c");
                // Written while the folder still accepts new files; once it is read-only, only the
                // existing file can be written.
                WriteBytes(path, OldText);
                ::chmod(folder.c_str(), 0555);
                break;
            }
            const TSnapshot before = Snapshot(path);

            std::string error;
            try {
                // The limit sits below the text, above everything else.
                std::optional<TFileSizeLimit> limit;
                // The limit is 15,445 bytes, so the first half of the text just fits and the
                // second crosses it. It ends with the try block and so covers nothing but the
                // save.
                if (fault == TFault::FullDisk)
                    limit.emplace(NewText.size() / 2);
                SaveOutputs({Job(path, fault)}, {});
            } catch (const EStreamError& e) {
                error = e.what();
            }
            // Joined before readBack is looked at, since the thread writes that string until it
            // ends.
            if (reader.joinable())
                reader.join();

            const TSnapshot after = Snapshot(path);
            if (fault == TFault::None) {
                EXPECT_EQ(error, "");
                if (target.Target == TTarget::Fifo) {
                    EXPECT_EQ(readBack, NewText);
                } else if (target.Target != TTarget::DevNull) {
                    EXPECT_EQ(after.Content, NewText);
                }
                if (target.Target == TTarget::Existing0640) {
                    // The mask drops the file type but keeps the setgid bit, so losing that bit
                    // fails as well as a changed permission.
                    EXPECT_EQ(after.Mode & 07777, 02640u);
                }
                if (target.Target == TTarget::Symlink || target.Target == TTarget::DanglingSymlink) {
                    EXPECT_TRUE(fs::is_symlink(path)); // still a link, to the new file
                    EXPECT_EQ(ReadBytes(dir.File("real.c")), NewText);
                }
                if (target.Target == TTarget::HardLink) {
                    EXPECT_EQ(ReadBytes(dir.File("other.c")), NewText); // one file, two names
                }
            } else {
                // The message names only the kind of failure; the path and the system's reason are
                // in Detail(), which the next test checks.
                EXPECT_EQ(error, fault == TFault::Cancel ? "Operation aborted" : "Stream write error");
                // The other targets are written in place and may hold part of the new text after a
                // fault, so for them only the error and the leftovers are checked.
                if (target.Protected) {
                    EXPECT_EQ(after.Exists, before.Exists);
                    EXPECT_EQ(after.Content, before.Content);
                    EXPECT_EQ(after.Mode, before.Mode);
                }
            }
            EXPECT_TRUE(Leftovers(folder).empty());
            // Deleting out.c needs write permission on its folder, so the folder gets it back
            // before the scratch folder is cleared.
            if (target.Target == TTarget::ReadOnlyFolder)
                ::chmod(folder.c_str(), 0755);
        }
    }
#endif
}

// A write error names the file as the user gave it and the system's reason.
TEST(SaveOutputs, WriteErrorNamesTheFileAndTheReason)
{
    SKIP_ON_WINDOWS("no file size limit (rlimit)");
#ifndef _WIN32
    TScratchDir dir;
    const std::string path = dir.File("out.c");
    // 100 bytes are far below the 30,890 of the text, so the save is certain to hit the limit.
    TFileSizeLimit limit(100);
    try {
        SaveOutputs({Job(path)}, {});
        FAIL() << "nothing thrown";
    } catch (const EWriteError& e) {
        // The words are the system's text for a write beyond the process's file size limit. The
        // path has to be the one given to Job, not that of a temporary file.
        EXPECT_EQ(e.Detail(), path + ": File too large");
    }
#endif
}

TEST(SaveOutputs, NewFileGetsTheUmaskedDefaultMode)
{
    SKIP_ON_WINDOWS("no POSIX modes");
#ifndef _WIN32
    TScratchDir dir;
    // The umask belongs to the whole process, so it is fixed for the save and then put back. A
    // default of 0666 without the bits of 022 gives 0644; a file left at the private 0600 of a
    // typical temporary file would fail here.
    const mode_t old = ::umask(022);
    SaveOutputs({Job(dir.File("out.c"))}, {});
    ::umask(old);
    EXPECT_EQ(Snapshot(dir.File("out.c")).Mode & 07777, 0644u);
#endif
}

// The header and the array land together or not at all.
TEST(SaveOutputs, APairIsReplacedWholeOrNotAtAll)
{
#ifdef _WIN32
    const TFault faults[] = {TFault::Cancel}; // no file size limit to stand for a full disk
#else
    const TFault faults[] = {TFault::FullDisk, TFault::Cancel};
#endif
    for (const TFault fault : faults) {
        // Both orders matter: when the second job fails, the first has already written its text in
        // full, and that text must still not have replaced x.h.
        for (const bool firstFails : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(fault)) + (firstFails ? " first" : " second"));
            TScratchDir dir;
            WriteBytes(dir.File("x.h"), OldText);
            WriteBytes(dir.File("x.c"), OldText);
            // Only the failing job writes enough to reach the limit.
            const std::string small = "small";
            // The job that should succeed writes five bytes, so under the size limit the failure
            // comes from the intended one. Its text also differs from OldText, so a file replaced
            // too early is noticed.
            std::vector<TOutputJob> jobs = {Job(dir.File("x.h"), firstFails ? fault : TFault::None,
                                                firstFails ? NewText : small),
                                            Job(dir.File("x.c"), firstFails ? TFault::None : fault,
                                                firstFails ? small : NewText)};
#ifndef _WIN32
            std::optional<TFileSizeLimit> limit;
            if (fault == TFault::FullDisk)
                limit.emplace(NewText.size() / 2);
#endif
            EXPECT_THROW(SaveOutputs(jobs, {}), EStreamError);
#ifndef _WIN32
            limit.reset();
#endif
            EXPECT_EQ(ReadBytes(dir.File("x.h")), OldText);
            EXPECT_EQ(ReadBytes(dir.File("x.c")), OldText);
            EXPECT_TRUE(Leftovers(dir.File("")).empty());
        }
    }
}

// An unchanged header is left alone, time and all; a changed one replaced.
TEST(SaveOutputs, KeepsAnUnchangedFileAndItsTime)
{
    TScratchDir dir;
    const std::string path = dir.File("x.h");
    TOutputJob job = Job(path);
    job.KeepIfUnchanged = true;
    // The first save creates the file; the flag matters from the second one on, when there is
    // something to compare with.
    SaveOutputs({job}, {});
    // Whole seconds: mingw's library reads file times no finer.
    const fs::file_time_type stamp =
        std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() - std::chrono::hours(1));
    // An hour back, so a file written again during the test would show a clearly different time.
    fs::last_write_time(path, stamp);
    Platform::TFileInfo before, after;
    ASSERT_TRUE(Platform::InfoOfPath(path, before));

    SaveOutputs({job}, {});
    ASSERT_TRUE(Platform::InfoOfPath(path, after));
    EXPECT_EQ(fs::last_write_time(path), stamp);
    // The time alone is not enough: a new file moved onto the path could carry the old time, but
    // it would be another file.
    EXPECT_TRUE(Platform::SameFile(after, before));

    // The old text is a prefix of this one, so a comparison that stopped at the end of the old
    // file would wrongly take the two as equal.
    TOutputJob changed = Job(path, TFault::None, NewText + "more");
    changed.KeepIfUnchanged = true;
    SaveOutputs({changed}, {});
    EXPECT_EQ(ReadBytes(path), NewText + "more");
    EXPECT_TRUE(Leftovers(dir.File("")).empty());
}

// Many saves onto one target at once: the result is one whole text.
TEST(SaveOutputs, ConcurrentSavesLeaveOneWholeText)
{
    TScratchDir dir;
    const std::string path = dir.File("out.c");
    std::vector<std::string> texts;
    // Each text repeats a single letter two million times, so a mixture of two saves, or a text
    // cut short, equals none of the four.
    for (char c : {'a', 'b', 'c', 'd'})
        texts.push_back(std::string(2000000, c));
    std::vector<std::thread> writers;
    for (const std::string& text : texts)
        writers.emplace_back([&, text] { SaveOutputs({Job(path, TFault::None, text)}, {}); });
    for (auto& writer : writers)
        writer.join();
    const std::string result = ReadBytes(path);
    // Which save wins is left open, as the threads finish in no fixed order.
    EXPECT_NE(std::find(texts.begin(), texts.end(), result), texts.end());
    EXPECT_TRUE(Leftovers(dir.File("")).empty());
}

// Files that exist are the same through different spellings, hard links and symlinks. For files
// not yet there the place the path leads to has to decide, so that two outputs aimed at one new
// file are noticed before either is written.
TEST(NameSameFile, SpellingsLinksAndFilesNotYetThere)
{
    TScratchDir dir;
    WriteBytes(dir.File("o.c"), OldText);
    fs::create_hard_link(dir.File("o.c"), dir.File("hard.c"));
    fs::create_directory(dir.File("sub"));
#ifndef _WIN32 // making a symlink takes a privilege there
    fs::create_symlink("o.c", dir.File("link.c"));
    // Read from within sub, this leads to new.c in the scratch folder, a file the test does not
    // create.
    fs::create_symlink("../new.c", dir.File("sub/later.c"));
#endif
    struct TCase {
        std::string A, B;
        bool Same;
    };
    // The spellings through sub/.. need that folder to exist, as it was made above. The last case
    // has the same file name in two folders, which must not count as the same file.
    const TCase cases[] = {
        {dir.File("o.c"), dir.File("./o.c"), true},
        {dir.File("o.c"), dir.File("sub/../o.c"), true},
        {dir.File("o.c"), dir.File("hard.c"), true},
        {dir.File("new.c"), dir.File("./new.c"), true},
#ifdef _WIN32
        {dir.File("o.c"), dir.File("sub\\..\\o.c"), true},
        {dir.File("new.c"), dir.File("sub\\..\\new.c"), true},
#else
        {dir.File("o.c"), dir.File("link.c"), true},
        {dir.File("new.c"), dir.File("sub/later.c"), true}, // a link to where it will be
#endif
        {dir.File("o.c"), dir.File("new.c"), false},
        {dir.File("o.c"), dir.File("sub/o.c"), false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(NameSameFile(c.A, c.B), c.Same) << c.A << " / " << c.B;
}

} // namespace
