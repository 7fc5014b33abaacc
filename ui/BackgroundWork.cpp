#include "BackgroundWork.h"

#include <atomic>
#include <exception>
#include <thread>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "InputBlocker.h"
#include "platform/Platform.h"

namespace {

BackgroundWork::Interceptor& CurrentInterceptor()
{
    static BackgroundWork::Interceptor interceptor;
    return interceptor;
}

// How often the dialog takes in the work's progress, in milliseconds.
constexpr int UpdateInterval = 50;

// The work's progress as the worker reports it and the GUI thread reads it.
class SharedProgress : public TProgress {
public:
    explicit SharedProgress(int64_t total) : total_(total) {}

    bool Step(int64_t done, int64_t total) override
    {
        done_.store(done, std::memory_order_relaxed);
        total_.store(total, std::memory_order_relaxed);
        return !stop_.load(std::memory_order_relaxed);
    }

    int64_t Done() const { return done_.load(std::memory_order_relaxed); }
    int64_t Total() const { return total_.load(std::memory_order_relaxed); }
    void Stop() { stop_.store(true, std::memory_order_relaxed); }

private:
    std::atomic<int64_t> done_{0};
    std::atomic<int64_t> total_;
    std::atomic<bool> stop_{false};
};

} // namespace

namespace BackgroundWork {

void Run(QWidget* owner, const QString& text, int64_t total,
         const std::function<void(TProgress&)>& work)
{
    SharedProgress progress(total);
    TProgressDialog dialog(owner, text);
    QObject::connect(&dialog, &TProgressDialog::Cancelled, [&progress] { progress.Stop(); });
    InputBlocker blocker(owner, &dialog);

    const Interceptor intercept = CurrentInterceptor();
    const bool showAtOnce = total == TProgress::UnknownTotal || intercept;
    QElapsedTimer clock;
    clock.start();
    auto update = [&] {
        dialog.SetProgress(progress.Done(), progress.Total());
        if (!dialog.isVisible() && (showAtOnce || clock.elapsed() >= ShowDelay))
            dialog.show();
        if (intercept)
            intercept(dialog);
    };
    update();

    QEventLoop loop;
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    std::jthread worker([&] {
        // A save to a pipe whose reader has gone must fail as a write error,
        // not end the program: SIGPIPE is kept from this thread.
        Platform::BlockBrokenPipeInThisThread();
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        finished.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // However this frame is left, the work is told to stop, and the worker
    // is joined before what it uses goes away.
    struct StopOnExit {
        SharedProgress& progress;
        ~StopOnExit() { progress.Stop(); }
    } stopOnExit{progress};

    QTimer updates;
    QObject::connect(&updates, &QTimer::timeout, update);
    updates.start(UpdateInterval);
    // The loop also ends when the application is asked to quit; the work
    // still has to end first.
    while (!finished.load())
        loop.exec();
    updates.stop();
    dialog.hide();
    if (failure)
        std::rethrow_exception(failure);
}

void SetInterceptor(Interceptor interceptor)
{
    CurrentInterceptor() = std::move(interceptor);
}

} // namespace BackgroundWork
