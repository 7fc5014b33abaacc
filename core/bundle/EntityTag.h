// The entity tags a bundle stores for its files, ready for an ETag header.
#pragma once

#include <optional>
#include <string>

#include "bundle/BundleLayout.h"
#include "platform/Platform.h"

// The strong entity tag (RFC 9110, section 8.8.3) of a file whose original
// bytes hash to `sha256`, as it is sent in `coding`, or as it is (no
// coding): '"', the base64url form of the hash's first 16 bytes, "-" and
// the coding's name for a coding, '"'. Equal bytes give equal tags in any
// bundle and any build, other bytes another tag (but for a chance of one in
// 2^128), and each coding a tag of its own, as a representation's tag must.
std::string EntityTag(const Platform::TSha256Digest& sha256, std::optional<TCoding> coding);
