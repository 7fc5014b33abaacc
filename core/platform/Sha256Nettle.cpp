// SHA-256 on POSIX systems by nettle (Debian's nettle-dev), whose x86-64
// code takes the processor's SHA instructions where it has them.
#include "platform/Platform.h"

#include <nettle/sha2.h>

namespace Platform {

struct TSha256::TState {
    sha256_ctx Context;
};

TSha256::TSha256() : state_(std::make_unique<TState>())
{
    sha256_init(&state_->Context);
}

TSha256::~TSha256() = default;

void TSha256::Update(const void* bytes, size_t count)
{
    sha256_update(&state_->Context, count, static_cast<const uint8_t*>(bytes));
}

TSha256Digest TSha256::Finish()
{
    TSha256Digest digest;
    sha256_digest(&state_->Context, digest.size(), digest.data()); // and starts afresh
    return digest;
}

} // namespace Platform
