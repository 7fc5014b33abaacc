// Long work off the GUI thread: the load or save runs on a worker thread
// while the window stays painted, and a progress dialog with Cancel shows
// when it takes a while.
#pragma once

#include <cstdint>
#include <functional>

#include <QDialog>

#include "io/Progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

// A modal dialog naming the work, with a bar of the bytes done (a busy bar
// while the total is unknown) and Cancel.
class TProgressDialog : public QDialog {
    Q_OBJECT

public:
    TProgressDialog(QWidget* parent, const QString& text);

    // Shows `done` of `total` bytes; TProgress::UnknownTotal gives a busy
    // bar.
    void SetProgress(int64_t done, int64_t total);

    bool CancelRequested() const { return cancelRequested; }

    QLabel* lbText;
    QProgressBar* pbDone;
    QPushButton* btCancel;

signals:
    void Cancelled();

public slots:
    // Cancel, Escape and the window's close button: ask the work to stop.
    // The dialog stays until the work has ended.
    void reject() override;

private:
    bool cancelRequested = false;
};

namespace ProgressDialog {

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

} // namespace ProgressDialog
