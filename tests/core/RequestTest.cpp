// The requests of one conversion and of a bundle check themselves in the
// core: what no file on the disk can make right is refused as a usage error
// before anything is read or written, whoever made the request.
#include <gtest/gtest.h>

#include <functional>

#include "bundle/MakeBundle.h"
#include "convert/Convert.h"
#include "tests/support/ScratchDir.h"

namespace {

// Hands MakeBundle, Convert and ObjectTargetOf requests that are wrong in themselves and compares
// the exact text of the resulting EUsageError. For bundles, a table drives this: a base request is
// built in a fresh scratch folder, a callback spoils one part of it, and placeholder words in the
// expected message give way to that folder's paths. The inputs of the refused requests are named
// but not created, so reading them first would end in another error. A blank bundle name and a
// known object target cover the accepted side.
struct TBundleCase {
    std::function<void(TBundleRequest&, const TScratchDir&)> Spoil;
    std::string Message;
};

TEST(BundleRequest, RefusesBeforeReadingAnything)
{
    // The name ' 2x ' is quoted back as '2x': blanks around a name are dropped before it is
    // checked.
    const TBundleCase cases[] = {
        {[](TBundleRequest& r, const TScratchDir&) { r.Header.clear(); },
         "option '--bundle' needs --header FILE, whose functions find the files"},
        {[](TBundleRequest& r, const TScratchDir&) { r.Name = " 2x "; },
         "option '--bundle' needs a --name that is a C identifier, not '2x'"},
        {[](TBundleRequest& r, const TScratchDir&) { r.Name = "a-b"; },
         "option '--bundle' needs a --name that is a C identifier, not 'a-b'"},
        {[](TBundleRequest& r, const TScratchDir&) { r.Output.clear(); },
         "option '--output' needs a file name or '-', not ''"},
        {[](TBundleRequest& r, const TScratchDir&) { r.Inputs.push_back("-"); },
         "option '--bundle' reads files and folders, not standard input"},
        {[](TBundleRequest& r, const TScratchDir&) { r.Depfile = r.Header; },
         "option '--depfile' names another output file 'HEADER'"},
        {[](TBundleRequest& r, const TScratchDir&) { r.Depfile = r.Output; },
         "option '--depfile' names another output file 'OUTPUT'"},
        {[](TBundleRequest& r, const TScratchDir& dir) { r.Header = dir.Path() + "/./out.c"; },
         "option '--header' names the output file 'DIR/./out.c'"},
        {[](TBundleRequest& r, const TScratchDir&) { r.Prefix = "a/../b"; },
         "option '--prefix': the prefix 'a/../b' has a '..' part; stored paths have none"},
    };
    for (const TBundleCase& c : cases) {
        TScratchDir dir;
        TBundleRequest request;
        request.Inputs = {dir.File("missing")}; // never read: the check comes first
        request.Name = "assets";
        request.Output = dir.File("out.c");
        request.Header = dir.File("out.h");
        // Comes after the defaults are set, because the --depfile cases copy the Header or Output
        // already in the request.
        c.Spoil(request, dir);
        std::string message = c.Message;
        // Replaces the first match of each word, minding case, so '--header' and '--output' stay
        // as they are. In a folder /tmp/x, 'DIR/./out.c' becomes '/tmp/x/./out.c', spelled as the
        // request has it.
        for (const auto& [word, path] : {std::pair<std::string, std::string>{"HEADER", request.Header},
                                         {"OUTPUT", request.Output}, {"DIR", dir.Path()}})
            if (const size_t at = message.find(word); at != std::string::npos)
                message.replace(at, word.size(), path);
        SCOPED_TRACE(message);
        try {
            MakeBundle(request, {});
            ADD_FAILURE() << "made";
        } catch (const ERefusal&) {
            // Handlers are tried in order, so an ERefusal ends here even if it is also an
            // EUsageError.
            ADD_FAILURE() << "refused without pointing to --help";
        } catch (const EUsageError& e) {
            EXPECT_EQ(e.what(), message);
        }
        // Output and header both lie in this folder, so a file created before the refusal would
        // show.
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    }
}

TEST(BundleRequest, ABlankNameIsTheDefault)
{
    TScratchDir dir;
    TBundleRequest request;
    // This input exists, since the bundle is really made and its header read back.
    request.Inputs = {dir.Write("a.txt", "a")};
    request.Name = " \t";
    request.Output = dir.File("out.c");
    request.Header = dir.File("out.h");
    MakeBundle(request, {});
    EXPECT_NE(dir.Read("out.h").find("tarnwick_find("), std::string::npos);
}

TEST(ConvertRequest, RefusesAHeaderThatIsTheOutputBeforeReadingTheInput)
{
    TScratchDir dir;
    TConvertRequest request;
    request.Input = dir.File("missing.bin");
    request.Output = dir.File("out.c");
    // The second spelling differs from Output as text but leads to the same file, so comparing
    // strings alone would miss it.
    for (const std::string& header : {request.Output, dir.Path() + "//out.c"}) {
        request.Header = header;
        try {
            Convert(request, {});
            ADD_FAILURE() << "converted";
        } catch (const EUsageError& e) {
            EXPECT_EQ(e.what(), "option '--header' names the output file '" + header + "'");
        }
    }
    request.Header = dir.File("out.h");
    EXPECT_THROW(Convert(request, {}), EStreamError) << "the missing input, once the request is right";
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(ObjectForm, TheTargetOfACompilersObjectIsReadOnlyWhenAsked)
{
    TScratchDir dir;
    TObjectForm form;
    EXPECT_FALSE(form.Asked());
    EXPECT_FALSE(ObjectTargetOf(form).has_value());
    form.Target = *FindObjectTarget("pe-i386");
    EXPECT_EQ(ObjectTargetOf(form)->Name, "pe-i386");

    const std::pair<std::string, std::string> unusable[] = {
        {dir.File("missing.o"), "No such file or directory"},
        {dir.Write("text.o", "not an object"),
         "it is no object file of ELF, COFF or Mach-O, nor a static library holding one"},
    };
    for (const auto& [path, why] : unusable) {
        // Target is still pe-i386 from above, which does not keep Like from being read.
        form.Like = path;
        try {
            ObjectTargetOf(form);
            ADD_FAILURE() << path;
        } catch (const ERefusal&) {
            ADD_FAILURE() << "refused without pointing to --help";
        } catch (const EUsageError& e) {
            EXPECT_EQ(e.what(), "option '--object-like' cannot take '" + path + "': " + why);
        }
    }
}

} // namespace
