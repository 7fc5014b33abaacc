// Names the program shows about itself.
#pragma once

#include <QString>

namespace AppInfo {

// The application title: the window caption, the caption of every error
// box, and the first line of the log's banner.
inline const QString Title = QStringLiteral("Tessaloom");

// The name of the desktop entry and of the icon in the icon theme.
inline const QString DesktopName = QStringLiteral("tessaloom");

} // namespace AppInfo
