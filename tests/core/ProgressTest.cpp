// Progress reports and stop requests of a load and of the writer: what they
// are told, that a stop leaves nothing changed, and that a named pipe no one
// writes to can be given up on.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

#include "format/CArrayWriter.h"
#include "tests/support/SkipOnWindows.h"
#include "tests/support/ScratchDir.h"

namespace {

// Records every report; asks to stop at report number `stopAt` (1 for the
// first; 0 never).
class Recorder : public TProgress {
public:
    explicit Recorder(size_t stopAt = 0) : stopAt_(stopAt) {}

    bool Step(int64_t done, int64_t total) override
    {
        reports.push_back({done, total});
        return reports.size() != stopAt_;
    }

    struct Report {
        int64_t done, total;
    };
    std::vector<Report> reports;

private:
    size_t stopAt_;
};

std::string Pattern(size_t count)
{
    std::string bytes(count, '\0');
    for (size_t k = 0; k < count; ++k)
        bytes[k] = static_cast<char>((k * 131) >> 5);
    return bytes;
}

std::string Content(const TMemoryStream& s)
{
    return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

#ifndef _WIN32
// Opens the FIFO for writing and writes `pieces`, pausing before each.
void FeedSlowly(const std::string& fifo, const std::vector<std::string>& pieces)
{
    const int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    for (const std::string& piece : pieces) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_EQ(write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    }
    close(fd);
}
#endif

// A file read in turn is told after every chunk; a large one, read by two
// threads, may have several chunks told at once when the thread that reports
// is kept waiting (on a busy machine, all of them), and the same count told
// again while it waits for the other thread, but never more counts than
// chunks. Either way the counts rise to the size, with the size as total.
TEST(LoadProgress, ReportsEachChunkUpToTheSize)
{
    constexpr size_t Chunk = 8 << 20;
    const struct {
        size_t size;
        size_t fewestReports;
    } cases[] = {
        {Chunk * 2 - 1000, 2}, // read in turn
        {60'000'000, 1}, // read by two threads
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TScratchDir dir;
        const std::string bytes = Pattern(c.size);
        WriteBytes(dir.File("in.bin"), bytes);

        Recorder progress;
        TkelMemoryStream s;
        s.LoadFromFile(dir.File("in.bin"), &progress);
        EXPECT_TRUE(Content(s) == bytes);
        EXPECT_EQ(s.Position(), 0);

        size_t counts = 0;
        int64_t before = 0;
        for (const Recorder::Report& r : progress.reports) {
            EXPECT_EQ(r.total, static_cast<int64_t>(bytes.size()));
            EXPECT_GE(r.done, before);
            counts += r.done > before;
            before = r.done;
        }
        EXPECT_GE(counts, c.fewestReports);
        EXPECT_LE(counts, (c.size + Chunk - 1) / Chunk);
        EXPECT_EQ(before, static_cast<int64_t>(bytes.size()));
    }
}

TEST(LoadProgress, StopKeepsTheOldContent)
{
    TScratchDir dir;
    WriteBytes(dir.File("in.bin"), Pattern(20'000'000));
    WriteBytes(dir.File("small.bin"), "abc");
    TkelMemoryStream s;
    s.Assign("old", 3);
    s.SetPosition(2);

    for (const char* name : {"in.bin", "small.bin"}) {
        Recorder stop(1);
        EXPECT_THROW(s.LoadFromFile(dir.File(name), &stop), EAbort);
        EXPECT_EQ(stop.reports.size(), 1u);
    }
    EXPECT_EQ(Content(s), "old");
    EXPECT_EQ(s.Position(), 2);
}

// Nobody opens the pipe for writing: the load waits, reporting as it does
// (the total unknown), and stops when asked instead of blocking for good.
TEST(LoadProgress, FifoWithoutWriterCanBeStopped)
{
    SKIP_ON_WINDOWS("named pipes (FIFOs) are POSIX only");
#ifndef _WIN32
    TScratchDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    Recorder stop(3);
    TkelMemoryStream s;
    s.Assign("old", 3);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(s.LoadFromFile(fifo, &stop), EAbort);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(stop.reports.size(), 3u);
    for (const Recorder::Report& r : stop.reports) {
        EXPECT_EQ(r.done, 0);
        EXPECT_EQ(r.total, TProgress::UnknownTotal);
    }
    EXPECT_EQ(Content(s), "old");
#endif
}

// A pipe whose writer has gone quiet, on every system: the load waits,
// reporting the bytes so far as it does, and stops when asked. Once the
// writer has written the rest and gone, the next load reads to the end.
TEST(LoadProgress, QuietPipeCanBeStopped)
{
    int fds[2];
#ifdef _WIN32
    ASSERT_EQ(_pipe(fds, 64 * 1024, _O_BINARY), 0);
#else
    ASSERT_EQ(pipe(fds), 0);
#endif
    ASSERT_EQ(write(fds[1], "abc", 3), 3);

    Recorder stop(3);
    TkelMemoryStream s;
    s.Assign("old", 3);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(s.LoadFromHandle(fds[0], "pipe", &stop), EAbort);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(stop.reports.size(), 3u);
    EXPECT_EQ(stop.reports.back().done, 3);
    EXPECT_EQ(stop.reports.back().total, TProgress::UnknownTotal);
    EXPECT_EQ(Content(s), "old");

    ASSERT_EQ(write(fds[1], "def", 3), 3);
    close(fds[1]);
    Recorder progress;
    s.LoadFromHandle(fds[0], "pipe", &progress);
    EXPECT_EQ(Content(s), "def");
    close(fds[0]);
}

// A writer that comes late and writes in pieces: everything arrives, the
// waits in between are reported with the bytes so far.
TEST(LoadProgress, SlowFifoLoadsWhole)
{
    SKIP_ON_WINDOWS("named pipes (FIFOs) are POSIX only");
#ifndef _WIN32
    TScratchDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::string> pieces = {"first ", Pattern(100'000), " last"};
    std::thread writer(FeedSlowly, fifo, pieces);

    Recorder progress;
    TkelMemoryStream s;
    s.LoadFromFile(fifo, &progress);
    writer.join();

    EXPECT_EQ(Content(s), pieces[0] + pieces[1] + pieces[2]);
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.back().done, s.Size());
    bool waitedWithData = false;
    for (const Recorder::Report& r : progress.reports) {
        EXPECT_EQ(r.total, TProgress::UnknownTotal);
        waitedWithData |= r.done == static_cast<int64_t>(pieces[0].size());
    }
    EXPECT_TRUE(waitedWithData);
#endif
}

// Without a progress a FIFO is read as before: blocking until its writer
// is done.
TEST(LoadProgress, FifoWithoutProgressStillLoads)
{
    SKIP_ON_WINDOWS("named pipes (FIFOs) are POSIX only");
#ifndef _WIN32
    TScratchDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer(FeedSlowly, fifo, std::vector<std::string>{"abc", "def"});
    TkelMemoryStream s;
    s.LoadFromFile(fifo);
    writer.join();
    EXPECT_EQ(Content(s), "abcdef");
#endif
}

// Saving to a named pipe never blocks for good: no reader yet, and a reader
// that takes nothing in, are both waited on in steps that can be stopped.
TEST(SaveToPipe, WaitsForALateAndSlowReader)
{
    SKIP_ON_WINDOWS("named pipes (FIFOs) are POSIX only");
#ifndef _WIN32
    TScratchDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes = Pattern(200'000); // several pipe buffers
    std::string arrived;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const int fd = open(fifo.c_str(), O_RDONLY);
        if (fd < 0)
            return;
        char piece[64 * 1024];
        for (;;) {
            // Well over the writer's wait step, even on a busy machine.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const ssize_t n = read(fd, piece, sizeof piece);
            if (n <= 0)
                break;
            arrived.append(piece, static_cast<size_t>(n));
        }
        close(fd);
    });

    Recorder progress;
    {
        TkelFileStream out(fifo, &progress);
        out.WriteBuffer(bytes.data(), bytes.size());
        out.Close();
    }
    reader.join();

    EXPECT_TRUE(arrived == bytes);
    bool waitedForReader = false, waitedWhileWriting = false;
    for (const Recorder::Report& r : progress.reports) {
        EXPECT_EQ(r.total, TProgress::UnknownTotal);
        waitedForReader |= r.done == 0;
        waitedWhileWriting |= r.done > 0 && r.done < static_cast<int64_t>(bytes.size());
    }
    EXPECT_TRUE(waitedForReader);
    EXPECT_TRUE(waitedWhileWriting);
#endif
}

TEST(SaveToPipe, StopsWithoutReader)
{
    SKIP_ON_WINDOWS("named pipes (FIFOs) are POSIX only");
#ifndef _WIN32
    TScratchDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    Recorder stop(3);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(TkelFileStream(fifo, &stop), EAbort);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(stop.reports.size(), 3u);
    for (const Recorder::Report& r : stop.reports) {
        EXPECT_EQ(r.done, 0);
        EXPECT_EQ(r.total, TProgress::UnknownTotal);
    }
#endif
}

TEST(SaveToPipe, StopsWhileTheReaderTakesNothing)
{
    SKIP_ON_WINDOWS("named pipes (FIFOs) are POSIX only");
#ifndef _WIN32
    TScratchDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    Recorder stop(3);
    TkelFileStream out(fifo, &stop);
    const std::string bytes = Pattern(1'000'000);
    EXPECT_THROW(
        {
            out.WriteBuffer(bytes.data(), bytes.size());
            out.Close();
        },
        EAbort);
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(stop.reports.size(), 3u);
    EXPECT_GT(stop.reports.back().done, 0);
    close(reader);
#endif
}

#ifdef _WIN32
// A Windows named pipe, made by the test as its reader: its name, the path
// the save writes to, and the reader's end. The pipe holds 4 KiB.
struct TWindowsPipe {
    TWindowsPipe()
        : Name("\\\\.\\pipe\\tessaloom-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
               std::to_string(counter++))
    {
        const std::wstring wide(Name.begin(), Name.end());
        Reader = ::CreateNamedPipeW(wide.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                    nullptr);
    }
    ~TWindowsPipe() { CloseReader(); }
    void CloseReader()
    {
        if (Reader != INVALID_HANDLE_VALUE)
            ::CloseHandle(Reader);
        Reader = INVALID_HANDLE_VALUE;
    }

    std::string Name;
    HANDLE Reader;
    static inline int counter = 0;
};
#endif

// A pipe on Windows has no event for room to write: a save to one whose
// reader takes nothing still reports and stops, as one to a FIFO does.
TEST(SaveToPipe, WindowsPipeStopsWhileTheReaderTakesNothing)
{
#ifdef _WIN32
    TWindowsPipe pipe;
    ASSERT_NE(pipe.Reader, INVALID_HANDLE_VALUE);
    Recorder stop(3);
    TkelFileStream out(pipe.Name, &stop);
    const std::string bytes = Pattern(1'000'000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(
        {
            out.WriteBuffer(bytes.data(), bytes.size());
            out.Close();
        },
        EAbort);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(out.IsOpen());
    ASSERT_EQ(stop.reports.size(), 3u);
    EXPECT_GT(stop.reports.back().done, 0);
    EXPECT_LT(stop.reports.back().done, static_cast<int64_t>(bytes.size()));
#else
    GTEST_SKIP() << "Windows named pipes; FIFOs are tested above";
#endif
}

// A slow reader gets every byte, with the waits in between reported; a
// reader that leaves fails the save with the reason.
TEST(SaveToPipe, WindowsPipeWaitsForASlowReaderAndFailsWhenItLeaves)
{
#ifdef _WIN32
    const std::string bytes = Pattern(100'000); // many times the pipe's room
    {
        TWindowsPipe pipe;
        ASSERT_NE(pipe.Reader, INVALID_HANDLE_VALUE);
        std::string arrived;
        std::thread reader([&] {
            char piece[16 * 1024];
            for (DWORD got = 0;; arrived.append(piece, got)) {
                // Over the writer's wait step, even on a busy machine.
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                if (!::ReadFile(pipe.Reader, piece, sizeof piece, &got, nullptr) || got == 0)
                    break;
            }
        });
        Recorder progress;
        {
            TkelFileStream out(pipe.Name, &progress);
            out.WriteBuffer(bytes.data(), bytes.size());
            out.Close();
        }
        reader.join();
        EXPECT_TRUE(arrived == bytes) << arrived.size() << " bytes arrived";
        EXPECT_FALSE(progress.reports.empty());
        for (const Recorder::Report& r : progress.reports)
            EXPECT_LT(r.done, static_cast<int64_t>(bytes.size()));
    }
    {
        TWindowsPipe pipe;
        Recorder progress;
        TkelFileStream out(pipe.Name, &progress);
        pipe.CloseReader();
        try {
            out.WriteBuffer(bytes.data(), bytes.size());
            out.Close();
            ADD_FAILURE() << "a save to a pipe whose reader left went through";
        } catch (const EWriteError& e) {
            EXPECT_EQ(e.Detail(), pipe.Name + ": Broken pipe");
        }
    }
#else
    GTEST_SKIP() << "Windows named pipes; FIFOs are tested above";
#endif
}

std::string Write(const std::string& bytes, const SaveOptions& options, TProgress* progress,
                  bool expectStop = false)
{
    TScratchDir dir;
    TkelMemoryStream source;
    source.Assign(bytes.data(), static_cast<int64_t>(bytes.size()));
    {
        TkelFileStream out(dir.File("out.c"));
        if (expectStop)
            EXPECT_THROW(WriteCArray(source, out, options, progress), EAbort);
        else
            WriteCArray(source, out, options, progress);
        out.Close();
    }
    return ReadBytes(dir.File("out.c"));
}

TEST(WriterProgress, ReportsChunksOfValuesWithoutChangingTheText)
{
    const std::string bytes = Pattern(5'000'000);
    for (const bool split : {true, false})
    for (const bool string : {false, true}) {
        SCOPED_TRACE(std::string(split ? "split" : "one line") + (string ? ", string" : ", values"));
        SaveOptions options;
        options.SplitLines = split;
        options.StringLiteral = string;
        options.ValuesPerLine = 7;
        options.PadFile = true;
        options.PadFileBoundary = 16;
        Recorder progress;
        EXPECT_TRUE(Write(bytes, options, &progress) == Write(bytes, options, nullptr));

        ASSERT_GE(progress.reports.size(), 3u);
        int64_t before = 0;
        for (const Recorder::Report& r : progress.reports) {
            EXPECT_EQ(r.total, ValueCount(static_cast<int64_t>(bytes.size()), options));
            EXPECT_GT(r.done, before);
            EXPECT_LT(r.done, r.total);
            before = r.done;
        }
    }
}

TEST(WriterProgress, StopLeavesTheTextWrittenSoFar)
{
    const std::string bytes = Pattern(5'000'000);
    const std::string whole = Write(bytes, SaveOptions{}, nullptr);
    Recorder stop(2);
    const std::string part = Write(bytes, SaveOptions{}, &stop, true);
    EXPECT_EQ(stop.reports.size(), 2u);
    EXPECT_GT(part.size(), 0u);
    EXPECT_LT(part.size(), whole.size());
    EXPECT_TRUE(whole.compare(0, part.size(), part) == 0);
}

} // namespace
