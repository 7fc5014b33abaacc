/* The choice of a content-coding for a request's Accept-Encoding: it uses
   TSLNAME_size and TSLNAME_encoded, the bytes of a file in a coding, so
   BundleReader.h includes it after them, and the header written for a
   bundle carries it in that place. It reads what a network peer sent: it
   goes through the value in one pass, never past its NUL, allocates
   nothing, and moves on at least a byte at every step. */
#pragma once

#include <stddef.h>

#include "BundleSpelling.h"

/* The codings a file can be sent in are five, identity and four others
   (their order below breaks a tie of both weight and size, identity
   first: the client then decodes nothing); the weights of a request have
   a sixth place, for the wildcard, which names any of them not named
   itself. */
#define TSLNAME_ACCEPT_CODINGS_ 5
#define TSLNAME_ACCEPT_ANY_ 5

/* Whether `c_` may stand in a token (RFC 9110, section 5.6.2). */
static inline int TSLNAME_accept_tchar_(char c_)
{
    switch (c_) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return 1;
    default:
        return (c_ >= 'a' && c_ <= 'z') || (c_ >= 'A' && c_ <= 'Z') || (c_ >= '0' && c_ <= '9');
    }
}

static inline int TSLNAME_accept_ows_(char c_)
{
    return c_ == ' ' || c_ == '\t';
}

/* Whether the `n_` bytes at `token_` spell `name_` (lower case), whatever
   their case. */
static inline int TSLNAME_accept_token_is_(const char *token_, size_t n_, const char *name_)
{
    size_t i_;
    for (i_ = 0; i_ < n_; ++i_) {
        char c_ = token_[i_];
        if (c_ >= 'A' && c_ <= 'Z')
            c_ = TSLNAME_CAST_(char, c_ - 'A' + 'a');
        if (c_ != name_[i_])
            return 0;
    }
    return name_[n_] == '\0';
}

/* The coding a token names, TSLNAME_ACCEPT_ANY_ for "*", or -1 for one
   this reader never sends. "x-gzip" is gzip (RFC 9110, section 8.4.1.3). */
static inline int TSLNAME_accept_coding_(const char *token_, size_t n_)
{
    static const char *const names_[] = {"identity", "br", "gzip", "zstd", "deflate", "*", "x-gzip"};
    int i_;
    for (i_ = 0; i_ < 7; ++i_)
        if (TSLNAME_accept_token_is_(token_, n_, names_[i_]))
            return i_ == 6 ? 2 : i_;
    return -1;
}

/* A weight, "0" to "1" with up to three decimals (RFC 9110, section
   12.4.2), read at *at_, as thousandths; -1 when it is not one. Moves *at_
   past what it read. */
static inline int TSLNAME_accept_qvalue_(const char **at_)
{
    const char *p_ = *at_;
    int value_, scale_ = 100;
    if (*p_ != '0' && *p_ != '1')
        return -1;
    value_ = *p_ == '1' ? 1000 : 0;
    if (*++p_ == '.')
        for (++p_; *p_ >= '0' && *p_ <= '9'; ++p_, scale_ /= 10) {
            if (scale_ == 0 || (value_ == 1000 && *p_ != '0'))
                return -1;
            value_ += (*p_ - '0') * scale_;
        }
    *at_ = p_;
    return value_;
}

/* Reads the Accept-Encoding value `value_` into `weights_`, for each coding
   and the wildcard: the weight in thousandths it was given (the highest,
   when it is named twice), or -1 when it is not named. An element that is
   not a token with at most a weight is left out, as if not sent. */
static inline void TSLNAME_accept_weights_(const char *value_, int weights_[TSLNAME_ACCEPT_CODINGS_ + 1])
{
    const char *p_ = value_;
    int i_;
    for (i_ = 0; i_ <= TSLNAME_ACCEPT_CODINGS_; ++i_)
        weights_[i_] = -1;
    while (*p_ != '\0') {
        const char *token_ = p_;
        size_t n_;
        int weight_ = 1000, coding_;
        if (TSLNAME_accept_ows_(*p_) || *p_ == ',') {
            ++p_;
            continue;
        }
        while (TSLNAME_accept_tchar_(*p_))
            ++p_;
        n_ = TSLNAME_CAST_(size_t, p_ - token_);
        while (TSLNAME_accept_ows_(*p_))
            ++p_;
        if (*p_ == ';') {
            ++p_;
            while (TSLNAME_accept_ows_(*p_))
                ++p_;
            if ((*p_ == 'q' || *p_ == 'Q') && p_[1] == '=') {
                p_ += 2;
                weight_ = TSLNAME_accept_qvalue_(&p_);
            } else {
                weight_ = -1;
            }
            while (TSLNAME_accept_ows_(*p_))
                ++p_;
        }
        if (*p_ != ',' && *p_ != '\0')
            weight_ = -1;
        while (*p_ != ',' && *p_ != '\0')
            ++p_;
        coding_ = n_ > 0 && weight_ >= 0 ? TSLNAME_accept_coding_(token_, n_) : -1;
        if (coding_ >= 0 && weight_ > weights_[coding_])
            weights_[coding_] = weight_;
    }
}

/* The content-coding to send the file in, for a request whose
   Accept-Encoding is `accept_encoding_` (RFC 9110, section 12.5.3):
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
   or when `f_` is NULL. */
static inline const char *TSLNAME_negotiate(const TSLNAME_file *f_, const char *accept_encoding_)
{
    static const char *const names_[TSLNAME_ACCEPT_CODINGS_] = {"identity", "br", "gzip", "zstd", "deflate"};
    int weights_[TSLNAME_ACCEPT_CODINGS_ + 1], best_ = -1, bestWeight_ = -1, i_;
    size_t bestSize_ = 0;
    if (f_ == TSLNAME_NULL_)
        return TSLNAME_NULL_;
    if (accept_encoding_ == TSLNAME_NULL_)
        return names_[0];
    TSLNAME_accept_weights_(accept_encoding_, weights_);
    for (i_ = 0; i_ < TSLNAME_ACCEPT_CODINGS_; ++i_) {
        /* Unnamed identity weighs 0 but is accepted, so a coding named with
           any weight comes before it. */
        int weight_ = weights_[i_] >= 0 ? weights_[i_] : weights_[TSLNAME_ACCEPT_ANY_];
        size_t size_ = 0;
        if (weight_ == 0 || (weight_ < 0 && i_ != 0))
            continue;
        if (weight_ < 0)
            weight_ = 0;
        if (i_ == 0)
            size_ = TSLNAME_size(f_);
        else if (TSLNAME_encoded(f_, names_[i_], &size_) == TSLNAME_NULL_)
            continue;
        if (weight_ > bestWeight_ || (weight_ == bestWeight_ && size_ < bestSize_)) {
            best_ = i_;
            bestWeight_ = weight_;
            bestSize_ = size_;
        }
    }
    return best_ >= 0 ? names_[best_] : TSLNAME_NULL_;
}
