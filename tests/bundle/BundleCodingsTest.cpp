// The content-codings of --encodings read back by the real decoders:
// tessaloom-cli bundles a small web folder, a program linked with the bundle
// (dump_codings.c) writes out every coding the header gives, and brotli,
// gzip and zstd (and zlib's inflate, for deflate) must give back each
// file's bytes; a file that does not shrink by an eighth has no coding.
// The tags a server sends: equal for equal bytes, in two bundles too, and
// their own for each coding and content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include <zlib.h>

#include "BundleSupport.h"
#include "tests/object/LinkSupport.h"
#include "tests/support/SkipOnWindows.h"

namespace {

// One file as dump_codings.c tells it.
struct TDumped {
    size_t Index = 0;
    std::string Type;
    std::string Tag;                         // of its identity
    std::map<std::string, std::string> Tags; // of each coding it has
};

// The folder: text that shrinks, binary that shrinks, random bytes and a
// tiny text that do not, an empty file, and a copy of the page.
void MakeWebFolder(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/img");
    std::string page = "<!DOCTYPE html>\n<html><head><title>stations</title></head><body>\n";
    for (int i = 0; i < 400; ++i)
        page += "<tr><td>station " + std::to_string(i) + "</td><td>" + std::to_string(i * 37 % 101) + "</td></tr>\n";
    WriteBytes(folder + "/index.html", page + "</body></html>\n");
    WriteBytes(folder + "/copy-of-index.html", page + "</body></html>\n");
    std::string script;
    for (int i = 0; i < 300; ++i)
        script += "export function f" + std::to_string(i) + "(x) { return x * " + std::to_string(i) + "; }\n";
    WriteBytes(folder + "/app.js", script);
    std::string counters;
    for (uint32_t i = 0; i < 20000; ++i)
        for (int b = 0; b < 4; ++b)
            counters += static_cast<char>(i >> (8 * b));
    WriteBytes(folder + "/data.bin", counters);
    std::mt19937 random(7);
    std::string noise(40000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    WriteBytes(folder + "/img/noise.png", noise);
    WriteBytes(folder + "/tiny.txt", "hi\n");
    WriteBytes(folder + "/empty.css", "");
}

// Bundles `folder` as "web" with `options`, runs the dump program into
// dir/<label>/ and returns what it printed, by path.
std::map<std::string, TDumped> Dump(const TScratchDir& dir, const std::string& label, const std::string& folder,
                                    const std::vector<std::string>& options)
{
    const std::string out = dir.File(label);
    std::filesystem::create_directories(out);
    std::vector<std::string> args{"--bundle", "-n", "web", "-o", out + "/web.o", "--header", out + "/web.h",
                                  "--object", "host"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(folder);
    const TProcessResult made = RunCli(args);
    EXPECT_EQ(made.ExitCode, 0) << made.Err;
    // The decompressor for web_read only: the codings need none.
    const std::vector<std::string> gcc = TargetCompiler("gcc");
    std::vector<std::string> compile(gcc.begin() + 1, gcc.end());
    compile.insert(compile.end(), {"-std=c99", "-Wall", "-Wextra", "-Werror", "-I", out, TESSALOOM_BUNDLE_DUMP_SOURCE,
                                   out + "/web.o", "-o", out + "/dump"});
    const auto compress = std::find(options.begin(), options.end(), "--compress");
    for (const std::string& library : DecompressorLibraries(compress == options.end() ? "" : compress[1]))
        compile.push_back(library);
    RunOk(gcc.front(), compile);
    const TProcessResult run = RunTargetProgram(out + "/dump", {out});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    std::map<std::string, TDumped> files;
    std::stringstream lines(run.Out);
    std::string line;
    for (size_t index = 0; std::getline(lines, line); ++index) {
        std::stringstream fields(line);
        std::string path, field;
        TDumped dumped;
        dumped.Index = index;
        std::getline(fields, path, '\t');
        std::getline(fields, dumped.Type, '\t');
        std::getline(fields, dumped.Tag, '\t');
        while (std::getline(fields, field, '\t'))
            dumped.Tags[field.substr(0, field.find('='))] = field.substr(field.find('=') + 1);
        files[path] = dumped;
    }
    return files;
}

std::string Inflate(const std::string& stream, size_t size)
{
    std::string bytes(size, '\0');
    uLongf n = static_cast<uLongf>(size);
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(bytes.data()), &n, reinterpret_cast<const Bytef*>(stream.data()),
                         static_cast<uLong>(stream.size())),
              Z_OK);
    bytes.resize(n);
    return bytes;
}

// What the decoder of `coding` makes of `encoded`.
std::string Decoded(const std::string& coding, const std::string& encoded, size_t size)
{
    if (coding == "deflate")
        return Inflate(encoded, size);
    const std::string tool = coding == "br" ? "brotli" : coding;
    const TProcessResult run = RunProcess(tool, {"-d", "-c"}, TProcessSetup::WithInput(encoded));
    EXPECT_EQ(run.ExitCode, 0) << tool << ": " << run.Err;
    return run.Out;
}

std::string Listed(const std::map<std::string, std::string>& tags)
{
    std::string text;
    for (const auto& [coding, tag] : tags)
        text += (text.empty() ? "" : ",") + coding;
    return text;
}

struct TCodingsCase {
    const char* Label;
    std::vector<std::string> Options;
    const char* Shrinking; // the codings of the files that shrink
};

TEST(BundleCodings, EveryCodingDecodesToTheFile)
{
    SKIP_ON_WINDOWS("runs Linux compilers and decoders");
    const std::string missing = MissingTool({TargetCompiler("gcc").front(), "brotli", "gzip", "zstd"});
    if (!missing.empty())
        GTEST_SKIP() << missing << " is not installed";
    TScratchDir dir;
    const std::string folder = dir.File("site");
    MakeWebFolder(folder);
    const TCodingsCase cases[] = {
        {"all", {"--encodings", "br,gzip,zstd"}, "br,gzip,zstd"},
        // zlib's stored streams are deflate as they stand.
        {"zlib", {"--compress", "zlib", "--encodings=gzip,br"}, "br,deflate,gzip"},
        // zstd's stored frames are zstd as they stand, with no second frame.
        {"zstd", {"--compress", "zstd", "--encodings", "zstd"}, "zstd"},
        {"stored", {"--compress", "zstd"}, "zstd"},
        {"none", {}, ""},
    };
    std::map<std::string, std::map<std::string, TDumped>> bundles;
    for (const TCodingsCase& c : cases) {
        SCOPED_TRACE(c.Label);
        const std::map<std::string, TDumped> files = Dump(dir, c.Label, folder, c.Options);
        ASSERT_EQ(files.size(), 7u);
        for (const auto& [path, dumped] : files) {
            SCOPED_TRACE(path);
            const std::string original = ReadBytes(folder + "/" + path);
            const std::string prefix = dir.File(c.Label) + "/" + std::to_string(dumped.Index) + ".";
            EXPECT_EQ(ReadBytes(prefix + "identity"), original);
            const bool shrinks = path == "index.html" || path == "copy-of-index.html" || path == "app.js" ||
                                 path == "data.bin";
            EXPECT_EQ(Listed(dumped.Tags), shrinks ? c.Shrinking : "");
            for (const auto& [coding, tag] : dumped.Tags) {
                const std::string encoded = ReadBytes(prefix + coding);
                EXPECT_EQ(Decoded(coding, encoded, original.size()), original) << coding;
                EXPECT_LE(encoded.size(), original.size() - original.size() / 8) << coding;
                if (coding == "zstd") {
                    // A frame of at most 8 MiB window (these are small enough
                    // for one segment), with its checksum, whether made for
                    // the coding or stored.
                    ASSERT_GT(encoded.size(), 5u);
                    const auto descriptor = static_cast<uint8_t>(encoded[4]);
                    EXPECT_NE(descriptor & 0x20, 0) << "single segment";
                    EXPECT_EQ(descriptor & 0x03, 0) << "a dictionary";
                    EXPECT_NE(descriptor & 0x04, 0) << "the checksum";
                }
            }
        }
        bundles[c.Label] = files;
    }

    // The tags: the same bytes give the same tags in every bundle, whatever
    // their path; each content and each coding has its own.
    const TDumped& page = bundles["all"]["index.html"];
    EXPECT_EQ(bundles["all"]["copy-of-index.html"].Tag, page.Tag);
    EXPECT_EQ(bundles["all"]["copy-of-index.html"].Tags, page.Tags);
    for (const char* label : {"zlib", "zstd", "stored", "none"})
        EXPECT_EQ(bundles[label]["index.html"].Tag, page.Tag) << label;
    EXPECT_EQ(bundles["zlib"]["index.html"].Tags.at("br"), page.Tags.at("br"));
    EXPECT_NE(bundles["all"]["app.js"].Tag, page.Tag);
    std::set<std::string> tags{page.Tag};
    for (const auto& [coding, tag] : bundles["zlib"]["index.html"].Tags)
        EXPECT_TRUE(tags.insert(tag).second) << coding << " " << tag;
    EXPECT_TRUE(tags.insert(page.Tags.at("zstd")).second);

    // The types, from the name's extension.
    const std::map<std::string, std::string> types{{"index.html", "text/html"}, {"app.js", "text/javascript"},
                                                   {"data.bin", "application/octet-stream"},
                                                   {"img/noise.png", "image/png"}, {"empty.css", "text/css"},
                                                   {"tiny.txt", "text/plain"}};
    for (const auto& [path, type] : types)
        EXPECT_EQ(bundles["all"][path].Type, type) << path;
}

// --mime-types over the table built in, named in the depfile: a change to
// it builds the bundle again.
TEST(BundleCodings, MimeTypesFileOverTheBuiltInTable)
{
    SKIP_ON_WINDOWS("runs Linux compilers");
    const std::string missing = MissingTool({TargetCompiler("gcc").front()});
    if (!missing.empty())
        GTEST_SKIP() << missing << " is not installed";
    TScratchDir dir;
    const std::string folder = dir.File("site");
    MakeWebFolder(folder);
    const std::string types = dir.Write("web types", "text/x-data bin  # binary data\n");
    const std::map<std::string, TDumped> files =
        Dump(dir, "typed", folder, {"--mime-types", types, "--depfile", dir.File("typed.d")});
    EXPECT_EQ(files.at("data.bin").Type, "text/x-data");
    EXPECT_EQ(files.at("index.html").Type, "text/html");
    EXPECT_NE(ReadBytes(dir.File("typed.d")).find("web\\ types"), std::string::npos) << ReadBytes(dir.File("typed.d"));

    // A table that cannot be read, or that names no type, is a fault of a
    // file (exit 1); the old outputs stay.
    const std::string bad = dir.Write("bad.types", "text/plain txt\n\nnothing here\n");
    for (const auto& [table, reason] : {std::pair<std::string, std::string>{dir.File("missing.types"),
                                                                           "No such file or directory"},
                                        {bad, "line 3: 'nothing' is not a media type (type/subtype)"}}) {
        const TProcessResult run = RunCli({"--bundle", "-n", "web", "-o", dir.File("typed/web.o"), "--header",
                                           dir.File("typed/web.h"), "--mime-types", table, folder});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, "tessaloom-cli: Cannot open file " + table + ": " + reason + "\n");
    }
}

} // namespace
