// web-server: serves the page of site/ from the bundle "site" compiled into
// it, on 127.0.0.1 only.
//
//   web-server [--port N] [--log]
//
// N = 0 (the default) picks a free port. The first line it prints is its
// address, "http://127.0.0.1:PORT/"; it serves until it is interrupted.
// With --log, each response is a line on standard error: the method, the
// path, the status and the content-coding sent. GET and HEAD; a path is percent-decoded,
// its query left off, and one with a ".." part or a NUL is refused (400);
// "/" and a folder's path ending in "/" give its index.html, a folder's
// path without it a redirect there; a missing file 404. Each file goes in
// the content-coding that the bundle's negotiation picks for the request's
// Accept-Encoding (406 when it accepts none stored), its stored bytes sent
// as they are, with Content-Type, a strong ETag (If-None-Match gives 304),
// Last-Modified (If-Modified-Since gives 304) and Vary: Accept-Encoding.
// Identity responses take a single Range (206, 416); those of compressed
// files are decoded as they are sent, a piece at a time.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "HttpDate.h"
#include "site.h"

namespace {

constexpr size_t StreamPiece = 64 * 1024;

// A percent-decoded path; false for a malformed escape.
bool PercentDecode(std::string_view raw, std::string& path)
{
    path.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            path += raw[i];
            continue;
        }
        if (i + 2 >= raw.size())
            return false;
        const auto hex = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        const int high = hex(raw[i + 1]), low = hex(raw[i + 2]);
        if (high < 0 || low < 0)
            return false;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Whether `path` (without its leading '/') may be served: no NUL, no ".."
// part.
bool Allowed(std::string_view path)
{
    if (path.find('\0') != std::string_view::npos)
        return false;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Whether If-None-Match's list holds `etag` by the weak comparison (RFC
// 9110 section 13.1.2), or is "*".
bool NoneMatchHolds(std::string_view list, std::string_view etag)
{
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(',', start);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view tag = Trimmed(list.substr(start, end - start));
        if (tag == "*")
            return true;
        if (tag.substr(0, 2) == "W/")
            tag.remove_prefix(2);
        if (tag == etag)
            return true;
        start = end + 1;
    }
    return false;
}

// A single byte range of "bytes=FIRST-LAST", "bytes=FIRST-" or
// "bytes=-SUFFIX" (RFC 9110 section 14.1.2).
enum class TRange { None, Satisfiable, Unsatisfiable };

TRange ParseRange(const char* header, uint64_t size, uint64_t& first, uint64_t& last)
{
    std::string_view text = header;
    if (text.substr(0, 6) != "bytes=")
        return TRange::None;
    text = Trimmed(text.substr(6));
    if (text.find(',') != std::string_view::npos)
        return TRange::None; // several ranges: the whole file is as good an answer
    const size_t dash = text.find('-');
    if (dash == std::string_view::npos)
        return TRange::None;
    // Digits only; a number past any file's size stays past it.
    const auto number = [](std::string_view digits, uint64_t& value) {
        if (digits.empty())
            return false;
        value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return false;
            value = value > UINT64_MAX / 10 - 1 ? UINT64_MAX : value * 10 + static_cast<uint64_t>(c - '0');
        }
        return true;
    };
    const std::string_view from = text.substr(0, dash), to = text.substr(dash + 1);
    if (from.empty()) {
        uint64_t suffix = 0;
        if (!number(to, suffix))
            return TRange::None;
        if (suffix == 0 || size == 0)
            return TRange::Unsatisfiable;
        first = suffix >= size ? 0 : size - suffix;
        last = size - 1;
        return TRange::Satisfiable;
    }
    if (!number(from, first))
        return TRange::None;
    if (to.empty()) {
        last = size - 1;
    } else if (!number(to, last) || last < first) {
        return TRange::None;
    }
    if (first >= size)
        return TRange::Unsatisfiable;
    if (last >= size)
        last = size - 1;
    return TRange::Satisfiable;
}

// An identity body decoded as it is sent, from `Skip` bytes on.
struct TDecoding {
    site_stream* Stream;
    uint64_t Skip;
};

