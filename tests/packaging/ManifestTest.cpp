// The application manifest inside each Windows program, read back the way
// Windows reads it: the program loaded as data, its resource 1 of type
// RT_MANIFEST. It must be packaging/windows/tessaloom.manifest as written,
// which declares paths of any length.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ScratchDir.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// The manifest resource of the program at `path`, or a note of what failed.
std::string ManifestOf(const std::string& path)
{
    const HMODULE program =
        ::LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!program)
        return "(cannot load " + path + ")";
    std::string manifest = "(no manifest resource)";
    if (const HRSRC found = ::FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        const HGLOBAL loaded = ::LoadResource(program, found);
        const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
        if (bytes)
            manifest.assign(static_cast<const char*>(bytes), ::SizeofResource(program, found));
    }
    ::FreeLibrary(program);
    return manifest;
}

TEST(Manifest, EveryProgramCarriesTheManifestThatAllowsLongPaths)
{
    const std::string written = ReadBytes(TESSALOOM_MANIFEST);
    ASSERT_NE(written.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                           "true</longPathAware>"),
              std::string::npos);
    ASSERT_NE(written.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
    for (const char* program : {TESSALOOM_PROGRAMS}) {
        SCOPED_TRACE(program);
        EXPECT_EQ(ManifestOf(program), written);
    }
}

} // namespace
