/*
 * Writes the C header through which a program reads a bundle linked into it, by filling the marks
 * of a fixed text. In that text a lookup hashes the path, reads a pilot from the hash's bucket and
 * uses both to pick a slot. The slot gives an index, and the stored length and bytes are then
 * compared, because an unknown path also lands in some slot. An empty slot's number lies past the
 * count and gives NULL. Listing a folder takes two binary searches over the sorted paths. Offsets
 * and hash steps must stay equal to those the bundle is built with.
 */
#include "bundle/lookup/LookupHeader.h"

#include <string>

#include "format/HeaderWriter.h"

namespace {

// The header, with @N@ for the bundle's name, @GUARD@ for the include guard
// and @LIBRARY@ for the decompressor's include. The arithmetic of
// @N@_hash_ and @N@_find is that of bundle/PerfectHash.h, and the offsets
// those of bundle/BundleLayout.h.
constexpr std::string_view Template = R"(#ifndef @GUARD@
#define @GUARD@

/* A bundle of files written by tessaloom-cli --bundle: link the object or
   C file written with this header. Paths use '/', are sorted byte by byte,
   and are found exactly as stored. */

#include <stddef.h>
#include <stdint.h>
#include <string.h>
@LIBRARY@
#ifdef __cplusplus
extern "C" {
#endif

/* The bundle's bytes; reached only through the functions below. */
struct @N@_bundle_s;
extern const struct @N@_bundle_s @N@_bundle;

/* One stored file. */
typedef struct @N@_file {
    unsigned char @N@_entry_[48];
} @N@_file;

static inline const unsigned char *@N@_base_(void)
{
    return (const unsigned char *)&@N@_bundle;
}

static inline uint32_t @N@_u32_(const unsigned char *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static inline uint64_t @N@_u64_(const unsigned char *p)
{
    return (uint64_t)@N@_u32_(p) | (uint64_t)@N@_u32_(p + 4) << 32;
}

static inline uint64_t @N@_mix_(uint64_t h, uint64_t word)
{
    h = (h ^ word) * UINT64_C(0xBF58476D1CE4E5B9);
    return h ^ (h >> 31);
}

static inline uint64_t @N@_hash_(const unsigned char *p, size_t n, uint64_t seed)
{
    uint64_t h = seed ^ ((uint64_t)n * UINT64_C(0x9E3779B97F4A7C15));
    for (; n >= 8; n -= 8, p += 8)
        h = @N@_mix_(h, @N@_u64_(p));
    if (n > 0) {
        uint64_t word = 0;
        size_t i;
        for (i = 0; i < n; ++i)
            word |= (uint64_t)p[i] << (8 * i);
        h = @N@_mix_(h, word);
    }
    h ^= h >> 33;
    h *= UINT64_C(0xFF51AFD7ED558CCD);
    return h ^ (h >> 33);
}

/* A number in [0, range) from the 32 bits of x. */
static inline uint32_t @N@_scale_(uint32_t x, uint32_t range)
{
    return (uint32_t)(((uint64_t)x * range) >> 32);
}

/* The number of files. */
static inline size_t @N@_count(void)
{
    return @N@_u32_(@N@_base_() + 8);
}

/* The file at `index`, in path order; NULL past the end. */
static inline const @N@_file *@N@_at(size_t index)
{
    const unsigned char *base = @N@_base_();
    if (index >= @N@_count())
        return NULL;
    return (const @N@_file *)(base + (size_t)@N@_u64_(base + 32) + 48 * index);
}

/* The file stored under exactly `path`; NULL when there is none (or `path`
   is NULL). Any string may be asked for. */
static inline const @N@_file *@N@_find(const char *path)
{
    const unsigned char *base = @N@_base_();
    const @N@_file *file;
    size_t n;
    uint64_t h, mixed;
    uint32_t pilot, index;
    if (path == NULL)
        return NULL;
    n = strlen(path);
    h = @N@_hash_((const unsigned char *)path, n, @N@_u64_(base + 24));
    pilot = @N@_u32_(base + (size_t)@N@_u64_(base + 40) +
                     4 * (size_t)@N@_scale_((uint32_t)(h >> 32), @N@_u32_(base + 12)));
    mixed = (h ^ ((uint64_t)pilot * UINT64_C(0x9E3779B97F4A7C15))) * UINT64_C(0xD6E8FEB86659FD93);
    index = @N@_u32_(base + (size_t)@N@_u64_(base + 48) +
                     4 * (size_t)@N@_scale_((uint32_t)(mixed >> 32), @N@_u32_(base + 16)));
    file = @N@_at(index);
    if (file == NULL || (size_t)@N@_u32_(file->@N@_entry_ + 36) != n ||
        memcmp(base + @N@_u32_(file->@N@_entry_ + 32), path, n) != 0)
        return NULL;
    return file;
}

/* The file's path, as stored. */
static inline const char *@N@_path(const @N@_file *f)
{
    return f ? (const char *)(@N@_base_() + @N@_u32_(f->@N@_entry_ + 32)) : NULL;
}

/* The file's size: the original's, compressed or not. */
static inline size_t @N@_size(const @N@_file *f)
{
    return f ? (size_t)@N@_u64_(f->@N@_entry_ + 16) : 0;
}

/* The file's bytes in place, aligned to 16; NULL when it is stored
   compressed (read it with @N@_read). */
static inline const unsigned char *@N@_data(const @N@_file *f)
{
    if (f == NULL || @N@_u32_(f->@N@_entry_ + 40) != 0)
        return NULL;
    return @N@_base_() + (size_t)@N@_u64_(f->@N@_entry_);
}

/* The file's modification time in seconds since 1970, when the bundle was
   written with --mtime; else 0. */
static inline int64_t @N@_mtime(const @N@_file *f)
{
    return f ? (int64_t)@N@_u64_(f->@N@_entry_ + 24) : 0;
}

@CONTEXT@/* Puts the file's original bytes into `buffer` and returns their number;
   returns 0 when `capacity` is smaller than the file or its data is
   damaged. */
static inline size_t @N@_read(const @N@_file *f, void *buffer, size_t capacity)
{
    const unsigned char *stored;
    size_t size, storedSize;
    if (f == NULL)
        return 0;
    size = (size_t)@N@_u64_(f->@N@_entry_ + 16);
    storedSize = (size_t)@N@_u64_(f->@N@_entry_ + 8);
    stored = @N@_base_() + (size_t)@N@_u64_(f->@N@_entry_);
    if (size > capacity || buffer == NULL)
        return 0;
    switch (@N@_u32_(f->@N@_entry_ + 40)) {
    case 0:
        if (storedSize != size)
            return 0;
        if (size > 0)
            memcpy(buffer, stored, size);
        return size;
@DECODERS@    default:
        return 0;
    }
}

/* -1, 0 or 1 as `path` comes before, inside or after the run of the paths
   that start with the folder `folder` (of `length` bytes, '/' added). */
static inline int @N@_under_(const char *path, const char *folder, size_t length)
{
    size_t i;
    for (i = 0; i < length; ++i) {
        unsigned char a = (unsigned char)path[i], b = (unsigned char)folder[i];
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (length > 0 && folder[length - 1] != '/' && path[length] != '/')
        return (unsigned char)path[length] < '/' ? -1 : 1;
    return 0;
}

/* The files under `folder` ("img" or "img/"; "" for all) are one run in
   path order: sets *first to the index of its first file and *count to
   their number (either pointer may be NULL), and returns that number. */
static inline size_t @N@_list(const char *folder, size_t *first, size_t *count)
{
    size_t length, low = 0, high = @N@_count(), start;
    if (folder == NULL)
        folder = "";
    length = strlen(folder);
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        if (@N@_under_(@N@_path(@N@_at(middle)), folder, length) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    start = low;
    high = @N@_count();
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        if (@N@_under_(@N@_path(@N@_at(middle)), folder, length) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    if (first)
        *first = start;
    if (count)
        *count = low - start;
    return low - start;
}

#ifdef __cplusplus
}
#endif

#endif
)";

// A decompression context is worth keeping: making one for each file costs
// a third of the time of reading a file of 50 KiB. One is kept for each
// file that includes the header, swapped in and out atomically, so threads
// never share one and none is lost; where the compiler has no atomic swap
// every read makes its own.
constexpr std::string_view ZstdContext = R"(/* Gives `put` to be kept for the next read and returns the context that
   was kept, or NULL. */
static inline ZSTD_DCtx *@N@_keep_(ZSTD_DCtx *put)
{
    static ZSTD_DCtx *kept;
#if defined(__GNUC__) || defined(__clang__)
    return __atomic_exchange_n(&kept, put, __ATOMIC_ACQ_REL);
#elif defined(_MSC_VER)
    return (ZSTD_DCtx *)_InterlockedExchangePointer((void *volatile *)&kept, put);
#else
    (void)kept;
    return put;
#endif
}

)";

// Taking the context leaves NULL in its place, so a second thread reading meanwhile makes its own.
// When both have finished, the later one puts its context back, receives the earlier one in
// exchange and frees it; freeing NULL does nothing. Without an atomic swap, @N@_keep_ hands the
// same context straight back and it is freed at once. The output is bounded by the file's size,
// not by `capacity`, and any other length counts as damage.
constexpr std::string_view ZstdDecoder = R"(    case 1: {
        ZSTD_DCtx *context = @N@_keep_(NULL);
        size_t n;
        if (context == NULL && (context = ZSTD_createDCtx()) == NULL)
            return 0;
        n = ZSTD_decompressDCtx(context, buffer, size, stored, storedSize);
        ZSTD_freeDCtx(@N@_keep_(context));
        return !ZSTD_isError(n) && n == size ? size : 0;
    }
)";

// zlib's uLong has 32 bits on 64-bit Windows, so both sizes are cast there and back first: 4 GiB +
// 5 would turn into 5, differ from the original and be refused. uncompress takes the room in `n`
// and leaves the number of bytes written there, which is why `n` is compared with `size` even
// after Z_OK: damaged data may unpack to fewer bytes.
constexpr std::string_view ZlibDecoder = R"(    case 2: {
        uLongf n = (uLongf)size;
        if ((size_t)n != size || (size_t)(uLong)storedSize != storedSize ||
            uncompress((Bytef *)buffer, &n, stored, (uLong)storedSize) != Z_OK)
            return 0;
        return n == size ? size : 0;
    }
)";

