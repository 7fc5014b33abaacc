// The one pass over a bundle's files before its layout is written, which
// needs of every file what only its bytes tell: its SHA-256, its stored
// form (compressed or not) and its content-codings.
#pragma once

#include <vector>

#include "bundle/BundleInputs.h"
#include "bundle/BundleLayout.h"
#include "bundle/Compression.h"

// What the pass makes of each file.
struct TPreparation {
    TBundleCompression Compression = TBundleCompression::None;
    int Level = 0;            // of Compression, in its LevelsOf range
    TCodingSet Encodings = 0; // of EncodableCodings, each one this build encodes
};

// Whether the pass puts anything into a spill file for `preparation`.
bool NeedsSpill(const TPreparation& preparation) noexcept;

// How each file is held, in the order of the files, and the zstd
// dictionary the bundle stores for them (empty for none).
struct TPreparedFiles {
    std::vector<TStoredFile> Files;
    std::vector<uint8_t> Dictionary;
};

// Reads every file of `inputs` once, on as many threads as the machine has
// cores (at most 4), each thread one file at a time, the largest first so
// that the threads end together: hashes it and, as `preparation` asks,
// compresses it and encodes it in each coding, keeping each form that
// saves at least an eighth. With zstd, a file that zstd's fastest level
// does not shrink on a few samples is stored as it is without more ado
// (TCompressor::LooksIncompressible), and the small files are compressed
// with a dictionary trained over them (bundle/ZstdDictionary.h) when one
// pays: it is trained while the threads compress the big files. A file's
// stored bytes that are a coding HTTP takes serve as that coding
// (ContentCodings.h). What is kept goes into `spill` (needed when
// NeedsSpill) as it is made, so memory holds one file and its forms per
// thread; a file stored as it is is read again as the bundle is written.
// Throws what reading a file throws (SourceRead.h), EWriteError for the
// spill, EMemoryStreamError.
TPreparedFiles PrepareFiles(const TBundleInputs& inputs, const TPreparation& preparation, TSpillFile* spill);