ssize_t ReadDecoded(void* cls, uint64_t /*position*/, char* buffer, size_t max)
{
    auto* decoding = static_cast<TDecoding*>(cls);
    while (decoding->Skip > 0) {
        char scratch[4096];
        const size_t want = decoding->Skip < sizeof scratch ? static_cast<size_t>(decoding->Skip) : sizeof scratch;
        const size_t n = site_stream_read(decoding->Stream, scratch, want);
        if (n == 0)
            return MHD_CONTENT_READER_END_WITH_ERROR;
        decoding->Skip -= n;
    }
    const size_t n = site_stream_read(decoding->Stream, buffer, max);
    if (n > 0)
        return static_cast<ssize_t>(n);
    return site_stream_error(decoding->Stream) ? MHD_CONTENT_READER_END_WITH_ERROR : MHD_CONTENT_READER_END_OF_STREAM;
}

void FreeDecoding(void* cls)
{
    auto* decoding = static_cast<TDecoding*>(cls);
    site_close(decoding->Stream);
    delete decoding;
}

bool Logging = false;
// The request being answered: each connection has a thread of its own.
thread_local const char* CurrentMethod = "";
thread_local const char* CurrentUrl = "";

MHD_Result Send(MHD_Connection* connection, unsigned status, MHD_Response* response)
{
    if (response == nullptr)
        return MHD_NO;
    if (Logging) {
        const char* coding = MHD_get_response_header(response, MHD_HTTP_HEADER_CONTENT_ENCODING);
        std::fprintf(stderr, "%s %s %u %s\n", CurrentMethod, CurrentUrl, status, coding ? coding : "identity");
    }
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Result SendText(MHD_Connection* connection, unsigned status, const char* text)
{
    MHD_Response* response =
        MHD_create_response_from_buffer(std::strlen(text), const_cast<char*>(text), MHD_RESPMEM_PERSISTENT);
    if (response != nullptr)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain; charset=utf-8");
    return Send(connection, status, response);
}

const char* Header(MHD_Connection* connection, const char* name)
{
    return MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
}

MHD_Result Answer(void* /*cls*/, MHD_Connection* connection, const char* url, const char* method,
                  const char* /*version*/, const char* /*upload*/, size_t* /*uploadSize*/, void** /*state*/)
{
    CurrentMethod = method;
    CurrentUrl = url;
    const bool head = std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0;
    if (!head && std::strcmp(method, MHD_HTTP_METHOD_GET) != 0) {
        MHD_Response* response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
        return Send(connection, MHD_HTTP_METHOD_NOT_ALLOWED, response);
    }

    // The path as the request wrote it: the server leaves the escapes in
    // place (see RawUrl), so a NUL or a '/' written as an escape is seen.
    std::string path;
    if (url[0] != '/' || !PercentDecode(url + 1, path) || !Allowed(path))
        return SendText(connection, MHD_HTTP_BAD_REQUEST, "Bad request\n");
    if (path.empty() || path.back() == '/')
        path += "index.html";
    const site_file* file = site_find_n(path.data(), path.size());
    if (file == nullptr) {
        // A folder's path without its '/': relative links need it.
        const std::string index = path + "/index.html";
        if (site_find_n(index.data(), index.size()) != nullptr) {
            MHD_Response* response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
            MHD_add_response_header(response, MHD_HTTP_HEADER_LOCATION, (std::string(url) + "/").c_str());
            return Send(connection, MHD_HTTP_MOVED_PERMANENTLY, response);
        }
        return SendText(connection, MHD_HTTP_NOT_FOUND, "Not found\n");
    }

    const char* coding = site_negotiate(file, Header(connection, MHD_HTTP_HEADER_ACCEPT_ENCODING));
    if (coding == nullptr)
        return SendText(connection, MHD_HTTP_NOT_ACCEPTABLE, "None of the accepted content-codings is stored\n");
    const bool identity = std::strcmp(coding, "identity") == 0;
    const std::string etag = site_etag(file, coding);
    const int64_t modified = site_mtime(file);
    const std::string lastModified = modified > 0 ? FormatHttpDate(modified) : std::string();

    const auto addValidators = [&](MHD_Response* response) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_ETAG, etag.c_str());
        MHD_add_response_header(response, MHD_HTTP_HEADER_VARY, "Accept-Encoding");
        if (!lastModified.empty())
            MHD_add_response_header(response, MHD_HTTP_HEADER_LAST_MODIFIED, lastModified.c_str());
    };

    // Conditional requests (RFC 9110 section 13.2.2): If-None-Match, and
    // If-Modified-Since only without it.
    bool notModified = false;
    if (const char* noneMatch = Header(connection, MHD_HTTP_HEADER_IF_NONE_MATCH)) {
        notModified = NoneMatchHolds(noneMatch, etag);
    } else if (const char* since = Header(connection, MHD_HTTP_HEADER_IF_MODIFIED_SINCE)) {
        int64_t seconds = 0;
        notModified = modified > 0 && ParseHttpDate(since, seconds) && modified <= seconds;
    }
    if (notModified) {
        MHD_Response* response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        addValidators(response);
        return Send(connection, MHD_HTTP_NOT_MODIFIED, response);
    }

    const uint64_t size = identity ? site_size(file) : 0;
    uint64_t first = 0, last = size == 0 ? 0 : size - 1;
    TRange range = TRange::None;
    if (identity && !head) {
        const char* rangeHeader = Header(connection, MHD_HTTP_HEADER_RANGE);
        const char* ifRange = Header(connection, MHD_HTTP_HEADER_IF_RANGE);
        // If-Range: the range only while the file is the one the client
        // has, by the strong comparison of its tag, or by its exact date.
        const bool current = ifRange == nullptr || etag == ifRange || (!lastModified.empty() && lastModified == ifRange);
        if (rangeHeader != nullptr && current)
            range = ParseRange(rangeHeader, size, first, last);
    }
    if (range == TRange::Unsatisfiable) {
        MHD_Response* response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_RANGE, ("bytes */" + std::to_string(size)).c_str());
        addValidators(response);
        return Send(connection, MHD_HTTP_RANGE_NOT_SATISFIABLE, response);
    }
    const uint64_t length = range == TRange::Satisfiable ? last - first + 1 : size;

    MHD_Response* response = nullptr;
    if (!identity) {
        size_t encodedSize = 0;
        const unsigned char* bytes = site_encoded(file, coding, &encodedSize);
        response = MHD_create_response_from_buffer(encodedSize, const_cast<unsigned char*>(bytes),
                                                   MHD_RESPMEM_PERSISTENT);
    } else if (const unsigned char* bytes = site_data(file)) {
        response = MHD_create_response_from_buffer(static_cast<size_t>(length),
                                                   const_cast<unsigned char*>(bytes + first), MHD_RESPMEM_PERSISTENT);
    } else {
        site_stream* stream = site_open(file);
        if (stream == nullptr)
            return SendText(connection, MHD_HTTP_INTERNAL_SERVER_ERROR, "Cannot read the file\n");
        auto* decoding = new TDecoding{stream, first};
        response = MHD_create_response_from_callback(length, StreamPiece, ReadDecoded, decoding, FreeDecoding);
        if (response == nullptr)
            FreeDecoding(decoding);
    }
    if (response == nullptr)
        return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, site_mime(file));
    if (!identity)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_ENCODING, coding);
    else
        MHD_add_response_header(response, MHD_HTTP_HEADER_ACCEPT_RANGES, "bytes");
    addValidators(response);
    if (range == TRange::Satisfiable) {
        const std::string contentRange =
            "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_RANGE, contentRange.c_str());
        return Send(connection, MHD_HTTP_PARTIAL_CONTENT, response);
    }
    return Send(connection, MHD_HTTP_OK, response);
}

