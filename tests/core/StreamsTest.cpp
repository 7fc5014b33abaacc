#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#else
#include <sys/resource.h>
#endif

#include "ReadSources.h"
#include "tests/support/SkipOnWindows.h"
#include "tests/support/ScratchDir.h"
#include "io/kelStreams.h"

#ifndef O_BINARY
#define O_BINARY 0 // POSIX files have no text mode to leave
#endif

namespace {

int MakePipe(int fds[2])
{
#ifdef _WIN32
    return _pipe(fds, 64 * 1024, _O_BINARY);
#else
    return pipe(fds);
#endif
}

template <typename Fn>
std::string MessageOf(Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

TEST(MemoryStream, ReadsBytesUnsignedAndSigned)
{
    TkelMemoryStream s;
    const uint8_t bytes[] = {0xFF, 0x80, 0x7F};
    s.Assign(bytes, sizeof bytes);

    uint8_t u = 0;
    int8_t i = 0;
    s.ReadByte(u);
    EXPECT_EQ(u, 255);
    s.SetPosition(0);
    s.ReadShortInt(i);
    EXPECT_EQ(i, -1);
    s.ReadByte(u);
    EXPECT_EQ(u, 128);
    s.SetPosition(1);
    s.ReadShortInt(i);
    EXPECT_EQ(i, -128);
    s.ReadShortInt(i);
    EXPECT_EQ(i, 127);
    EXPECT_EQ(s.Position(), 3);
}

TEST(MemoryStream, ReadAtTheEndFailsAndLeavesPositionAndValue)
{
    TkelMemoryStream s;
    const uint8_t bytes[] = {1, 2};
    s.Assign(bytes, sizeof bytes);
    s.SetPosition(2);

    uint8_t u = 42;
    EXPECT_EQ(MessageOf([&] { s.ReadByte(u); }), "Stream read error");
    int8_t i = 42;
    EXPECT_THROW(s.ReadShortInt(i), EReadError);
    EXPECT_EQ(u, 42);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(s.Position(), 2);

    s.Clear();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_THROW(s.ReadByte(u), EReadError);
}

TEST(MemoryStream, MoveTakesTheContentAndLeavesTheSourceEmpty)
{
    TkelMemoryStream source;
    source.Assign("abc", 3);
    source.SetPosition(1);
    TkelMemoryStream target;
    target.Assign("old", 3);

    target = std::move(source);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.Memory()), 3), "abc");
    EXPECT_EQ(target.Position(), 1);
    TkelMemoryStream constructed(std::move(target));
    EXPECT_EQ(constructed.Size(), 3);
    for (TkelMemoryStream* empty : {&source, &target}) {
        EXPECT_EQ(empty->Size(), 0);
        EXPECT_EQ(empty->Position(), 0);
        uint8_t byte = 0;
        EXPECT_THROW(empty->ReadByte(byte), EReadError);
    }
}

TEST(MemoryStream, LoadsAWholeFileAndRewinds)
{
    TScratchDir dir;
    std::string bytes(300000, '\0');
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>(k * 7);
    WriteBytes(dir.File("in.bin"), bytes);
    WriteBytes(dir.File("empty.bin"), "");

    TkelMemoryStream s;
    s.LoadFromFile(dir.File("in.bin"));
    ASSERT_EQ(s.Size(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), bytes.size()), bytes);

    s.LoadFromFile(dir.File("empty.bin"));
    EXPECT_EQ(s.Size(), 0);
}

std::string Content(const TMemoryStream& s)
{
    return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// A pipe has no size: the stream grows while reading, from malloc's memory
// into huge-page mappings that move as they grow. Sizes around each step.
TEST(MemoryStream, LoadsAPipeToItsEndAcrossEveryGrowthStep)
{
    constexpr size_t KiB = 1024, MiB = 1024 * KiB;
    for (const size_t size :
         {size_t{0}, 64 * KiB, 64 * KiB + 1, 2 * MiB - 1, 2 * MiB, 2 * MiB + 1, 9 * MiB + 3}) {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size, static_cast<uint32_t>(size));
        int fds[2];
        ASSERT_EQ(MakePipe(fds), 0);
        std::thread writer([&] {
            const char* p = bytes.data();
            size_t left = bytes.size();
            while (left > 0) {
                const ssize_t n = write(fds[1], p, left);
                if (n <= 0)
                    break;
                p += n;
                left -= static_cast<size_t>(n);
            }
            close(fds[1]);
        });

        TkelMemoryStream s;
        s.LoadFromHandle(fds[0], "-");
        writer.join();
        close(fds[0]);
        ASSERT_EQ(s.Size(), static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(s.Position(), 0);
        EXPECT_TRUE(Content(s) == bytes);
    }
}

// A large file is read into memory of its own (by two threads, in chunks
// of 8 MiB, the last one short here): writing the file afterwards leaves the
// loaded bytes as they were.
TEST(MemoryStream, LargeFileIsAPrivateCopy)
{
    TScratchDir dir;
    const std::string path = dir.File("large.bin");
    const std::string bytes = Pattern(3 * 8 * 1024 * 1024 + 5, 7);
    WriteBytes(path, bytes);

    TkelMemoryStream s;
    s.LoadFromFile(path);
    ASSERT_EQ(s.Size(), static_cast<int64_t>(bytes.size()));
    EXPECT_TRUE(Content(s) == bytes);

    const std::string other(bytes.size(), 'o');
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.write(other.data(), static_cast<std::streamsize>(other.size())).flush());
    file.close();
    ASSERT_EQ(ReadBytes(path), other);
    EXPECT_TRUE(Content(s) == bytes);
}

