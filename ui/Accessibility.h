// What the window tells screen readers beyond what Qt works out itself.
#pragma once

namespace Accessibility {

// Lets a plain frame without a border, a panel that only holds controls
// (such as a pair of radio buttons), show itself to screen readers as a
// group, named by its accessible name. Qt reports any frame as a window
// frame, and on Linux a frame that is not the active window silences the
// controls inside it. Safe to call more than once; call it before the
// panels are first asked about.
void InstallFactory();

} // namespace Accessibility
