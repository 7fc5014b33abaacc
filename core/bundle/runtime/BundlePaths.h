/* What tessaloom-cli and the reader of a bundle on the disk (BundleDisk.h)
   both decide about a path, spelled once: whether a name is UTF-8, the
   patterns of --include and --exclude, read as lines of .gitignore, and
   the choice of files they make, and the extension a media type goes by.
   The core calls these functions (bundle/PathGlob.cpp,
   bundle/BundleInputs.cpp, bundle/MediaTypes.cpp) under the placeholder
   name, and the header written for a bundle read from the disk carries
   this file with TSLNAME replaced, so the walk at run time takes exactly
   the files the tool would. Nothing here allocates: a match is given the
   room it works in. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "BundleSpelling.h"

/* Whether the `n_` bytes at `text_` are well-formed UTF-8: no overlong
   form, no surrogate, no code point past U+10FFFF. */
static inline int TSLNAME_utf8_(const char *text_, size_t n_)
{
    size_t i_ = 0;
    while (i_ < n_) {
        const uint32_t b_ = TSLNAME_CAST_(unsigned char, text_[i_]);
        uint32_t c_, min_;
        size_t length_, k_;
        if (b_ < 0x80) {
            ++i_;
            continue;
        } else if ((b_ & 0xE0) == 0xC0) {
            length_ = 2, c_ = b_ & 0x1F, min_ = 0x80;
        } else if ((b_ & 0xF0) == 0xE0) {
            length_ = 3, c_ = b_ & 0x0F, min_ = 0x800;
        } else if ((b_ & 0xF8) == 0xF0) {
            length_ = 4, c_ = b_ & 0x07, min_ = 0x10000;
        } else {
            return 0;
        }
        if (n_ - i_ < length_)
            return 0;
        for (k_ = 1; k_ < length_; ++k_) {
            const uint32_t next_ = TSLNAME_CAST_(unsigned char, text_[i_ + k_]);
            if ((next_ & 0xC0) != 0x80)
                return 0;
            c_ = c_ << 6 | (next_ & 0x3F);
        }
        if (c_ < min_ || c_ > 0x10FFFF || (c_ >= 0xD800 && c_ < 0xE000))
            return 0;
        i_ += length_;
    }
    return 1;
}

/* One character of a path or a pattern at `text_[at_]`: a whole UTF-8
   character where the bytes make one, else the one byte (a name is
   checked for UTF-8 only once it is chosen). Returns its code, its bytes
   in *length_. */
static inline uint32_t TSLNAME_glob_char_(const char *text_, size_t n_, size_t at_, size_t *length_)
{
    const uint32_t b_ = TSLNAME_CAST_(unsigned char, text_[at_]);
    size_t bytes_ = b_ < 0x80 ? 1 : (b_ & 0xE0) == 0xC0 ? 2 : (b_ & 0xF0) == 0xE0 ? 3 : (b_ & 0xF8) == 0xF0 ? 4 : 0;
    uint32_t code_;
    size_t k_;
    *length_ = 1;
    if (bytes_ <= 1 || at_ + bytes_ > n_)
        return b_;
    code_ = b_ & (0x7Fu >> bytes_);
    for (k_ = 1; k_ < bytes_; ++k_) {
        const uint32_t next_ = TSLNAME_CAST_(unsigned char, text_[at_ + k_]);
        if ((next_ & 0xC0) != 0x80)
            return b_;
        code_ = code_ << 6 | (next_ & 0x3F);
    }
    *length_ = bytes_;
    return code_;
}

/* The classes of a set, "[:alpha:]" and the others of C, as the C locale
   has them (ASCII only, whatever locale the program runs in): the index of
   the class the `n_` bytes at `name_` name, or -1. */
static inline int TSLNAME_glob_class_(const char *name_, size_t n_)
{
    static const char *const names_[12] = {"alnum", "alpha", "blank", "cntrl", "digit", "graph",
                                           "lower", "print", "punct", "space", "upper", "xdigit"};
    int i_;
    size_t k_;
    for (i_ = 0; i_ < 12; ++i_) {
        for (k_ = 0; k_ < n_ && names_[i_][k_] == name_[k_]; ++k_) {
        }
        if (k_ == n_ && names_[i_][k_] == '\0')
            return i_;
    }
    return -1;
}

