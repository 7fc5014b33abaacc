/*
 * Checks the options a user gave against the option table and throws EUsageError at the first rule
 * broken. Both checks first reduce the options to one pointer each in table order, so which error
 * is reported does not depend on the order they were typed in. CheckTogether passes over an option
 * whose needed job is not made, leaving it to CheckNeeds, so a caller needs both for a full
 * verdict.
 */
#include "options/OptionRules.h"

#include <vector>

#include "error/Errors.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The options of `given`, each once, in the table's order, with the
// spelling it was first written in.
std::vector<const TGivenOption*> InTableOrder(std::span<const TGivenOption> given)
{
    // An option's Id is its index in OptionRows, so one slot for each row is enough. The pointers
    // kept lead into `given`, which must outlive the result.
    std::vector<const TGivenOption*> first(std::size(OptionRows), nullptr);
    for (const TGivenOption& option : given)
        if (first[static_cast<size_t>(option.Id)] == nullptr)
            first[static_cast<size_t>(option.Id)] = &option;
    std::vector<const TGivenOption*> ordered;
    for (const TGivenOption* option : first)
        if (option != nullptr)
            ordered.push_back(option);
    return ordered;
}

// Whether an option of `options` makes `job`.
bool Made(const std::vector<const TGivenOption*>& options, TJob job)
{
    for (const TGivenOption* option : options)
        if (OptionOf(option->Id).Chooses == job)
            return true;
    return false;
}

[[noreturn]] void Clash(const std::string& named, std::string_view with, std::string_view why)
{
    // The reason follows a colon here, so a capital at its start is lowered; an empty reason is
    // left as it is.
    std::string reason(why);
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z')
        reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    throw EUsageError("option '" + named + "' cannot be used with '--" + std::string(with) + "': " + reason);
}

} // namespace

void CheckTogether(std::span<const TGivenOption> given, std::string_view dataType)
{
    const std::vector<const TGivenOption*> options = InTableOrder(given);
    for (const TJobRow& job : JobRows) {
        std::vector<const TGivenOption*> makers;
        for (const TGivenOption* option : options)
            if (OptionOf(option->Id).Chooses == job.Job)
                makers.push_back(option);
        if (makers.empty())
            continue;
        // Two makers of one job clash even if the job takes both. Past this test, front() is the
        // only maker.
        if (makers.size() > 1)
            Clash(makers.back()->Written, OptionOf(makers.front()->Id).LongName, job.ChosenTwice);
        for (const TGivenOption* option : options) {
            const TOption& other = OptionOf(option->Id);
            // An option that needs a job none makes is told so later
            // (CheckNeeds), not as a clash with each job that is made.
            if (option != makers.front() && !Takes(job.Job, other) && (!other.Needs || Made(options, *other.Needs)))
                Clash(makers.front()->Written, other.LongName, WhyRefused(job.Job, other));
        }
    }
    // Comes after the loop over jobs, so a clash is reported ahead of a wrong type.
    for (const TGivenOption* option : options) {
        const TOption& form = OptionOf(option->Id);
        if (form.Chooses && JobOf(*form.Chooses).CharacterTypeOnly && !IsCharacterType(dataType))
            throw EUsageError("option '--" + std::string(form.LongName) + "' needs a character type (" +
                              CharacterTypeList() + "), not --type '" + std::string(dataType) + "'");
    }
}

void CheckNeeds(std::span<const TGivenOption> given)
{
    const std::vector<const TGivenOption*> options = InTableOrder(given);
    for (const TGivenOption* option : options) {
        const TOption& needing = OptionOf(option->Id);
        // A needed job must have an option in OptionRows that makes it, as ChooserOf's result is
        // dereferenced.
        if (needing.Needs && !Made(options, *needing.Needs))
            throw EUsageError("option '" + option->Written + "' needs --" +
                              std::string(ChooserOf(*needing.Needs)->LongName));
    }
}

bool IsCharacterType(std::string_view type)
{
    // Rebuilds the type with one space between words: " unsigned \t char " becomes "unsigned
    // char", while "unsignedchar" stays one word.
    std::string words;
    for (size_t i = 0; i < type.size();) {
        if (IsBlank(type[i])) {
            ++i;
            continue;
        }
        if (!words.empty())
            words += ' ';
        while (i < type.size() && !IsBlank(type[i]))
            words += type[i++];
    }
    for (const std::string_view known : CharacterTypes)
        if (words == known)
            return true;
    return false;
}

std::string CharacterTypeList()
{
    std::string list;
    const size_t count = std::size(CharacterTypes);
    for (size_t k = 0; k < count; ++k) {
        // With three types, k = 1 adds ", " and k = 2, the last, adds " or ".
        if (k > 0)
            list += k + 1 == count ? " or " : ", ";
        list += CharacterTypes[k];
    }
    return list;
}
