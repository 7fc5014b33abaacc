// Paths and messages between Qt and the core. The core takes a path as
// UTF-8 on Windows, where the platform layer hands it to the system's
// UTF-16 calls, and as the file system's bytes elsewhere, which Qt 6 also
// takes to be UTF-8. So one conversion, UTF-8, serves every system, and no
// 8-bit code page stands between a file name and the file: a name the
// ANSI code page cannot spell still reaches its file on Windows. The
// UTF-8 is WTF-8, which also spells a surrogate without its pair: Windows
// allows one in a name, and such a name reaches its file and comes back
// in messages unchanged.
#pragma once

#include <string>

#include <QDir>
#include <QString>

#include "platform/Wtf8.h"

namespace CorePath {

// `path` as the core opens it, with the system's own separators, so the
// core's messages show the path as the system writes it.
inline std::string FromQt(const QString& path)
{
    const QString native = QDir::toNativeSeparators(path);
    return Platform::Wtf8FromUtf16({reinterpret_cast<const char16_t*>(native.utf16()),
                                    static_cast<size_t>(native.size())});
}

// A path or message of the core, for Qt. Text that is no WTF-8 (a name
// of bytes on a POSIX file system) is read as Qt reads UTF-8.
inline QString ToQt(const std::string& text)
{
    std::u16string utf16;
    if (!Platform::Utf16FromWtf8(text, utf16))
        return QString::fromStdString(text);
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

} // namespace CorePath
