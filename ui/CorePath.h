// Paths and messages between Qt and the core. The core takes a path as
// UTF-8 on Windows, where the platform layer hands it to the system's
// UTF-16 calls, and as the file system's bytes elsewhere, which Qt 6 also
// takes to be UTF-8. So one conversion, UTF-8, serves every system, and no
// 8-bit code page stands between a file name and the file: a name the
// ANSI code page cannot spell still reaches its file on Windows.
#pragma once

#include <string>

#include <QDir>
#include <QString>

namespace CorePath {

// `path` as the core opens it, with the system's own separators, so the
// core's messages show the path as the system writes it.
inline std::string FromQt(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

// A path or message of the core, for Qt.
inline QString ToQt(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace CorePath
