// libFuzzer target: any string asked of a bundle's lookup, any length, any
// bytes. fuzzed_find must give NULL or the one file stored under exactly
// that string, fuzzed_find_n the same for all the bytes, NULs among them,
// and fuzzed_list a run of files that all lie under it. The bundle holds
// the core's tests and the documents, made with this build's
// tessaloom-cli.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzzed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string asked(reinterpret_cast<const char*>(data), size); // NUL-terminated by c_str()
    const char* path = asked.c_str();
    const fuzzed_file* file = fuzzed_find(path);
    if (file != nullptr && std::strcmp(fuzzed_path(file), path) != 0)
        std::abort();
    if (file == nullptr)
        for (size_t i = 0; i < fuzzed_count(); ++i)
            if (std::strcmp(fuzzed_path(fuzzed_at(i)), path) == 0)
                std::abort(); // stored, yet not found
    // No stored path holds a NUL: bytes with one find nothing, others what
    // fuzzed_find finds.
    const bool nul = asked.size() != std::strlen(path);
    if (fuzzed_find_n(asked.data(), asked.size()) != (nul ? nullptr : file))
        std::abort();
    size_t first = 0, count = 0;
    fuzzed_list(path, &first, &count);
    if (first + count > fuzzed_count())
        std::abort();
    const size_t length = std::strlen(path);
    const bool slash = length > 0 && path[length - 1] != '/';
    for (size_t i = first; i < first + count; ++i) {
        const char* under = fuzzed_path(fuzzed_at(i));
        if (std::strncmp(under, path, length) != 0 || (slash && under[length] != '/'))
            std::abort();
    }
    return 0;
}
