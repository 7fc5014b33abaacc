// Writing a bundle's block: its bytes as they are (the object form), or as
// C text that every C compiler reads (the text form).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/BundleInputs.h"
#include "bundle/BundleLayout.h"
#include "bundle/Compression.h"
#include "io/Sink.h"

// Everything the block is made of: the files, how each is stored, and the
// layout; the compressed bytes and the codings wait in `Spill`.
struct TBundlePlan {
    const TBundleInputs& Inputs;
    const std::vector<TStoredFile>& Stored;
    const TBundleLayout& Layout;
    TSpillFile* Spill = nullptr; // where the pieces that are not a file as it is are read from
    // The block says where the files are (bundle/DiskBlock.h), after the
    // code that reads them, whose opening comment the text takes.
    bool FromDisk = false;
};

// Hands the block's bytes to `take` in order, in pieces of at most 1 MiB,
// reading each file stored as it is as it comes (bundle/SourceRead.h).
void ProduceBundleBytes(const TBundlePlan& plan, const std::function<void(const uint8_t*, size_t)>& take);

// The text form, a C file defining the block `NAME_bundle` as a structure
// of character arrays, each initialized by a string literal of at most
// BundleTextMember bytes: short enough for MSVC's limit on a literal, and
// read by gcc and clang as fast as the string form; longer than C99's 4095
// all the same, which gcc and clang are told to take without a warning
// around the definition, as the string form tells them.
inline constexpr size_t BundleTextMember = 32768;
void WriteBundleText(const TBundlePlan& plan, std::string_view name, std::string_view eol, TOutputSink& out);

struct TObjectTarget;

// The object form: an object file for `target` whose one read-only
// section, aligned to 16, holds the block under the symbol `NAME_bundle`.
void WriteBundleObject(const TBundlePlan& plan, std::string_view name, const TObjectTarget& target,
                       TOutputSink& out);
