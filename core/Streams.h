// The two base streams of the conversion: a memory stream that holds a whole
// file, and a buffered, write-only file stream.
#pragma once

#include "FileStream.h"
#include "MemoryStream.h"
