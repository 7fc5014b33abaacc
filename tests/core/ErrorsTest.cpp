// A failure's class alone decides the exit status, and its line names
// what happened in words.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "bundle/BundleInputs.h"
#include "format/SaveOptions.h"
#include "io/Progress.h"
#include "io/StreamErrors.h"
#include "object/ObjectLike.h"
#include "object/ObjectSection.h"
#include "object/ObjectTarget.h"

namespace {

struct TCase {
    const char* What;
    // An exception_ptr keeps the full class of what it holds, so errors with no common constructor
    // fit into one table.
    std::exception_ptr Error;
    int Status;
    // Whether the error should send the user to the help; of the cases below only the usage error
    // does, though others share its exit status.
    bool Hint;
};

// A template, because make_exception_ptr stores the static type of its argument: taking a
// std::exception here would slice each error down to the base and lose the class under test.
template <class E>
std::exception_ptr Make(E error)
{
    return std::make_exception_ptr(std::move(error));
}

TEST(Errors, TheClassDecidesTheStatus)
{
    const TCase cases[] = {
        {"open", Make(EFOpenError("x.bin", "No such file or directory")), ExitFailure, false},
        {"create", Make(EFCreateError("out/x.c")), ExitFailure, false},
        {"write", Make(EWriteError("out/x.c: No space left on device")), ExitFailure, false},
        {"memory stream", Make(EMemoryStreamError()), ExitFailure, false},
        {"abort", Make(EAbort()), ExitFailure, false},
        {"object too large", Make(EObjectTooLarge(ObjectTargets()[1], 5, 4)), ExitFailure, false},
        {"bundle too large", Make(ETooLarge("the tables and paths of the files take more than 4 GiB")), ExitFailure,
         false},
        {"usage", Make(EUsageError("unknown option '--bogus'")), ExitUsage, true},
        {"bundle refusal", Make(EBundleRefusal("two inputs give the path 'x'")), ExitUsage, false},
        {"option error", Make(EOptionError("Pad length must be between 1 and 16, not 17")), ExitUsage, false},
        {"object-like refusal", Make(EObjectLikeRefused("it is a program")), ExitUsage, false},
        {"out of memory", Make(std::bad_alloc()), ExitFailure, false},
        {"a fault of the program", Make(std::logic_error("a producer wrote 3 bytes")), ExitFailure, false},
    };
    for (const TCase& c : cases) {
        try {
            // Rethrown and caught as the base class, so ExitStatusOf has to find the real class by
            // itself.
            std::rethrow_exception(c.Error);
        } catch (const std::exception& e) {
            EXPECT_EQ(ExitStatusOf(e), c.Status) << c.What;
            // Null for the standard library's exceptions, which counts as no hint.
            const auto* ours = dynamic_cast<const ETessaloomError*>(&e);
            EXPECT_EQ(ours != nullptr && ours->PointsToHelp(), c.Hint) << c.What;
        }
    }
}

TEST(Errors, TheLineAddsTheDetailAndNamesMemoryInWords)
{
    EXPECT_EQ(ErrorLine(EFOpenError("x.bin", "No such file or directory")),
              "Cannot open file x.bin: No such file or directory");
    // Without a detail the line ends at the path, with no colon left hanging.
    EXPECT_EQ(ErrorLine(EFCreateError("out/x.c")), "Cannot create file out/x.c");
    // The text of bad_alloc's own what() differs between standard libraries, so the line needs
    // words of its own.
    EXPECT_EQ(ErrorLine(std::bad_alloc()), "Out of memory");
    EXPECT_EQ(ErrorLine(std::logic_error("a fault")), "a fault");
}

} // namespace
