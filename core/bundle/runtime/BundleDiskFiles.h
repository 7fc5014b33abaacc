/* The functions BundleDisk.h declares, over the listings of
   BundleDiskWalk.h and the reads of BundleDiskSystem.h. The listings and
   the records' hashes are made under the lock, so that threads may call
   any of them at once; what a record holds besides its hash never
   changes. */
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "BundleDiskFormat.h"
#include "BundleSha256.h"

size_t TSLNAME_count(void)
{
    size_t count_;
    TSLNAME_lock_();
    TSLNAME_relist_();
    count_ = TSLNAME_disk_.TSLNAME_listed_;
    TSLNAME_unlock_();
    return count_;
}

const TSLNAME_file *TSLNAME_at(size_t index_)
{
    const TSLNAME_file *f_ = TSLNAME_NULL_;
    TSLNAME_lock_();
    if (!TSLNAME_disk_.TSLNAME_made_)
        TSLNAME_relist_();
    if (index_ < TSLNAME_disk_.TSLNAME_listed_)
        f_ = TSLNAME_disk_.TSLNAME_listing_[index_];
    TSLNAME_unlock_();
    return f_;
}

/* -1, 0 or 1 as the `n_` bytes at `a_` come before, are, or come after
   the path of `f_`, byte by byte. */
static int TSLNAME_disk_compare_(const char *a_, size_t n_, const TSLNAME_file *f_)
{
    const size_t common_ = n_ < f_->TSLNAME_length_ ? n_ : f_->TSLNAME_length_;
    const int order_ = common_ > 0 ? memcmp(a_, f_->TSLNAME_path_, common_) : 0;
    if (order_ != 0)
        return order_ < 0 ? -1 : 1;
    return n_ < f_->TSLNAME_length_ ? -1 : n_ > f_->TSLNAME_length_;
}

const TSLNAME_file *TSLNAME_find_n(const char *path_, size_t length_)
{
    const TSLNAME_file *found_ = TSLNAME_NULL_;
    size_t low_ = 0, high_;
    if (path_ == TSLNAME_NULL_)
        return TSLNAME_NULL_;
    TSLNAME_lock_();
    TSLNAME_relist_();
    high_ = TSLNAME_disk_.TSLNAME_listed_;
    while (low_ < high_ && found_ == TSLNAME_NULL_) {
        const size_t middle_ = low_ + (high_ - low_) / 2;
        const int order_ = TSLNAME_disk_compare_(path_, length_, TSLNAME_disk_.TSLNAME_listing_[middle_]);
        if (order_ == 0)
            found_ = TSLNAME_disk_.TSLNAME_listing_[middle_];
        else if (order_ < 0)
            high_ = middle_;
        else
            low_ = middle_ + 1;
    }
    TSLNAME_unlock_();
    return found_;
}

const TSLNAME_file *TSLNAME_find(const char *path_)
{
    return path_ ? TSLNAME_find_n(path_, strlen(path_)) : TSLNAME_NULL_;
}

/* The run of the files under `folder_`, found as the embedded bundle finds
   it (TSLNAME_under_), in a listing made now. */
size_t TSLNAME_list(const char *folder_, size_t *first_, size_t *count_)
{
    TSLNAME_file **listing_;
    size_t length_, low_ = 0, high_, start_;
    if (folder_ == TSLNAME_NULL_)
        folder_ = "";
    length_ = strlen(folder_);
    TSLNAME_lock_();
    TSLNAME_relist_();
    listing_ = TSLNAME_disk_.TSLNAME_listing_;
    high_ = TSLNAME_disk_.TSLNAME_listed_;
    while (low_ < high_) {
        const size_t middle_ = low_ + (high_ - low_) / 2;
        if (TSLNAME_under_(listing_[middle_]->TSLNAME_path_, folder_, length_) < 0)
            low_ = middle_ + 1;
        else
            high_ = middle_;
    }
    start_ = low_;
    high_ = TSLNAME_disk_.TSLNAME_listed_;
    while (low_ < high_) {
        const size_t middle_ = low_ + (high_ - low_) / 2;
        if (TSLNAME_under_(listing_[middle_]->TSLNAME_path_, folder_, length_) <= 0)
            low_ = middle_ + 1;
        else
            high_ = middle_;
    }
    TSLNAME_unlock_();
    if (first_)
        *first_ = start_;
    if (count_)
        *count_ = low_ - start_;
    return low_ - start_;
}

