// libFuzzer target: any Accept-Encoding value, of any bytes, negotiated
// for a made-up file (tests/bundle/NegotiateStub.h) whose codings and sizes
// the first bytes choose. Half the inputs are taken as they are; in the
// other half each byte from 0x80 up stands for a piece of the grammar
// ("gzip", ";q=0.", ...), so that random bytes reach the weights and the
// codings. The value is held in a block of exactly its length and its
// NUL, so a read past the NUL is a sanitizer's report; the answer must be
// that of a plain reference spelled after RFC 9110's grammar here, element
// by element, and a coding the file has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

// clang-format off
#include "tests/bundle/NegotiateStub.h"
#include "bundle/runtime/BundleNegotiate.h"
// clang-format on

namespace {

const char* const Names[] = {"identity", "br", "gzip", "zstd", "deflate"};
const char* const Pieces[] = {"identity", "br", "gzip", "zstd", "deflate", "x-gzip", "*", "GZip", "compress",
                              ";q=", ";q=0", ";q=1", ";q=0.", ";q=1.", "0.5", "1.000", "0.001", ", ", " ; ",
                              "\t", "Q=", "q=0.9999", ";q=1.001"};

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool Token(std::string_view text)
{
    constexpr std::string_view Marks = "!#$%&'*+-.^_`|~";
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              Marks.find(c) != std::string_view::npos))
            return false;
    return !text.empty();
}

// qvalue = ( "0" [ "." 0*3DIGIT ] ) / ( "1" [ "." 0*3("0") ] ), in
// thousandths; -1 for anything else.
int Weight(std::string_view q)
{
    if (q.empty() || (q[0] != '0' && q[0] != '1'))
        return -1;
    if (q.size() == 1)
        return q[0] == '1' ? 1000 : 0;
    if (q[1] != '.' || q.size() > 5)
        return -1;
    int value = q[0] == '1' ? 1000 : 0, scale = 100;
    for (const char c : q.substr(2)) {
        if (c < '0' || c > '9' || (value == 1000 && c != '0'))
            return -1;
        value += (c - '0') * scale;
        scale /= 10;
    }
    return value;
}

// The coding of a token (identity 0 ... deflate 4, "*" 5), or -1.
int Coding(std::string_view token)
{
    std::string lower(token);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (lower == "x-gzip")
        return 2;
    if (lower == "*")
        return 5;
    for (int i = 0; i < 5; ++i)
        if (lower == Names[i])
            return i;
    return -1;
}

const char* Reference(const TSLNAME_file& file, std::string_view value)
{
    int weights[6] = {-1, -1, -1, -1, -1, -1};
    for (size_t start = 0; start <= value.size();) {
        size_t end = value.find(',', start);
        if (end == std::string_view::npos)
            end = value.size();
        const std::string_view element = Trimmed(value.substr(start, end - start));
        start = end + 1;
        const size_t semicolon = element.find(';');
        const std::string_view token = Trimmed(element.substr(0, semicolon));
        int weight = 1000;
        if (semicolon != std::string_view::npos) {
            const std::string_view parameter = Trimmed(element.substr(semicolon + 1));
            weight = parameter.size() >= 2 && (parameter[0] == 'q' || parameter[0] == 'Q') && parameter[1] == '='
                         ? Weight(parameter.substr(2))
                         : -1;
        }
        const int coding = Token(token) && weight >= 0 ? Coding(token) : -1;
        if (coding >= 0 && weight > weights[coding])
            weights[coding] = weight;
    }
    int best = -1, bestWeight = -1;
    size_t bestSize = 0;
    for (int i = 0; i < 5; ++i) {
        int weight = weights[i] >= 0 ? weights[i] : weights[5];
        if (weight < 0 && i == 0)
            weight = 0; // unnamed identity: accepted, after every coding named
        else if (weight <= 0)
            continue;
        const size_t size = i == 0 ? file.TSLNAME_size_ : file.TSLNAME_coded_[i - 1];
        if (size == 0 && i > 0)
            continue;
        if (weight > bestWeight || (weight == bestWeight && size < bestSize)) {
            best = i;
            bestWeight = weight;
            bestSize = size;
        }
    }
    return best >= 0 ? Names[best] : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    // The codings the file has and their sizes, near the original's so
    // that ties and codings no smaller than it come up.
    TSLNAME_file file{};
    file.TSLNAME_size_ = 1 + data[1] % 8;
    for (int i = 0; i < 4; ++i)
        file.TSLNAME_coded_[i] = (data[0] >> i & 1) ? 1 + data[2 + i] % 8 : 0;
    std::string text;
    for (size_t i = 6; i < size && data[i] != 0; ++i)
        if ((data[0] & 0x80) != 0 && data[i] >= 0x80)
            text += Pieces[data[i] % std::size(Pieces)];
        else
            text += static_cast<char>(data[i]);
    const size_t length = text.size();
    const std::unique_ptr<char[]> value(new char[length + 1]);
    std::memcpy(value.get(), text.c_str(), length + 1);

    const char* sent = TSLNAME_negotiate(&file, value.get());
    const char* expected = Reference(file, std::string_view(value.get(), length));
    if ((sent == nullptr) != (expected == nullptr) || (sent != nullptr && std::strcmp(sent, expected) != 0))
        std::abort();
    if (sent != nullptr && std::strcmp(sent, "identity") != 0 && TSLNAME_encoded(&file, sent, nullptr) == nullptr)
        std::abort(); // a coding the file does not have
    if (TSLNAME_negotiate(&file, nullptr) != TSLNAME_negotiate(&file, "identity") ||
        TSLNAME_negotiate(nullptr, value.get()) != nullptr)
        std::abort();
    return 0;
}