/* Whether `code_` is in the class of index `class_`. */
static inline int TSLNAME_glob_in_class_(int class_, uint32_t code_)
{
    const int lower_ = code_ >= 'a' && code_ <= 'z', upper_ = code_ >= 'A' && code_ <= 'Z';
    const int digit_ = code_ >= '0' && code_ <= '9', graph_ = code_ >= 0x21 && code_ <= 0x7E;
    switch (class_) {
    case 0: return lower_ || upper_ || digit_;
    case 1: return lower_ || upper_;
    case 2: return code_ == ' ' || code_ == '\t';
    case 3: return code_ < 0x20 || code_ == 0x7F;
    case 4: return digit_;
    case 5: return graph_;
    case 6: return lower_;
    case 7: return graph_ || code_ == ' ';
    case 8: return graph_ && !lower_ && !upper_ && !digit_;
    case 9: return code_ == ' ' || (code_ >= '\t' && code_ <= '\r');
    case 10: return upper_;
    default: return digit_ || (code_ >= 'a' && code_ <= 'f') || (code_ >= 'A' && code_ <= 'F');
    }
}

/* Reads the set that starts at p_[at_] == '[' among the `n_` bytes of a
   pattern: ranges ("a-z"), "!" or "^" first for the characters not in
   it, "]" first for itself, the classes, and "\" taking the next
   character as it is. Returns the index past its ']', or 0 when there is
   none (the '[' then stands for itself); with `in_`, sets *in_ to whether
   `code_` is in the set. */
static inline size_t TSLNAME_glob_set_(const char *p_, size_t n_, size_t at_, uint32_t code_, int *in_)
{
    size_t i_ = at_ + 1, length_;
    int negated_ = 0, first_ = 1, found_ = 0;
    if (i_ < n_ && (p_[i_] == '!' || p_[i_] == '^')) {
        negated_ = 1;
        ++i_;
    }
    while (i_ < n_) {
        uint32_t low_, high_;
        if (p_[i_] == ']' && !first_) {
            if (in_)
                *in_ = found_ != negated_;
            return i_ + 1;
        }
        first_ = 0;
        if (p_[i_] == '[' && i_ + 1 < n_ && p_[i_ + 1] == ':') {
            size_t end_ = i_ + 2;
            while (end_ + 1 < n_ && !(p_[end_] == ':' && p_[end_ + 1] == ']'))
                ++end_;
            if (end_ + 1 < n_) {
                const int class_ = TSLNAME_glob_class_(p_ + i_ + 2, end_ - i_ - 2);
                if (class_ >= 0) {
                    found_ = found_ || (code_ < 0x80 && TSLNAME_glob_in_class_(class_, code_));
                    i_ = end_ + 2;
                    continue;
                }
            }
        }
        if (p_[i_] == '\\' && i_ + 1 < n_)
            ++i_;
        low_ = high_ = TSLNAME_glob_char_(p_, n_, i_, &length_);
        i_ += length_;
        if (i_ + 1 < n_ && p_[i_] == '-' && p_[i_ + 1] != ']') {
            ++i_;
            if (p_[i_] == '\\' && i_ + 1 < n_)
                ++i_;
            high_ = TSLNAME_glob_char_(p_, n_, i_, &length_);
            i_ += length_;
        }
        found_ = found_ || (low_ <= code_ && code_ <= high_);
    }
    return 0;
}

/* Why the `n_` bytes at `p_` cannot be a pattern, or 0 when they can. */
#define TSLNAME_GLOB_EMPTY_ 1     /* "it is empty" */
#define TSLNAME_GLOB_LONE_ESCAPE_ 2 /* "it ends in a lone '\'" */
#define TSLNAME_GLOB_NO_NAME_ 3   /* "it names no file or folder" */
static inline int TSLNAME_glob_problem_(const char *p_, size_t n_)
{
    size_t escapes_ = 0, i_;
    if (n_ == 0)
        return TSLNAME_GLOB_EMPTY_;
    for (i_ = n_; i_ > 0 && p_[i_ - 1] == '\\'; --i_)
        ++escapes_;
    if (escapes_ % 2 == 1)
        return TSLNAME_GLOB_LONE_ESCAPE_;
    for (i_ = 0; i_ < n_ && p_[i_] == '/'; ++i_) {
    }
    return i_ == n_ ? TSLNAME_GLOB_NO_NAME_ : 0;
}

