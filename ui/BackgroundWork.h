// Long work off the GUI thread: a load or save runs on a worker thread while
// the window stays painted, and the progress dialog with Cancel shows when
// it takes a while.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "ProgressDialog.h"
#include "io/Progress.h"

class QWidget;

namespace BackgroundWork {

// How long work runs before its dialog shows, in milliseconds.
inline constexpr int ShowDelay = 500;

// Runs `work` on a worker thread and returns once it has ended. Meanwhile
// the window is painted but takes no input, not even a close. After
// ShowDelay, or at once when `total` is TProgress::UnknownTotal (a pipe that
// may never be written to), a modal TProgressDialog over `owner` shows
// `text` and the progress the work reports out of `total` bytes. Its Cancel
// makes the work's TProgress answer false, so the core throws EAbort.
// Whatever `work` throws is thrown again here, on the GUI thread.
void Run(QWidget* owner, const QString& text, int64_t total,
         const std::function<void(TProgress&)>& work);

// For tests: while an interceptor is set, the dialog shows before the work
// starts, and the interceptor gets it then and after each update, on the
// GUI thread, to read it or to press Cancel. Pass nullptr to stop.
using Interceptor = std::function<void(TProgressDialog&)>;
void SetInterceptor(Interceptor interceptor);

} // namespace BackgroundWork
