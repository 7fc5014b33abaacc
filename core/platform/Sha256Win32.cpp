// SHA-256 on Windows by the system's own BCrypt (bcrypt.dll, there since
// Vista), so that the Windows build needs no library of its own for it.
#include "platform/Platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <climits>
#include <string>

#include "error/Errors.h"

namespace Platform {

namespace {

[[noreturn]] void Fail(NTSTATUS status)
{
    throw EStreamError("Cannot compute a SHA-256 hash",
                       "BCrypt status " + std::to_string(static_cast<unsigned long>(status)));
}

void Check(NTSTATUS status)
{
    if (!BCRYPT_SUCCESS(status))
        Fail(status);
}

} // namespace

// The algorithm is opened once for the hasher, and a hash object made for
// each hash (BCRYPT_HASH_REUSABLE_FLAG would need Windows 8).
struct TSha256::TState {
    BCRYPT_ALG_HANDLE Algorithm = nullptr;
    BCRYPT_HASH_HANDLE Hash = nullptr;

    ~TState()
    {
        if (Hash)
            BCryptDestroyHash(Hash);
        if (Algorithm)
            BCryptCloseAlgorithmProvider(Algorithm, 0);
    }
};

TSha256::TSha256() : state_(std::make_unique<TState>())
{
    Check(BCryptOpenAlgorithmProvider(&state_->Algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    Check(BCryptCreateHash(state_->Algorithm, &state_->Hash, nullptr, 0, nullptr, 0, 0));
}

TSha256::~TSha256() = default;

void TSha256::Update(const void* bytes, size_t count)
{
    auto* at = static_cast<PUCHAR>(const_cast<void*>(bytes));
    while (count > 0) {
        const auto n = static_cast<ULONG>(std::min<size_t>(count, ULONG_MAX));
        Check(BCryptHashData(state_->Hash, at, n, 0));
        at += n;
        count -= n;
    }
}

TSha256Digest TSha256::Finish()
{
    TSha256Digest digest;
    Check(BCryptFinishHash(state_->Hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    BCryptDestroyHash(state_->Hash);
    state_->Hash = nullptr;
    Check(BCryptCreateHash(state_->Algorithm, &state_->Hash, nullptr, 0, nullptr, 0, 0));
    return digest;
}

} // namespace Platform