// Leaves the request's path as it came: Answer decodes it itself.
size_t RawUrl(void* /*cls*/, MHD_Connection* /*connection*/, char* uri)
{
    return std::strlen(uri);
}

int Usage()
{
    std::fputs("usage: web-server [--port N] [--log]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    long port = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--log") == 0) {
            Logging = true;
            continue;
        }
        if (std::strcmp(argv[i], "--port") != 0 || i + 1 == argc)
            return Usage();
        char* end = nullptr;
        port = std::strtol(argv[++i], &end, 10);
        if (*argv[i] == '\0' || *end != '\0' || port < 0 || port > 65535)
            return Usage();
    }

    // The daemon's threads are started with these signals blocked, so they
    // reach the sigwait below.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    MHD_Daemon* daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_ERROR_LOG, 0, nullptr, nullptr,
        Answer, nullptr, MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address), MHD_OPTION_UNESCAPE_CALLBACK,
        RawUrl, nullptr, MHD_OPTION_END);
    if (daemon == nullptr) {
        std::fprintf(stderr, "web-server: cannot listen on 127.0.0.1:%ld\n", port);
        return 1;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    std::printf("http://127.0.0.1:%u/\n", info != nullptr ? static_cast<unsigned>(info->port) : 0u);
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stop, &signal);
    MHD_stop_daemon(daemon);
    return 0;
}
