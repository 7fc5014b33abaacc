/* The listing of a bundle read from the disk: the walk of its inputs by
   the block that tessaloom-cli --from-disk wrote (BundleDiskFormat.h
   names its fields), which takes the files the tool's walk would take
   (bundle/BundleInputs.cpp): each INPUT folder's regular files, and links
   to them, stored under their paths below it, with the prefix; a link to
   a folder not followed, other kinds of files left out; the patterns
   matched by the tool's own rules (BundlePaths.h); the outputs the block
   names, and their temporary files, left out; the paths in the order of
   their bytes. What the tool would refuse is left out, as no bundle holds
   it: a folder or a file that cannot be looked at, a name that is not
   UTF-8, and of two inputs that give one path, the later. Every file found
   is a record kept for as long as the program runs, one for each path and
   state of the file (its source, size, time and identity), so a listing
   of files that did not change gives the records it gave before. All of
   it runs under the lock of BundleDiskSystem.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "BundleDiskFormat.h"
#include "BundleFormat.h"
#include "BundleHash.h"
#include "BundlePaths.h"
#include "BundleSha256.h"

struct TSLNAME_file {
    struct TSLNAME_file *TSLNAME_next_; /* the next record in its chain of the records' table */
    const char *TSLNAME_path_;          /* the stored path, in the record's own allocation */
    size_t TSLNAME_length_;
    const char *TSLNAME_source_;        /* where it is read from */
    const char *TSLNAME_type_;          /* its media type, in the block */
    TSLNAME_seen_ TSLNAME_saw_;         /* what its listing saw */
    int TSLNAME_hashed_;                /* its hash and tag are made */
    unsigned char TSLNAME_sha256_[TSLNAME_SHA256_BYTES];
    char TSLNAME_tag_[TSLNAME_TAG_BYTES];
};

/* What the program's listings keep. */
static struct TSLNAME_disk_s {
    TSLNAME_file **TSLNAME_listing_; /* the last listing's records, in path order */
    size_t TSLNAME_listed_;
    int TSLNAME_made_;               /* a listing was made */
    TSLNAME_file **TSLNAME_table_;   /* every record, by its path's hash: chains */
    size_t TSLNAME_slots_;           /* a power of 2, or 0 */
    size_t TSLNAME_records_;
    TSLNAME_glob_ *TSLNAME_globs_;   /* the block's patterns, the includes first */
    unsigned char *TSLNAME_room_;    /* where a match works */
    size_t TSLNAME_room_size_;
} TSLNAME_disk_;

/* The block's u32 at `offset_`, and the C string at the offset it holds. */
static uint32_t TSLNAME_disk_u32_(size_t offset_)
{
    return TSLNAME_u32_(TSLNAME_PTR_CAST_(const unsigned char *, &TSLNAME_bundle) + offset_);
}

static const char *TSLNAME_disk_string_(size_t offset_)
{
    return TSLNAME_PTR_CAST_(const char *, &TSLNAME_bundle) + TSLNAME_disk_u32_(offset_);
}

/* A field of the block's table. */
static uint32_t TSLNAME_disk_field_(size_t field_)
{
    return TSLNAME_disk_u32_(TSLNAME_DISK_START + field_);
}

/* Whether the block is one of the disk: a bundle of no files else. */
static int TSLNAME_disk_block_(void)
{
    return memcmp(&TSLNAME_bundle, TSLNAME_DISK_MAGIC, TSLNAME_MAGIC_BYTES) == 0;
}

/* The media type of the `n_` bytes of a path at `path_`: that of its
   extension, in any case of letters, by the block's table in the byte
   order of the extensions, as tessaloom-cli finds it. */
