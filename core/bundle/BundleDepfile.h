// --depfile: a Make rule naming what a bundle read, for a build system of
// the user's own. tessaloom_embed_bundle() does not use it: Ninja splits a
// depfile's names at ' & ; " ? * | and others whatever their escaping, and
// Make takes no ';' or '|' in a prerequisite, so it depends on the stamp
// (bundle/BundleStamp.h) instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/Sink.h"

// Throws EBundleRefusal, naming the path, when `output` or a path of
// `watched` cannot be written into a Make rule at all: one with a line
// break, or ending in a '\' that is part of its name, which would escape
// the space or the line break after it.
void CheckDepfileNames(std::string_view output, const std::vector<std::string>& watched);

// A Make rule saying that `output` depends on every path of `watched`,
// for Ninja and Make to rebuild the bundle when a file or a folder changes.
// Spaces, tabs, '#' and ':' are escaped with '\' (the backslashes before
// them doubled, as GCC writes them) and '$' as "$$"; other characters are
// written as they are.
void WriteDepfile(TOutputSink& out, std::string_view output, const std::vector<std::string>& watched);
