#include "bundle/ZstdDictionary.h"

#include <algorithm>

#define ZDICT_STATIC_LINKING_ONLY // ZDICT_trainFromBuffer_fastCover: fixed parameters, no search
#include <zdict.h>
#include <zstd.h>

#include "bundle/CodecFailure.h"
#include "bundle/SourceRead.h"
#include "io/StreamErrors.h"

namespace {

// A context of zstd's, freed however the function that made it ends.
struct TFreeCompressionContext {
    void operator()(ZSTD_CCtx* context) const noexcept { ZSTD_freeCCtx(context); }
};
using TCompressionContext = std::unique_ptr<ZSTD_CCtx, TFreeCompressionContext>;


// The starts the dictionary learns from: about 2 MiB in all, every small
// file's first bytes cut to the same length, at least 1 KiB of each (the
// whole of a smaller file), from files spread evenly among them when there
// are more than that allows. On the C++ library's headers 2 MiB made a
// dictionary 8% better than 1 MiB did, in 0.07 s; more gained little.
constexpr size_t SampleBudget = 2 << 20;
constexpr size_t LeastSample = 1 << 10;
// Fewer files than this teach a dictionary nothing worth its bytes.
constexpr size_t LeastSamples = 32;
// The dictionary's size: 64 KiB, and at most a sixteenth of what it learns
// from. On bench/bundle's text 64 KiB did better than 32 KiB and than
// zstd's usual 110 KiB, counting its own bytes.
constexpr size_t Capacity = 64 << 10;
constexpr size_t LeastCapacity = 1 << 10;

// zstd's "fast cover" trainer with fixed parameters, chosen on the C++
// library's headers, bench/bundle's text and a web application (k 200,
// d 6 did as well as its search over k and d, which takes four times as
// long); the entropy tables it adds are made at level 3, as good as at the
// frames' own level within 0.1% and several times faster at high levels.
ZDICT_fastCover_params_t TrainerParameters()
{
    ZDICT_fastCover_params_t parameters{};
    parameters.k = 200;
    parameters.d = 6;
    parameters.f = 20;
    parameters.accel = 1;
    parameters.zParams.compressionLevel = 3;
    return parameters;
}

struct TSamples {
    std::vector<uint8_t> Bytes;
    std::vector<size_t> Sizes;
};

// The starts of the small files that compress, in the order of the files.
TSamples Sample(const std::vector<TBundleFile>& files)
{
    std::vector<const TBundleFile*> small;
    for (const TBundleFile& file : files)
        if (TakesDictionary(file.Size))
            small.push_back(&file);
    TSamples samples;
    if (small.size() < LeastSamples)
        return samples;
    const size_t each = std::max(LeastSample, SampleBudget / small.size());
    const size_t step = (small.size() * LeastSample + SampleBudget - 1) / SampleBudget; // 1 when all fit
    const TCompressionContext probe(ZSTD_createCCtx());
    if (probe == nullptr)
        throw EMemoryStreamError();
    std::vector<uint8_t> packed(ZSTD_compressBound(each));
    for (size_t i = 0; i < small.size(); i += std::max<size_t>(step, 1)) {
        const size_t at = samples.Bytes.size();
        ReadBundleFileStart(*small[i], each, samples.Bytes);
        const size_t size = samples.Bytes.size() - at;
        const size_t n =
            ZstdChecked(ZSTD_compressCCtx(probe.get(), packed.data(), packed.size(), samples.Bytes.data() + at, size, 1));
        if (n > size - size / 8)
            samples.Bytes.resize(at); // random bytes, a picture: nothing a dictionary helps
        else
            samples.Sizes.push_back(size);
    }
    return samples;
}

// Whether `dictionary` saves more than its own size on the samples, by
// zstd's fastest level with and without it.
bool Pays(const std::vector<uint8_t>& dictionary, const TSamples& samples)
{
    const TCompressionContext context(ZSTD_createCCtx());
    const std::unique_ptr<ZSTD_CDict, decltype(&ZSTD_freeCDict)> prepared(
        ZSTD_createCDict(dictionary.data(), dictionary.size(), 1), ZSTD_freeCDict);
    if (context == nullptr || prepared == nullptr)
        throw EMemoryStreamError();
    size_t alone = 0, with = dictionary.size();
    std::vector<uint8_t> packed;
    const uint8_t* sample = samples.Bytes.data();
    for (size_t i = 0; i < samples.Sizes.size(); sample += samples.Sizes[i++]) {
        packed.resize(ZSTD_compressBound(samples.Sizes[i]));
        alone += ZstdChecked(ZSTD_compressCCtx(context.get(), packed.data(), packed.size(), sample, samples.Sizes[i], 1));
        with += ZstdChecked(ZSTD_compress_usingCDict(context.get(), packed.data(), packed.size(), sample,
                                                     samples.Sizes[i], prepared.get()));
    }
    return with < alone;
}

} // namespace

TZstdDictionary::TZstdDictionary(std::vector<uint8_t> bytes, int level)
    : bytes_(std::move(bytes))
    , prepared_(ZSTD_createCDict(bytes_.data(), bytes_.size(), level))
{
    if (prepared_ == nullptr)
        throw EMemoryStreamError();
}

TZstdDictionary::~TZstdDictionary()
{
    ZSTD_freeCDict(prepared_);
}

std::unique_ptr<TZstdDictionary> TrainZstdDictionary(const std::vector<TBundleFile>& files, int level)
{
    const TSamples samples = Sample(files);
    const size_t capacity = std::min(Capacity, samples.Bytes.size() / 16);
    if (samples.Sizes.size() < LeastSamples || capacity < LeastCapacity)
        return nullptr;
    std::vector<uint8_t> dictionary(capacity);
    const size_t made =
        ZDICT_trainFromBuffer_fastCover(dictionary.data(), dictionary.size(), samples.Bytes.data(),
                                        samples.Sizes.data(), static_cast<unsigned>(samples.Sizes.size()),
                                        TrainerParameters());
    // The trainer fails on samples it can learn nothing from (all alike,
    // say); the bundle is made without a dictionary then.
    if (ZDICT_isError(made))
        return nullptr;
    dictionary.resize(made);
    if (!Pays(dictionary, samples))
        return nullptr;
    return std::make_unique<TZstdDictionary>(std::move(dictionary), level);
}