static const char *TSLNAME_disk_type_(const char *path_, size_t n_)
{
    const size_t at_ = TSLNAME_extension_(path_, n_), table_ = TSLNAME_disk_field_(TSLNAME_DISK_TYPE_TABLE);
    size_t low_ = 0, high_ = TSLNAME_disk_field_(TSLNAME_DISK_TYPES);
    while (at_ > 0 && low_ < high_) {
        const size_t middle_ = low_ + (high_ - low_) / 2, record_ = table_ + TSLNAME_DISK_TYPE_BYTES * middle_;
        const char *known_ = TSLNAME_disk_string_(record_ + TSLNAME_DISK_TYPE_EXTENSION);
        size_t i_ = 0;
        int order_ = 0;
        for (; order_ == 0 && at_ + i_ < n_; ++i_) {
            unsigned char c_ = TSLNAME_CAST_(unsigned char, path_[at_ + i_]);
            if (c_ >= 'A' && c_ <= 'Z')
                c_ = TSLNAME_CAST_(unsigned char, c_ - 'A' + 'a');
            order_ = c_ < TSLNAME_CAST_(unsigned char, known_[i_]) ? -1 : c_ > TSLNAME_CAST_(unsigned char, known_[i_]);
        }
        if (order_ == 0 && known_[i_] != '\0')
            order_ = -1; /* a known extension that goes on */
        if (order_ == 0)
            return TSLNAME_disk_string_(record_ + TSLNAME_DISK_TYPE_NAME);
        if (order_ < 0)
            high_ = middle_;
        else
            low_ = middle_ + 1;
    }
    return TSLNAME_disk_string_(TSLNAME_DISK_START + TSLNAME_DISK_UNKNOWN_TYPE);
}

/* The record of the file at the `n_` bytes of `path_`, read from
   `source_`, as `seen_` saw it: the one kept, or a new one; NULL when
   memory runs out. */
static TSLNAME_file *TSLNAME_record_(const char *path_, size_t n_, const char *source_, const TSLNAME_seen_ *seen_)
{
    struct TSLNAME_disk_s *d_ = &TSLNAME_disk_;
    const uint64_t hash_ = TSLNAME_hash_(TSLNAME_PTR_CAST_(const unsigned char *, path_), n_, 0);
    const size_t sources_ = strlen(source_);
    TSLNAME_file *f_;
    char *own_;
    if (d_->TSLNAME_slots_ > 0)
        for (f_ = d_->TSLNAME_table_[TSLNAME_TO_SIZE_(hash_) & (d_->TSLNAME_slots_ - 1)]; f_; f_ = f_->TSLNAME_next_)
            if (f_->TSLNAME_length_ == n_ && memcmp(f_->TSLNAME_path_, path_, n_) == 0 &&
                strcmp(f_->TSLNAME_source_, source_) == 0 && f_->TSLNAME_saw_.TSLNAME_kind_ == seen_->TSLNAME_kind_ &&
                f_->TSLNAME_saw_.TSLNAME_bytes_ == seen_->TSLNAME_bytes_ &&
                f_->TSLNAME_saw_.TSLNAME_seconds_ == seen_->TSLNAME_seconds_ &&
                f_->TSLNAME_saw_.TSLNAME_nanoseconds_ == seen_->TSLNAME_nanoseconds_ &&
                f_->TSLNAME_saw_.TSLNAME_device_ == seen_->TSLNAME_device_ &&
                f_->TSLNAME_saw_.TSLNAME_inode_ == seen_->TSLNAME_inode_)
                return f_;
    if (d_->TSLNAME_records_ >= d_->TSLNAME_slots_) {
        /* Twice the slots, each record to its chain in the new table. */
        const size_t slots_ = d_->TSLNAME_slots_ > 0 ? 2 * d_->TSLNAME_slots_ : 64;
        TSLNAME_file **table_ = TSLNAME_CAST_(TSLNAME_file **, calloc(slots_, sizeof *table_));
        size_t i_;
        if (table_ == TSLNAME_NULL_)
            return TSLNAME_NULL_;
        for (i_ = 0; i_ < d_->TSLNAME_slots_; ++i_)
            while ((f_ = d_->TSLNAME_table_[i_]) != TSLNAME_NULL_) {
                const size_t slot_ = TSLNAME_TO_SIZE_(TSLNAME_hash_(
                                         TSLNAME_PTR_CAST_(const unsigned char *, f_->TSLNAME_path_),
                                         f_->TSLNAME_length_, 0)) &
                                     (slots_ - 1);
                d_->TSLNAME_table_[i_] = f_->TSLNAME_next_;
                f_->TSLNAME_next_ = table_[slot_];
                table_[slot_] = f_;
            }
        free(d_->TSLNAME_table_);
        d_->TSLNAME_table_ = table_;
        d_->TSLNAME_slots_ = slots_;
    }
    if ((f_ = TSLNAME_CAST_(TSLNAME_file *, malloc(sizeof *f_ + n_ + 1 + sources_ + 1))) == TSLNAME_NULL_)
        return TSLNAME_NULL_;
    own_ = TSLNAME_PTR_CAST_(char *, f_ + 1);
    memcpy(own_, path_, n_);
    own_[n_] = '\0';
    memcpy(own_ + n_ + 1, source_, sources_ + 1);
    f_->TSLNAME_path_ = own_;
    f_->TSLNAME_length_ = n_;
    f_->TSLNAME_source_ = own_ + n_ + 1;
    f_->TSLNAME_type_ = TSLNAME_disk_type_(path_, n_);
    f_->TSLNAME_saw_ = *seen_;
    f_->TSLNAME_hashed_ = 0;
    f_->TSLNAME_next_ = d_->TSLNAME_table_[TSLNAME_TO_SIZE_(hash_) & (d_->TSLNAME_slots_ - 1)];
    d_->TSLNAME_table_[TSLNAME_TO_SIZE_(hash_) & (d_->TSLNAME_slots_ - 1)] = f_;
    ++d_->TSLNAME_records_;
    return f_;
}

