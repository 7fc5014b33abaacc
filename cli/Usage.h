// The texts tessaloom-cli prints for --help and --version.
#pragma once

#include <string>

std::string UsageText();
std::string VersionText();
