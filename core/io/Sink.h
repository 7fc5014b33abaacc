// Where the writers put their text: a file stream, or, in tests, a string.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

class TOutputSink {
public:
    // The most one Reserve may ask for.
    static constexpr size_t MaxReserve = 256 * 1024;

    virtual ~TOutputSink() = default;

    // Room for at least `count` bytes (count <= MaxReserve): write into the
    // returned memory, then Commit what was used. For hot loops that fill
    // the output directly.
    virtual char* Reserve(size_t count) = 0;
    virtual void Commit(size_t count) = 0;

    // Writes exactly `count` bytes.
    virtual void WriteBuffer(const void* data, size_t count) = 0;

    // Writes the characters of `text` up to, not including, the first NUL
    // character or the end of the string. Nothing else is written.
    void WriteString(std::string_view text)
    {
        if (text.empty())
            return; // an empty view may have no memory behind it
        const void* nul = std::memchr(text.data(), '\0', text.size());
        WriteBuffer(text.data(), nul ? static_cast<size_t>(static_cast<const char*>(nul) - text.data())
                                     : text.size());
    }
};

// Collects the text in memory.
class TStringSink : public TOutputSink {
public:
    char* Reserve(size_t count) override
    {
        if (text_.size() < used_ + count)
            text_.resize(std::max(used_ + count, text_.size() * 2));
        return text_.data() + used_;
    }
    void Commit(size_t count) override { used_ += count; }
    void WriteBuffer(const void* data, size_t count) override
    {
        if (count == 0)
            return;
        std::memcpy(Reserve(count), data, count);
        Commit(count);
    }

    std::string Text() const { return text_.substr(0, used_); }

private:
    std::string text_;
    size_t used_ = 0;
};