/* A file found by a walk, and when: of two with one path, the first
   counts. */
typedef struct TSLNAME_found_ {
    TSLNAME_file *TSLNAME_file_;
    size_t TSLNAME_order_;
} TSLNAME_found_;

/* One walk of the inputs. */
typedef struct TSLNAME_walk_ {
    TSLNAME_found_ *TSLNAME_finds_;
    size_t TSLNAME_count_;
    size_t TSLNAME_room_;
    int TSLNAME_short_;        /* memory ran out */
    TSLNAME_seen_ *TSLNAME_own_; /* each own output's folder, as it is now (kind 0: not there) */
} TSLNAME_walk_;

/* Adds the file at the C string `path_`. */
static void TSLNAME_walk_add_(TSLNAME_walk_ *w_, const char *path_, const char *source_, const TSLNAME_seen_ *seen_)
{
    TSLNAME_file *f_;
    /* A file bigger than the program's sizes, on a 32-bit machine, which no
       bundle for it could hold, is left out. */
    if (TSLNAME_CAST_(uint64_t, TSLNAME_CAST_(size_t, seen_->TSLNAME_bytes_)) != seen_->TSLNAME_bytes_)
        return;
    if (w_->TSLNAME_count_ == w_->TSLNAME_room_) {
        const size_t room_ = w_->TSLNAME_room_ > 0 ? 2 * w_->TSLNAME_room_ : 64;
        TSLNAME_found_ *grown_ =
            TSLNAME_CAST_(TSLNAME_found_ *, realloc(w_->TSLNAME_finds_, room_ * sizeof *grown_));
        if (grown_ == TSLNAME_NULL_) {
            w_->TSLNAME_short_ = 1;
            return;
        }
        w_->TSLNAME_finds_ = grown_;
        w_->TSLNAME_room_ = room_;
    }
    if ((f_ = TSLNAME_record_(path_, strlen(path_), source_, seen_)) == TSLNAME_NULL_) {
        w_->TSLNAME_short_ = 1;
        return;
    }
    w_->TSLNAME_finds_[w_->TSLNAME_count_].TSLNAME_file_ = f_;
    w_->TSLNAME_finds_[w_->TSLNAME_count_].TSLNAME_order_ = w_->TSLNAME_count_;
    ++w_->TSLNAME_count_;
}

/* The room a match of `n_` bytes works in; NULL when memory runs out. */
static unsigned char *TSLNAME_walk_room_(size_t n_)
{
    struct TSLNAME_disk_s *d_ = &TSLNAME_disk_;
    if (d_->TSLNAME_room_size_ < 2 * (n_ + 1)) {
        unsigned char *room_ = TSLNAME_CAST_(unsigned char *, realloc(d_->TSLNAME_room_, 2 * (n_ + 1)));
        if (room_ == TSLNAME_NULL_)
            return TSLNAME_NULL_;
        d_->TSLNAME_room_ = room_;
        d_->TSLNAME_room_size_ = 2 * (n_ + 1);
    }
    return d_->TSLNAME_room_;
}

/* Whether the output `own_` of the block is the entry `name_` of a folder
   that is its folder, or one of the output's temporary files. */