const char *TSLNAME_path(const TSLNAME_file *f_)
{
    return f_ ? f_->TSLNAME_path_ : TSLNAME_NULL_;
}

size_t TSLNAME_size(const TSLNAME_file *f_)
{
    return f_ ? TSLNAME_TO_SIZE_(f_->TSLNAME_saw_.TSLNAME_bytes_) : 0;
}

/* Its time when the block asks for times (--mtime), as the embedded
   bundle stores it; else 0. */
int64_t TSLNAME_mtime(const TSLNAME_file *f_)
{
    if (f_ == TSLNAME_NULL_ || (TSLNAME_disk_field_(TSLNAME_DISK_FLAGS) & TSLNAME_DISK_WITH_TIMES) == 0)
        return 0;
    return f_->TSLNAME_saw_.TSLNAME_seconds_;
}

const char *TSLNAME_mime(const TSLNAME_file *f_)
{
    return f_ ? f_->TSLNAME_type_ : TSLNAME_NULL_;
}

const unsigned char *TSLNAME_data(const TSLNAME_file *f_)
{
    (void)f_;
    return TSLNAME_NULL_;
}

size_t TSLNAME_read(const TSLNAME_file *f_, void *buffer_, size_t capacity_)
{
    TSLNAME_handle_ handle_;
    size_t size_;
    int whole_;
    if (f_ == TSLNAME_NULL_ || buffer_ == TSLNAME_NULL_ || (size_ = TSLNAME_size(f_)) > capacity_ ||
        !TSLNAME_open_(f_->TSLNAME_source_, &handle_))
        return 0;
    whole_ = TSLNAME_read_all_(handle_, TSLNAME_CAST_(unsigned char *, buffer_), size_);
    TSLNAME_shut_(handle_);
    return whole_ ? size_ : 0;
}

/* Hashes the file as it is on the disk into `sha256_`: 1 when it holds
   exactly its listed size. */
static int TSLNAME_disk_hash_(const TSLNAME_file *f_, unsigned char *sha256_)
{
    unsigned char piece_[65536], more_;
    uint64_t left_ = f_->TSLNAME_saw_.TSLNAME_bytes_;
    TSLNAME_sha256_ hash_;
    TSLNAME_handle_ handle_;
    size_t got_ = 0;
    int whole_ = 1;
    if (!TSLNAME_open_(f_->TSLNAME_source_, &handle_))
        return 0;
    TSLNAME_sha256_start_(&hash_);
    while (whole_ && left_ > 0) {
        const size_t want_ = left_ < sizeof piece_ ? TSLNAME_TO_SIZE_(left_) : sizeof piece_;
        whole_ = TSLNAME_read_(handle_, piece_, want_, &got_) && got_ > 0;
        if (whole_) {
            TSLNAME_sha256_feed_(&hash_, piece_, got_);
            left_ -= got_;
        }
    }
    whole_ = whole_ && TSLNAME_read_(handle_, &more_, 1, &got_) && got_ == 0;
    TSLNAME_shut_(handle_);
    TSLNAME_sha256_end_(&hash_, sha256_);
    return whole_;
}

/* Hashed on first use, out of the lock, and kept once it is sound. */
const unsigned char *TSLNAME_sha256(const TSLNAME_file *f_)
{
    TSLNAME_file *record_ = TSLNAME_CONST_CAST_(TSLNAME_file *, f_);
    unsigned char sha256_[TSLNAME_SHA256_BYTES];
    int hashed_;
    if (f_ == TSLNAME_NULL_)
        return TSLNAME_NULL_;
    TSLNAME_lock_();
    hashed_ = record_->TSLNAME_hashed_;
    TSLNAME_unlock_();
    if (hashed_)
        return record_->TSLNAME_sha256_;
    if (!TSLNAME_disk_hash_(f_, sha256_))
        return TSLNAME_NULL_;
    TSLNAME_lock_();
    if (!record_->TSLNAME_hashed_) {
        memcpy(record_->TSLNAME_sha256_, sha256_, sizeof sha256_);
        TSLNAME_tag_(sha256_, record_->TSLNAME_tag_);
        record_->TSLNAME_hashed_ = 1;
    }
    TSLNAME_unlock_();
    return record_->TSLNAME_sha256_;
}

