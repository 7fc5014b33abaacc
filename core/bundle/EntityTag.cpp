#include "bundle/EntityTag.h"

namespace {

// The hash's bytes that go into a tag: 128 bits, 22 characters.
constexpr size_t TagBytes = 16;

// base64url (RFC 4648, section 5) without padding: the characters a quoted
// entity tag takes, with no '+', '/' or '='.
std::string Base64Url(const uint8_t* bytes, size_t count)
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    uint32_t bits = 0;
    int held = 0;
    for (size_t i = 0; i < count; ++i) {
        bits = bits << 8 | bytes[i];
        held += 8;
        while (held >= 6) {
            held -= 6;
            text += Alphabet[(bits >> held) & 0x3F];
        }
    }
    if (held > 0)
        text += Alphabet[(bits << (6 - held)) & 0x3F];
    return text;
}

} // namespace

std::string EntityTag(const Platform::TSha256Digest& sha256, std::optional<TCoding> coding)
{
    std::string tag(1, '"');
    tag += Base64Url(sha256.data(), TagBytes);
    if (coding) {
        tag += '-';
        tag += CodingName(*coding);
    }
    tag += '"';
    return tag;
}