static int TSLNAME_walk_own_(size_t own_, const char *name_)
{
    const size_t record_ = TSLNAME_disk_field_(TSLNAME_DISK_OWN_TABLE) + TSLNAME_DISK_OWN_BYTES * own_;
    const char *stem_ = TSLNAME_disk_string_(record_ + TSLNAME_DISK_OWN_STEM);
    return strcmp(name_, TSLNAME_disk_string_(record_ + TSLNAME_DISK_OWN_NAME)) == 0 ||
           strncmp(name_, stem_, strlen(stem_)) == 0;
}

/* A folder on the way down to the one a walk is in, by its identity: so a
   link that leads back up (followed on Windows) is not walked again and
   again. */
typedef struct TSLNAME_above_ {
    const struct TSLNAME_above_ *TSLNAME_up_;
    uint64_t TSLNAME_device_;
    uint64_t TSLNAME_inode_;
} TSLNAME_above_;

/* Whether the folder seen as `seen_` is one of `above_`'s. */
static int TSLNAME_walk_loops_(const TSLNAME_above_ *above_, const TSLNAME_seen_ *seen_)
{
    for (; seen_->TSLNAME_inode_ != 0 && above_ != TSLNAME_NULL_; above_ = above_->TSLNAME_up_)
        if (above_->TSLNAME_inode_ == seen_->TSLNAME_inode_ && above_->TSLNAME_device_ == seen_->TSLNAME_device_)
            return 1;
    return 0;
}

/* Adds the files beneath the folder `folder_`, whose files are stored
   under `under_` (the prefix and the folder's path below its INPUT, each
   part with a '/') and chosen by `relative_`, its path below the INPUT
   (each part with a '/'); `included_` when an include pattern named it or
   a folder above it; `above_` is the folder itself and those it lies in. */