// A handle that was read from already (standard input redirected from a
// file, after another program took its head) gives the rest of the file,
// and is left at its end.
TEST(MemoryStream, HandleLoadsFromWhereItStands)
{
    TScratchDir dir;
    const std::string path = dir.File("large.bin");
    const std::string bytes = Pattern(2 * 8 * 1024 * 1024 + 3, 11);
    WriteBytes(path, bytes);
    for (const off_t start : {off_t{0}, off_t{1000}}) {
        const int fd = open(path.c_str(), O_RDONLY | O_BINARY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(lseek(fd, start, SEEK_SET), start);
        TkelMemoryStream s;
        s.LoadFromHandle(fd, "-");
        EXPECT_TRUE(Content(s) == bytes.substr(static_cast<size_t>(start)));
        EXPECT_EQ(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(bytes.size()));
        close(fd);
    }
}

TEST(MemoryStream, LoadFailuresNameThePathAndKeepTheOldContent)
{
    TScratchDir dir;
    TkelMemoryStream s;
    const uint8_t old[] = {9, 8, 7};
    s.Assign(old, sizeof old);
    s.SetPosition(1);

    const std::string missing = dir.File("missing.bin");
    EXPECT_EQ(MessageOf([&] { s.LoadFromFile(missing); }), "Cannot open file " + missing);

    const std::string folder = dir.File("folder");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(MessageOf([&] { s.LoadFromFile(folder); }), "Cannot open file " + folder);

    // Sparse: one byte over the limit costs no disk, and must be refused
    // before any memory is taken for it.
    const std::string huge = dir.File("huge.bin");
    WriteBytes(huge, "");
    std::filesystem::resize_file(huge, uint64_t{1} << 31);
    EXPECT_EQ(MessageOf([&] { s.LoadFromFile(huge); }), "Out of memory while expanding memory stream");

#ifndef _WIN32 // no POSIX permissions there
    if (geteuid() != 0) { // root reads whatever the mode says
        const std::string locked = dir.File("locked.bin");
        WriteBytes(locked, "secret");
        chmod(locked.c_str(), 0);
        EXPECT_EQ(MessageOf([&] { s.LoadFromFile(locked); }), "Cannot open file " + locked);
    }
#endif

    ASSERT_EQ(s.Size(), 3);
    EXPECT_EQ(s.Memory()[0], 9);
    EXPECT_EQ(s.Position(), 1);
}

// A file past the limit is refused for its size, the same in a 32-bit build:
// without 64-bit file offsets there, one of 2 GiB or more could not even be
// opened ("Value too large for defined data type"). 3 GiB still fits in a
// 32-bit size_t, and 4 GiB + 5 wraps to 5 bytes in one. Sparse, so they cost
// no disk where the file system has holes.
TEST(MemoryStream, FilesPastTheLimitAreRefusedForTheirSizeInEveryBuild)
{
    TScratchDir dir;
    TkelMemoryStream s;
    s.Assign("old", 3);
    for (const uint64_t size : {uint64_t{1} << 31, uint64_t{3} << 30, (uint64_t{1} << 32) + 5}) {
        SCOPED_TRACE(size);
        const std::string path = dir.File("large.bin");
        WriteBytes(path, "");
        std::error_code error;
        std::filesystem::resize_file(path, size, error);
        if (error)
            GTEST_SKIP() << "the scratch folder's file system cannot hold a file of " << size
                         << " bytes: " << error.message();
        EXPECT_EQ(MessageOf([&] { s.LoadFromFile(path); }), "Out of memory while expanding memory stream");
        std::filesystem::remove(path);
    }
    EXPECT_EQ(s.Size(), 3);
}

TEST(FileStream, CreatesOrTruncatesAndWritesStringsUpToNul)
{
    TScratchDir dir;
    const std::string path = dir.File("out.c");
    WriteBytes(path, "old content that must go");
    {
        TkelFileStream out(path);
        EXPECT_EQ(ReadBytes(path), ""); // emptied before anything is written
        out.WriteString("");
        out.WriteString("abc");
        out.WriteString(std::string("de\0fg", 5));
        out.WriteString(std::string("\0xyz", 4));
        out.WriteString("\xff\t");
        out.Close();
    }
    EXPECT_EQ(ReadBytes(path), "abcde\xff\t");
}

TEST(FileStream, DestructorFlushesWhatWasWritten)
{
    TScratchDir dir;
    const std::string path = dir.File("out.c");
    {
        TkelFileStream out(path);
        out.WriteString("kept");
    }
    EXPECT_EQ(ReadBytes(path), "kept");
}

TEST(FileStream, CreateFailureNamesThePathAsPassed)
{
    TScratchDir dir;
    const std::string path = dir.File("no/such/dir/out.c");
    EXPECT_EQ(MessageOf([&] { TkelFileStream out(path); }), "Cannot create file " + path);
    EXPECT_EQ(MessageOf([&] { TkelFileStream out(dir.File("")); }), "Cannot create file " + dir.File(""));
}

TEST(FileStream, FullDiskFailsAtTheFlushOfCloseAndEndsClosed)
{
    SKIP_ON_WINDOWS("no device like /dev/full");
    TkelFileStream out("/dev/full");
    out.WriteString("small enough to stay in the buffer");
    EXPECT_EQ(MessageOf([&] { out.Close(); }), "Stream write error");
    EXPECT_FALSE(out.IsOpen());
    EXPECT_NO_THROW(out.Close());
    EXPECT_THROW(out.WriteBuffer("x", 1), EWriteError); // nothing is written after a failure
}

TEST(FileStream, FullDiskFailsDuringALargeWrite)
{
    SKIP_ON_WINDOWS("no device like /dev/full");
    TkelFileStream out("/dev/full");
    const std::string big(TFileStream::BufferSize * 2, 'x');
    EXPECT_THROW(out.WriteBuffer(big.data(), big.size()), EWriteError);
    EXPECT_FALSE(out.IsOpen());
}

// A file size limit makes write() fail part-way on an ordinary file, so the
// text before the failure can be checked, and then the same path saved again.
TEST(FileStream, PartialWriteKeepsWhatWasWrittenAndThePathStaysUsable)
{
    SKIP_ON_WINDOWS("no file size limit (rlimit)");
#ifndef _WIN32
    TScratchDir dir;
    const std::string path = dir.File("out.c");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    std::string message;
    {
        TkelFileStream out(path);
        const std::string text(5000, 'a');
        out.WriteString(text);
        message = MessageOf([&] { out.Close(); });
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(ReadBytes(path), std::string(1000, 'a'));

    TkelFileStream again(path);
    again.WriteString("fresh");
    again.Close();
    EXPECT_EQ(ReadBytes(path), "fresh");
#endif
}

TEST(FileStream, AdoptedHandleIsWrittenButNotClosed)
{
    TScratchDir dir;
    const std::string path = dir.File("adopted.txt");
    WriteBytes(path, "head:");
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_BINARY);
    ASSERT_GE(fd, 0);
    {
        TkelFileStream out(TFileStream::AdoptHandle{}, fd);
        out.WriteString("tail");
        out.Close();
    }
    EXPECT_EQ(write(fd, "!", 1), 1); // still open
    close(fd);
    EXPECT_EQ(ReadBytes(path), "head:tail!");
}

// A file that another program shortens or lengthens while it is read fails
// the load, naming the file, instead of giving an array of a length the
// file never had. The change is made at the first progress report, after
// the first chunk is in.
TEST(MemoryStream, FileChangedWhileReadFailsTheLoad)
{
    class ChangeAtFirstStep : public TProgress {
    public:
        ChangeAtFirstStep(std::string path, off_t newSize) : path_(std::move(path)), newSize_(newSize) {}
        bool Step(int64_t, int64_t) override
        {
            if (!done_) {
                std::filesystem::resize_file(path_, static_cast<uintmax_t>(newSize_));
            }
            done_ = true;
            return true;
        }

    private:
        std::string path_;
        off_t newSize_;
        bool done_ = false;
    };

    TScratchDir dir;
    const std::string path = dir.File("input.bin");
    const off_t size = 3 * 8 * 1024 * 1024;
    for (const off_t newSize : {size / 3 + 5, size * 2}) {
        SCOPED_TRACE(newSize);
        WriteBytes(path, Pattern(static_cast<size_t>(size), 5));
        ChangeAtFirstStep change(path, newSize);
        TkelMemoryStream s;
        EXPECT_EQ(MessageOf([&] { s.LoadFromFile(path, &change); }), "Cannot open file " + path);
        EXPECT_EQ(s.Size(), 0);
    }
}

// A file whose stated size is not its length, as every file under /sys
// states 4096 bytes: what it holds loads, as a second read of it confirms.
TEST(MemoryStream, FileStatingAnotherSizeLoadsWhatItHolds)
{
    std::string path;
    for (const char* candidate : {"/sys/devices/system/cpu/online", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
        std::error_code error;
        const auto stated = std::filesystem::file_size(candidate, error);
        std::ifstream in(candidate, std::ios::binary);
        const std::string held{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!error && in && stated != held.size()) {
            path = candidate;
            break;
        }
    }
    if (path.empty())
        GTEST_SKIP() << "no file here states a size other than its length (as /sys does on Linux)";

    TkelMemoryStream s;
    s.LoadFromFile(path);
    EXPECT_TRUE(Content(s) == ReadBytes(path));
    EXPECT_GT(s.Size(), 0);
}

} // namespace
