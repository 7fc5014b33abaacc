/*
 * Finds where the text ends, then passes that much to WriteBuffer once.
 */
#include "kelStreams.h"

#include <cstring>

void TkelFileStream::WriteString(const std::string& text)
{
    const void* nul = std::memchr(text.data(), '\0', text.size());
    // For "ab\0cd" the count is 2; without a NUL, the full size.
    const size_t count = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text.data())
                             : text.size();
    WriteBuffer(text.data(), count);
}