/* The steps a pattern is read in. */
#define TSLNAME_GLOB_BYTE_ 0  /* this byte */
#define TSLNAME_GLOB_ONE_ 1   /* '?': one character, not '/' */
#define TSLNAME_GLOB_SET_ 2   /* [...]: one character of the set, not '/' */
#define TSLNAME_GLOB_STAR_ 3  /* '*': any run within one part */
#define TSLNAME_GLOB_PARTS_ 4 /* "**" then '/': any number of whole parts, each with its '/' */
#define TSLNAME_GLOB_REST_ 5  /* a final "**" after '/': all that is left, at least one character */

/* The step that starts at p_[at_]: its kind, and in *end_ the index past
   it. `anchored_`, whether the pattern has a '/' before its end, makes a
   whole part "**" cross parts. */
static inline int TSLNAME_glob_step_(const char *p_, size_t n_, size_t at_, int anchored_, size_t *end_)
{
    if (p_[at_] == '*') {
        /* "**" as a whole part: after the start or a '/', before the end or a '/'. */
        if (anchored_ && at_ + 1 < n_ && p_[at_ + 1] == '*' && (at_ == 0 || p_[at_ - 1] == '/') &&
            (at_ + 2 == n_ || p_[at_ + 2] == '/')) {
            *end_ = at_ + 2 == n_ ? at_ + 2 : at_ + 3;
            return at_ + 2 == n_ ? TSLNAME_GLOB_REST_ : TSLNAME_GLOB_PARTS_;
        }
        for (*end_ = at_; *end_ < n_ && p_[*end_] == '*'; ++*end_) {
        }
        return TSLNAME_GLOB_STAR_;
    }
    if (p_[at_] == '?') {
        *end_ = at_ + 1;
        return TSLNAME_GLOB_ONE_;
    }
    if (p_[at_] == '[' && (*end_ = TSLNAME_glob_set_(p_, n_, at_, 0, TSLNAME_NULL_)) != 0)
        return TSLNAME_GLOB_SET_;
    *end_ = at_ + (p_[at_] == '\\' && at_ + 1 < n_ ? 2 : 1);
    return TSLNAME_GLOB_BYTE_;
}

/* Whether the pattern of `n_` bytes at `p_` (one GlobProblem takes)
   matches the file, or with `folder_` the folder, at the `length_` bytes
   at `path_`: its parts joined by '/', below the INPUT folder. A pattern
   with no '/' but a trailing one matches the last part, at any depth; one
   with a '/' before its end the whole path (a leading '/' only says so);
   a trailing '/' matches folders only. `room_` holds 2 * (length_ + 1)
   bytes: the positions of the path that the steps so far can end at, and
   those of the next step. Each step moves every position on at once, so
   no pattern takes longer than its steps times the path's length. */
static inline int TSLNAME_glob_matches_(const char *p_, size_t n_, const char *path_, size_t length_, int folder_,
                                        unsigned char *room_)
{
    unsigned char *at_ = room_, *next_ = room_ + length_ + 1, *swap_;
    int anchored_ = 0, folders_only_ = 0;
    size_t i_, j_, step_ = 0, end_;
    while (n_ > 1 && p_[n_ - 1] == '/' && p_[n_ - 2] != '\\') {
        folders_only_ = 1;
        --n_;
    }
    if (folders_only_ && !folder_)
        return 0;
    for (i_ = 0; i_ < n_; ++i_)
        anchored_ = anchored_ || p_[i_] == '/';
    if (n_ > 0 && p_[0] == '/') {
        ++p_;
        --n_;
    }
    if (!anchored_) {
        for (i_ = length_; i_ > 0 && path_[i_ - 1] != '/'; --i_) {
        }
        path_ += i_;
        length_ -= i_;
        next_ = room_ + length_ + 1;
    }
    for (j_ = 0; j_ <= length_; ++j_)
        at_[j_] = j_ == 0;
    for (; step_ < n_; step_ = end_) {
        size_t covered_ = 0;
        const int kind_ = TSLNAME_glob_step_(p_, n_, step_, anchored_, &end_);
        int walked_ = 0, any_ = 0;
        for (j_ = 0; j_ <= length_; ++j_)
            next_[j_] = 0;
        for (j_ = 0; j_ <= length_; ++j_) {
            if (!at_[j_])
                continue;
            switch (kind_) {
            case TSLNAME_GLOB_BYTE_:
                if (j_ < length_ && path_[j_] == p_[end_ - 1])
                    next_[j_ + 1] = 1;
                break;
            case TSLNAME_GLOB_ONE_:
            case TSLNAME_GLOB_SET_:
                if (j_ < length_ && path_[j_] != '/') {
                    size_t bytes_;
                    int in_ = 1;
                    const uint32_t code_ = TSLNAME_glob_char_(path_, length_, j_, &bytes_);
                    if (kind_ == TSLNAME_GLOB_SET_)
                        TSLNAME_glob_set_(p_, n_, step_, code_, &in_);
                    if (in_)
                        next_[j_ + bytes_] = 1;
                }
                break;
            case TSLNAME_GLOB_STAR_:
                if (walked_ && j_ <= covered_)
                    break;
                for (covered_ = j_; covered_ < length_ && path_[covered_] != '/'; ++covered_)
                    next_[covered_] = 1;
                next_[covered_] = 1;
                walked_ = 1;
                break;
            case TSLNAME_GLOB_PARTS_:
                next_[j_] = 1;
                if (!walked_)
                    for (i_ = j_; i_ < length_; ++i_)
                        if (path_[i_] == '/')
                            next_[i_ + 1] = 1;
                walked_ = 1;
                break;
            default: /* TSLNAME_GLOB_REST_ */
                if (j_ < length_)
                    next_[length_] = 1;
                break;
            }
        }
        for (j_ = 0; j_ <= length_; ++j_)
            any_ = any_ || next_[j_];
        if (!any_)
            return 0;
        swap_ = at_, at_ = next_, next_ = swap_;
    }
    return at_[length_];
}

