/* The choice of a content-coding for a request's Accept-Encoding: it uses
   TSLNAME_size and TSLNAME_encoded, the bytes of a file in a coding, so
   BundleReader.h includes it after them, and the header written for a
   bundle carries it in that place. It reads what a network peer sent: it
   goes through the value in one pass, never past its NUL, allocates
   nothing, and moves on at least a byte at every step. */
#pragma once

#include <stddef.h>

/* The codings a file can be sent in are five, identity and four others
   (their order below breaks a tie of both weight and size, identity
   first: the client then decodes nothing); the weights of a request have
   a sixth place, for the wildcard, which names any of them not named
   itself. */
#define TSLNAME_ACCEPT_CODINGS_ 5
#define TSLNAME_ACCEPT_ANY_ 5

/* Whether `c` may stand in a token (RFC 9110, section 5.6.2). */
static inline int TSLNAME_accept_tchar_(char c)
{
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return 1;
    default:
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
}

static inline int TSLNAME_accept_ows_(char c)
{
    return c == ' ' || c == '\t';
}

/* Whether the `n` bytes at `token` spell `name` (lower case), whatever
   their case. */
static inline int TSLNAME_accept_token_is_(const char *token, size_t n, const char *name)
{
    size_t i;
    for (i = 0; i < n; ++i) {
        char c = token[i];
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        if (c != name[i])
            return 0;
    }
    return name[n] == '\0';
}

/* The coding a token names, TSLNAME_ACCEPT_ANY_ for "*", or -1 for one
   this reader never sends. "x-gzip" is gzip (RFC 9110, section 8.4.1.3). */
static inline int TSLNAME_accept_coding_(const char *token, size_t n)
{
    static const char *const names[] = {"identity", "br", "gzip", "zstd", "deflate", "*", "x-gzip"};
    int i;
    for (i = 0; i < 7; ++i)
        if (TSLNAME_accept_token_is_(token, n, names[i]))
            return i == 6 ? 2 : i;
    return -1;
}

/* A weight, "0" to "1" with up to three decimals (RFC 9110, section
   12.4.2), read at *at, as thousandths; -1 when it is not one. Moves *at
   past what it read. */
static inline int TSLNAME_accept_qvalue_(const char **at)
{
    const char *p = *at;
    int value, scale = 100;
    if (*p != '0' && *p != '1')
        return -1;
    value = *p == '1' ? 1000 : 0;
    if (*++p == '.')
        for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10) {
            if (scale == 0 || (value == 1000 && *p != '0'))
                return -1;
            value += (*p - '0') * scale;
        }
    *at = p;
    return value;
}

/* Reads the Accept-Encoding value `value` into `weights`, for each coding
   and the wildcard: the weight in thousandths it was given (the highest,
   when it is named twice), or -1 when it is not named. An element that is
   not a token with at most a weight is left out, as if not sent. */
static inline void TSLNAME_accept_weights_(const char *value, int weights[TSLNAME_ACCEPT_CODINGS_ + 1])
{
    const char *p = value;
    int i;
    for (i = 0; i <= TSLNAME_ACCEPT_CODINGS_; ++i)
        weights[i] = -1;
    while (*p != '\0') {
        const char *token = p;
        size_t n;
        int weight = 1000, coding;
        if (TSLNAME_accept_ows_(*p) || *p == ',') {
            ++p;
            continue;
        }
        while (TSLNAME_accept_tchar_(*p))
            ++p;
        n = (size_t)(p - token);
        while (TSLNAME_accept_ows_(*p))
            ++p;
        if (*p == ';') {
            ++p;
            while (TSLNAME_accept_ows_(*p))
                ++p;
            if ((*p == 'q' || *p == 'Q') && p[1] == '=') {
                p += 2;
                weight = TSLNAME_accept_qvalue_(&p);
            } else {
                weight = -1;
            }
            while (TSLNAME_accept_ows_(*p))
                ++p;
        }
        if (*p != ',' && *p != '\0')
            weight = -1;
        while (*p != ',' && *p != '\0')
            ++p;
        coding = n > 0 && weight >= 0 ? TSLNAME_accept_coding_(token, n) : -1;
        if (coding >= 0 && weight > weights[coding])
            weights[coding] = weight;
    }
}

/* The content-coding to send the file in, for a request whose
   Accept-Encoding is `accept_encoding` (RFC 9110, section 12.5.3):
   "identity", "br", "gzip", "zstd" or "deflate". Of the codings the
   request accepts with the highest weight, the smallest. Identity is
   always there, at the file's size (TSLNAME_open reads it when the file is
   stored compressed); it is accepted unless "identity;q=0", or "*;q=0"
   without "identity", excludes it, and when the request names neither it
   nor "*", it comes after every coding the request names. An empty value
   asks for identity alone. No value (NULL) gets identity too: the RFC
   then allows any coding, but identity is what a server sends a client
   that states nothing. NULL when the request excludes identity and
   accepts no coding the file has (a server answers 406 Not Acceptable),
   or when `f` is NULL. */
static inline const char *TSLNAME_negotiate(const TSLNAME_file *f, const char *accept_encoding)
{
    static const char *const names[TSLNAME_ACCEPT_CODINGS_] = {"identity", "br", "gzip", "zstd", "deflate"};
    int weights[TSLNAME_ACCEPT_CODINGS_ + 1], best = -1, bestWeight = -1, i;
    size_t bestSize = 0;
    if (f == NULL)
        return NULL;
    if (accept_encoding == NULL)
        return names[0];
    TSLNAME_accept_weights_(accept_encoding, weights);
    for (i = 0; i < TSLNAME_ACCEPT_CODINGS_; ++i) {
        /* Unnamed identity weighs 0 but is accepted, so a coding named with
           any weight comes before it. */
        int weight = weights[i] >= 0 ? weights[i] : weights[TSLNAME_ACCEPT_ANY_];
        size_t size = 0;
        if (weight == 0 || (weight < 0 && i != 0))
            continue;
        if (weight < 0)
            weight = 0;
        if (i == 0)
            size = TSLNAME_size(f);
        else if (TSLNAME_encoded(f, names[i], &size) == NULL)
            continue;
        if (weight > bestWeight || (weight == bestWeight && size < bestSize)) {
            best = i;
            bestWeight = weight;
            bestSize = size;
        }
    }
    return best >= 0 ? names[best] : NULL;
}