// MSVC's atomic swap is declared by <intrin.h>; clang-cl, which also
// defines _MSC_VER, takes the GCC builtin and needs no header for it.
constexpr const char* ZstdInclude =
    "#include <zstd.h>\n#if defined(_MSC_VER) && !defined(__clang__)\n#include <intrin.h>\n#endif\n";

// Changes `text` in place. `what` must not be empty, since an empty string is found at every
// position and the loop would not end.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with)
{
    // The search goes on behind the inserted text, so a replacement may contain what it replaces.
    // With "\n" to "\r\n" in "a\nb", the match at 1 gives "a\r\nb" and the next search starts at
    // 3, past the new "\n" at 2; starting at 1 again would find it for ever.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

// `name` goes unaltered into C identifiers, as "img" gives img_find and img_read, so it must be
// fit to begin one. `headerPath` serves only to make the include guard; the file itself is written
// through `out`. The order of the replacements matters: the parts chosen by compression first, the
// name after them, the line ends last.
void WriteBundleHeader(TOutputSink& out, std::string_view name, TBundleCompression compression,
                       std::string_view headerPath, std::string_view eol)
{
    std::string text(Template);
    // Only the zstd decoder calls @N@_keep_, so other headers go without it. The mark stands ahead
    // of @N@_read, as C wants the function declared before its use, and on the same line as the
    // comment that follows, so that an empty replacement leaves no blank line.
    ReplaceAll(text, "@CONTEXT@", compression == TBundleCompression::Zstd ? ZstdContext : "");
    // The mark is replaced together with its line end because each include text brings its own;
    // without compression the whole line disappears and the header needs no library.
    ReplaceAll(text, "@LIBRARY@\n", compression == TBundleCompression::Zstd  ? ZstdInclude
                                    : compression == TBundleCompression::Zlib ? "#include <zlib.h>\n"
                                                                              : "");
    // At most one decoder goes in, between case 0 and the default. Case 0 is part of the fixed
    // text, so files stored as they are can be read under every compression, while a method
    // without a case here makes @N@_read return 0.
    ReplaceAll(text, "@DECODERS@", compression == TBundleCompression::Zstd  ? ZstdDecoder
                                   : compression == TBundleCompression::Zlib ? ZlibDecoder
                                                                             : "");
    ReplaceAll(text, "@GUARD@", HeaderGuard(headerPath));
    // This has to follow the context and decoder replacements, whose texts hold @N@ as well. The
    // name begins every function and type the header declares, so the headers of two bundles with
    // different names can be included together.
    ReplaceAll(text, "@N@", name);
    // Up to here the text has only "\n", in the inserted parts too, so one pass at the end gives
    // the whole header the same line ends.
    if (eol != "\n")
        ReplaceAll(text, "\n", eol);
    out.WriteString(text);
}