static void TSLNAME_walk_folder_(TSLNAME_walk_ *w_, const char *folder_, const char *under_, const char *relative_,
                                 int included_, const TSLNAME_above_ *above_)
{
    const TSLNAME_glob_ *globs_ = TSLNAME_disk_.TSLNAME_globs_;
    const size_t includes_ = TSLNAME_disk_field_(TSLNAME_DISK_INCLUDES), owns_ = TSLNAME_disk_field_(TSLNAME_DISK_OWN);
    const size_t excludes_ = TSLNAME_disk_field_(TSLNAME_DISK_EXCLUDES);
    const size_t folders_ = strlen(folder_), unders_ = strlen(under_), relatives_ = strlen(relative_);
    const int ends_ = folders_ > 0 && TSLNAME_separator_(folder_[folders_ - 1]);
    TSLNAME_run_ names_ = {TSLNAME_NULL_, 0, 0};
    TSLNAME_seen_ here_;
    size_t count_, i_, k_;
    const char *name_;
    int own_here_ = 0;
    if (!TSLNAME_list_folder_(folder_, &names_, &count_)) {
        free(names_.TSLNAME_bytes_);
        return; /* the tool cannot read it either */
    }
    if (owns_ > 0 && TSLNAME_look_(folder_, 1, &here_) && here_.TSLNAME_inode_ != 0)
        for (k_ = 0; k_ < owns_; ++k_)
            own_here_ = own_here_ || (w_->TSLNAME_own_[k_].TSLNAME_inode_ == here_.TSLNAME_inode_ &&
                                      w_->TSLNAME_own_[k_].TSLNAME_device_ == here_.TSLNAME_device_);
    for (i_ = 0, name_ = names_.TSLNAME_bytes_; i_ < count_; ++i_, name_ += strlen(name_) + 1) {
        const size_t n_ = strlen(name_);
        char *source_ = TSLNAME_join_(folder_, folders_, "/", ends_ ? 0u : 1u, name_, n_);
        char *relative_name_ = TSLNAME_join_(relative_, relatives_, name_, n_, "", 0);
        unsigned char *room_ = TSLNAME_walk_room_(relatives_ + n_ + 1);
        TSLNAME_seen_ seen_;
        int left_out_ = 0;
        for (k_ = 0; own_here_ && k_ < owns_; ++k_)
            if (w_->TSLNAME_own_[k_].TSLNAME_inode_ == here_.TSLNAME_inode_ &&
                w_->TSLNAME_own_[k_].TSLNAME_device_ == here_.TSLNAME_device_ && TSLNAME_walk_own_(k_, name_))
                left_out_ = 1;
        if (source_ == TSLNAME_NULL_ || relative_name_ == TSLNAME_NULL_ || room_ == TSLNAME_NULL_) {
            w_->TSLNAME_short_ = 1;
        } else if (!left_out_ && TSLNAME_look_(source_, 0, &seen_)) {
            /* What the patterns leave out is not looked at further. */
            if (seen_.TSLNAME_kind_ == TSLNAME_KIND_FOLDER_) {
                /* A folder that holds itself, which the tool refuses, is
                   left out. */
                if (!TSLNAME_walk_loops_(above_, &seen_) &&
                    TSLNAME_walks_(globs_ + includes_, excludes_, relative_name_, relatives_ + n_, room_) &&
                    TSLNAME_utf8_(name_, n_)) {
                    const int included_below_ = included_ || TSLNAME_includes_folder_(globs_, includes_, relative_name_,
                                                                                      relatives_ + n_, room_);
                    char *under_below_ = TSLNAME_join_(under_, unders_, name_, n_, "/", 1);
                    char *relative_below_ = TSLNAME_join_(relative_name_, relatives_ + n_, "/", 1, "", 0);
                    TSLNAME_above_ here_below_;
                    here_below_.TSLNAME_up_ = above_;
                    here_below_.TSLNAME_device_ = seen_.TSLNAME_device_;
                    here_below_.TSLNAME_inode_ = seen_.TSLNAME_inode_;
                    if (under_below_ == TSLNAME_NULL_ || relative_below_ == TSLNAME_NULL_)
                        w_->TSLNAME_short_ = 1;
                    else
                        TSLNAME_walk_folder_(w_, source_, under_below_, relative_below_, included_below_,
                                             &here_below_);
                    free(under_below_);
                    free(relative_below_);
                }
            } else if ((seen_.TSLNAME_kind_ == TSLNAME_KIND_FILE_ || seen_.TSLNAME_kind_ == TSLNAME_KIND_LINK_) &&
                       TSLNAME_takes_(globs_, includes_, globs_ + includes_, excludes_, relative_name_,
                                      relatives_ + n_, included_, room_) &&
                       (seen_.TSLNAME_kind_ == TSLNAME_KIND_FILE_ ||
                        (TSLNAME_look_(source_, 1, &seen_) && seen_.TSLNAME_kind_ == TSLNAME_KIND_FILE_)) &&
                       TSLNAME_utf8_(name_, n_)) {
                char *path_ = TSLNAME_join_(under_, unders_, name_, n_, "", 0);
                if (path_ == TSLNAME_NULL_)
                    w_->TSLNAME_short_ = 1;
                else
                    TSLNAME_walk_add_(w_, path_, source_, &seen_);
                free(path_);
            }
        }
        free(source_);
        free(relative_name_);
    }
    free(names_.TSLNAME_bytes_);
}

/* The order of a listing: by the paths' bytes, then as found. */
static int TSLNAME_walk_order_(const void *a_, const void *b_)
{
    const TSLNAME_found_ *x_ = TSLNAME_CAST_(const TSLNAME_found_ *, a_);
    const TSLNAME_found_ *y_ = TSLNAME_CAST_(const TSLNAME_found_ *, b_);
    const int order_ = strcmp(x_->TSLNAME_file_->TSLNAME_path_, y_->TSLNAME_file_->TSLNAME_path_);
    if (order_ != 0)
        return order_;
    return x_->TSLNAME_order_ < y_->TSLNAME_order_ ? -1 : x_->TSLNAME_order_ > y_->TSLNAME_order_;
}

/* Walks the inputs afresh into the listing; where memory runs out, the
   listing before stays. Under the lock. */
