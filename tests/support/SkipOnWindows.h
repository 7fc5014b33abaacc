// A test that cannot apply on Windows skips itself there, saying why. Its
// body, where it calls what only POSIX systems have, stands in #ifndef _WIN32.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#define SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "not on Windows: " reason
#else
#define SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif
