#include "bundle/EntityTag.h"

#include "bundle/runtime/BundleSha256.h"

// The identity's tag is spelled in C, where the reader of a bundle on the
// disk makes the same tag of the hash it computes.
std::string EntityTag(const Platform::TSha256Digest& sha256, std::optional<TCoding> coding)
{
    char identity[TSLNAME_TAG_BYTES];
    TSLNAME_tag_(sha256.data(), identity);
    std::string tag(identity);
    if (coding) {
        tag.pop_back();
        tag += '-';
        tag += CodingName(*coding);
        tag += '"';
    }
    return tag;
}