static void TSLNAME_relist_(void)
{
    struct TSLNAME_disk_s *d_ = &TSLNAME_disk_;
    const size_t inputs_ = TSLNAME_disk_field_(TSLNAME_DISK_INPUTS), owns_ = TSLNAME_disk_field_(TSLNAME_DISK_OWN);
    const size_t patterns_ = TSLNAME_disk_field_(TSLNAME_DISK_INCLUDES) + TSLNAME_disk_field_(TSLNAME_DISK_EXCLUDES);
    const char *prefix_ = TSLNAME_disk_string_(TSLNAME_DISK_START + TSLNAME_DISK_PREFIX);
    TSLNAME_walk_ w_ = {TSLNAME_NULL_, 0, 0, 0, TSLNAME_NULL_};
    TSLNAME_file **listing_;
    size_t i_, kept_ = 0;
    if (!TSLNAME_disk_block_()) {
        d_->TSLNAME_made_ = 1;
        return;
    }
    if (d_->TSLNAME_globs_ == TSLNAME_NULL_ && patterns_ > 0) {
        TSLNAME_glob_ *globs_ = TSLNAME_CAST_(TSLNAME_glob_ *, malloc(patterns_ * sizeof *globs_));
        if (globs_ == TSLNAME_NULL_)
            return;
        for (i_ = 0; i_ < patterns_; ++i_) {
            globs_[i_].TSLNAME_text_ = TSLNAME_disk_string_(TSLNAME_disk_field_(TSLNAME_DISK_PATTERN_TABLE) + 4 * i_);
            globs_[i_].TSLNAME_size_ = strlen(globs_[i_].TSLNAME_text_);
        }
        d_->TSLNAME_globs_ = globs_;
    }
    if (owns_ > 0) {
        if ((w_.TSLNAME_own_ = TSLNAME_CAST_(TSLNAME_seen_ *, calloc(owns_, sizeof *w_.TSLNAME_own_))) ==
            TSLNAME_NULL_)
            return;
        for (i_ = 0; i_ < owns_; ++i_)
            TSLNAME_look_(TSLNAME_disk_string_(TSLNAME_disk_field_(TSLNAME_DISK_OWN_TABLE) +
                                               TSLNAME_DISK_OWN_BYTES * i_ + TSLNAME_DISK_OWN_FOLDER),
                          1, &w_.TSLNAME_own_[i_]);
    }
    for (i_ = 0; i_ < inputs_; ++i_) {
        const size_t record_ = TSLNAME_disk_field_(TSLNAME_DISK_INPUT_TABLE) + TSLNAME_DISK_INPUT_BYTES * i_;
        const char *source_ = TSLNAME_disk_string_(record_ + TSLNAME_DISK_INPUT_SOURCE);
        TSLNAME_seen_ seen_;
        if (!TSLNAME_look_(source_, 1, &seen_))
            continue;
        if (seen_.TSLNAME_kind_ == TSLNAME_KIND_FOLDER_) {
            TSLNAME_above_ top_;
            top_.TSLNAME_up_ = TSLNAME_NULL_;
            top_.TSLNAME_device_ = seen_.TSLNAME_device_;
            top_.TSLNAME_inode_ = seen_.TSLNAME_inode_;
            TSLNAME_walk_folder_(&w_, source_, prefix_, "", 0, &top_);
        } else if (seen_.TSLNAME_kind_ == TSLNAME_KIND_FILE_) {
            const char *name_ = TSLNAME_disk_string_(record_ + TSLNAME_DISK_INPUT_NAME);
            char *path_ = TSLNAME_join_(prefix_, strlen(prefix_), name_, strlen(name_), "", 0);
            if (path_ == TSLNAME_NULL_)
                w_.TSLNAME_short_ = 1;
            else
                TSLNAME_walk_add_(&w_, path_, source_, &seen_);
            free(path_);
        }
    }
    free(w_.TSLNAME_own_);
    listing_ = TSLNAME_CAST_(TSLNAME_file **, malloc((w_.TSLNAME_count_ + 1) * sizeof *listing_));
    if (w_.TSLNAME_short_ || listing_ == TSLNAME_NULL_) {
        free(w_.TSLNAME_finds_);
        free(listing_);
        return;
    }
    if (w_.TSLNAME_count_ > 1)
        qsort(w_.TSLNAME_finds_, w_.TSLNAME_count_, sizeof *w_.TSLNAME_finds_, TSLNAME_walk_order_);
    for (i_ = 0; i_ < w_.TSLNAME_count_; ++i_) {
        TSLNAME_file *f_ = w_.TSLNAME_finds_[i_].TSLNAME_file_;
        if (kept_ == 0 || strcmp(listing_[kept_ - 1]->TSLNAME_path_, f_->TSLNAME_path_) != 0)
            listing_[kept_++] = f_;
    }
    free(w_.TSLNAME_finds_);
    free(d_->TSLNAME_listing_);
    d_->TSLNAME_listing_ = listing_;
    d_->TSLNAME_listed_ = kept_;
    d_->TSLNAME_made_ = 1;
}