/* A pattern as the filters take it: its bytes and their number. */
typedef struct TSLNAME_glob_ {
    const char *TSLNAME_text_;
    size_t TSLNAME_size_;
} TSLNAME_glob_;

/* The choice of the files of a folder INPUT, by their paths below it:
   with include patterns, only the files they name, or that lie in a
   folder they name, go in; the exclude patterns then take files out, and a
   folder they name is not walked. Files named as INPUTs are not chosen:
   they always go in. Each is given the path's bytes and the room of a
   match (TSLNAME_glob_matches_). */

/* Whether any of the `count_` patterns matches the path. */
static inline int TSLNAME_glob_any_(const TSLNAME_glob_ *globs_, size_t count_, const char *path_, size_t length_,
                                    int folder_, unsigned char *room_)
{
    size_t i_;
    for (i_ = 0; i_ < count_; ++i_)
        if (TSLNAME_glob_matches_(globs_[i_].TSLNAME_text_, globs_[i_].TSLNAME_size_, path_, length_, folder_, room_))
            return 1;
    return 0;
}

/* Whether the folder at the path is walked. */
static inline int TSLNAME_walks_(const TSLNAME_glob_ *exclude_, size_t excludes_, const char *path_, size_t length_,
                                 unsigned char *room_)
{
    return !TSLNAME_glob_any_(exclude_, excludes_, path_, length_, 1, room_);
}

/* Whether every file beneath the folder at the path is included, as an
   include pattern names the folder itself. */
static inline int TSLNAME_includes_folder_(const TSLNAME_glob_ *include_, size_t includes_, const char *path_,
                                           size_t length_, unsigned char *room_)
{
    return TSLNAME_glob_any_(include_, includes_, path_, length_, 1, room_);
}

/* Whether the file at the path goes in; `included_`, when a folder above
   it was included. */
static inline int TSLNAME_takes_(const TSLNAME_glob_ *include_, size_t includes_, const TSLNAME_glob_ *exclude_,
                                 size_t excludes_, const char *path_, size_t length_, int included_,
                                 unsigned char *room_)
{
    if (!(includes_ == 0 || included_ || TSLNAME_glob_any_(include_, includes_, path_, length_, 0, room_)))
        return 0;
    return !TSLNAME_glob_any_(exclude_, excludes_, path_, length_, 0, room_);
}

/* Where the extension that the media type of the file at the `length_`
   bytes at `path_` goes by starts: past the last '.' of its name, which
   is not the name's first character. 0 when the name has none (an
   extension never starts a path). */
static inline size_t TSLNAME_extension_(const char *path_, size_t length_)
{
    size_t start_ = length_, dot_;
    while (start_ > 0 && path_[start_ - 1] != '/')
        --start_;
    for (dot_ = length_; dot_ > start_ && path_[dot_ - 1] != '.'; --dot_) {
    }
    return dot_ > start_ + 1 ? dot_ : 0;
}
