// The option table: every option of tessaloom-cli with its spellings, its
// value, the jobs that take it and its help, stated once in Options.json.
// CMake turns that file into options/OptionData.h when it configures
// (cmake/OptionData.cmake), and the CMake functions read it as it is; what
// follows from it for options given together is in OptionRules.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// What a run makes: the value list, the string literal, an object file, a
// bundle, the header. In the order in which a run checks them.
enum class TJob : uint8_t;

// One for each option, in the table's order (the order of --help).
enum class TOptionId : uint8_t;

// What an option's value is.
enum class TValueKind : uint8_t {
    None,   // it takes no value
    Number, // a whole number from Min to Max
    Word,   // one of Words
    WordList, // one or more of Words, joined by commas
    File,   // a file name: neither empty nor "-"
    Path,   // any path; "-" is a standard stream
    Text,   // any text
    Target, // an object target's name (object/ObjectTarget.h)
};

// The reason a job gives for not taking an option, where the option has
// one of its own.
struct TJobReason {
    TJob Job;
    std::string_view Why; // a sentence
};

// The levels a word of an option takes after a ':' ("zstd:19"), and the
// one it has when none is given.
struct TWordLevels {
    int Min, Max, Default;
};

struct TJobRow {
    TJob Job;
    std::string_view Name;
    std::string_view Refuses;     // why it takes no option that does not list it
    std::string_view ChosenTwice; // why two options that make it clash; empty where one alone can
    bool CharacterTypeOnly;       // it takes only an element type of CharacterTypes
};

struct TOption {
    TOptionId Id;
    char ShortName; // 0 when the option has only a long name
    std::string_view LongName;
    std::string_view ValueName; // empty when it takes no value
    TValueKind Kind;
    int Min, Max;               // of a Number
    int Default;                // of a Number; of a Word, its index, or -1 for none
    std::span<const std::string_view> Words;
    // Of a Word: each word's levels, in the order of Words; empty when the
    // words take none.
    std::span<const TWordLevels> Levels;
    std::string_view DefaultText; // of a Text
    uint8_t Jobs;                 // JobBit of each job that takes it
    std::optional<TJob> Chooses;  // the job it makes
    std::optional<TJob> Needs;    // the job without which it means nothing
    std::span<const TJobReason> Reasons;
    // The lines of its --help, saying {min}, {max}, {default},
    // {character types} and {targets} for what they stand for.
    std::string_view Help;
};

constexpr uint8_t JobBit(TJob job)
{
    return static_cast<uint8_t>(1u << static_cast<unsigned>(job));
}

#include "options/OptionData.h" // JobRows, OptionRows, CharacterTypes

constexpr const TOption& OptionOf(TOptionId id)
{
    return OptionRows[static_cast<size_t>(id)];
}

constexpr const TJobRow& JobOf(TJob job)
{
    return JobRows[static_cast<size_t>(job)];
}

constexpr bool Takes(TJob job, const TOption& option)
{
    return (option.Jobs & JobBit(job)) != 0;
}

// Why `job` does not take `option`: the option's own reason, else the
// job's.
constexpr std::string_view WhyRefused(TJob job, const TOption& option)
{
    for (const TJobReason& reason : option.Reasons)
        if (reason.Job == job)
            return reason.Why;
    return JobOf(job).Refuses;
}

// The first option of the table that makes `job`.
constexpr const TOption* ChooserOf(TJob job)
{
    for (const TOption& option : OptionRows)
        if (option.Chooses == job)
            return &option;
    return nullptr;
}