const unsigned char *TSLNAME_encoded(const TSLNAME_file *f_, const char *coding_, size_t *size_)
{
    (void)f_;
    (void)coding_;
    if (size_)
        *size_ = 0;
    return TSLNAME_NULL_;
}

const char *TSLNAME_etag(const TSLNAME_file *f_, const char *coding_)
{
    if (f_ == TSLNAME_NULL_ || coding_ == TSLNAME_NULL_ || !TSLNAME_is_word_(coding_, "identity") ||
        TSLNAME_sha256(f_) == TSLNAME_NULL_)
        return TSLNAME_NULL_;
    return f_->TSLNAME_tag_;
}

#define TSLNAME_DISK_READING_ 0
#define TSLNAME_DISK_END_ 1
#define TSLNAME_DISK_FAULT_ 2

struct TSLNAME_stream {
    TSLNAME_handle_ TSLNAME_handle_of_;
    int TSLNAME_opened_;
    uint64_t TSLNAME_size_;  /* the file's listed size */
    uint64_t TSLNAME_given_; /* of it, the bytes handed out so far */
    int TSLNAME_state_;      /* TSLNAME_DISK_READING_, _END_ or _FAULT_ */
};

TSLNAME_stream *TSLNAME_open(const TSLNAME_file *f_)
{
    TSLNAME_stream *s_;
    if (f_ == TSLNAME_NULL_ || (s_ = TSLNAME_CAST_(TSLNAME_stream *, malloc(sizeof *s_))) == TSLNAME_NULL_)
        return TSLNAME_NULL_;
    s_->TSLNAME_size_ = f_->TSLNAME_saw_.TSLNAME_bytes_;
    s_->TSLNAME_given_ = 0;
    s_->TSLNAME_opened_ = TSLNAME_open_(f_->TSLNAME_source_, &s_->TSLNAME_handle_of_);
    s_->TSLNAME_state_ = s_->TSLNAME_opened_ ? TSLNAME_DISK_READING_ : TSLNAME_DISK_FAULT_;
    return s_;
}

/* The next bytes: `capacity_` of them, fewer only at the end, the last
   piece handed out only once the file is seen to end there. */
size_t TSLNAME_stream_read(TSLNAME_stream *s_, void *buffer_, size_t capacity_)
{
    size_t size_;
    if (s_ == TSLNAME_NULL_ || s_->TSLNAME_state_ != TSLNAME_DISK_READING_ || buffer_ == TSLNAME_NULL_ ||
        (capacity_ == 0 && s_->TSLNAME_given_ < s_->TSLNAME_size_))
        return 0;
    size_ = capacity_;
    if (s_->TSLNAME_size_ - s_->TSLNAME_given_ < capacity_)
        size_ = TSLNAME_TO_SIZE_(s_->TSLNAME_size_ - s_->TSLNAME_given_);
    if (s_->TSLNAME_given_ + size_ == s_->TSLNAME_size_) {
        if (!TSLNAME_read_all_(s_->TSLNAME_handle_of_, TSLNAME_CAST_(unsigned char *, buffer_), size_)) {
            s_->TSLNAME_state_ = TSLNAME_DISK_FAULT_;
            return 0;
        }
        s_->TSLNAME_state_ = TSLNAME_DISK_END_;
    } else {
        size_t done_ = 0, got_ = 0;
        while (done_ < size_) {
            if (!TSLNAME_read_(s_->TSLNAME_handle_of_, TSLNAME_CAST_(unsigned char *, buffer_) + done_, size_ - done_,
                               &got_) ||
                got_ == 0) {
                s_->TSLNAME_state_ = TSLNAME_DISK_FAULT_;
                return 0;
            }
            done_ += got_;
        }
    }
    s_->TSLNAME_given_ += size_;
    return size_;
}

int TSLNAME_stream_error(const TSLNAME_stream *s_)
{
    return s_ == TSLNAME_NULL_ || s_->TSLNAME_state_ == TSLNAME_DISK_FAULT_;
}

void TSLNAME_close(TSLNAME_stream *s_)
{
    if (s_ == TSLNAME_NULL_)
        return;
    if (s_->TSLNAME_opened_)
        TSLNAME_shut_(s_->TSLNAME_handle_of_);
    free(s_);
}
