#include "ProgressDialog.h"

#include <atomic>
#include <climits>
#include <exception>
#include <thread>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "AppInfo.h"
#include "platform/Platform.h"

TProgressDialog::TProgressDialog(QWidget* parent, const QString& text)
    : QDialog(parent)
    , lbText(new QLabel(text, this))
    , pbDone(new QProgressBar(this))
    , btCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("ProgressDialog"));
    setWindowTitle(AppInfo::Title);
    setWindowModality(Qt::ApplicationModal);
    // A window of its own, it would not take the window's font by itself.
    if (parent)
        setFont(parent->font());
    lbText->setTextFormat(Qt::PlainText);
    lbText->setWordWrap(true);
    lbText->setMinimumWidth(lbText->fontMetrics().averageCharWidth() * 48);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbText);
    layout->addWidget(pbDone);
    layout->addLayout(buttons);
    connect(btCancel, &QPushButton::clicked, this, &TProgressDialog::reject);
}

void TProgressDialog::SetProgress(int64_t done, int64_t total)
{
    if (total < 0) {
        pbDone->setRange(0, 0);
        return;
    }
    // The bar counts in int: large totals are counted in units of 2^shift
    // bytes.
    int shift = 0;
    while ((total >> shift) > INT_MAX)
        ++shift;
    const int maximum = std::max(1, static_cast<int>(total >> shift));
    pbDone->setRange(0, maximum);
    pbDone->setValue(total == 0 ? maximum : static_cast<int>(std::min(done, total) >> shift));
}

void TProgressDialog::reject()
{
    if (cancelRequested)
        return;
    cancelRequested = true;
    btCancel->setEnabled(false);
    emit Cancelled();
}

namespace {

ProgressDialog::Interceptor& CurrentInterceptor()
{
    static ProgressDialog::Interceptor interceptor;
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

// While it lives, user input reaches only the dialog: the window behind it
// takes no clicks, keys, wheel turns or drops, and is not closed.
class InputBlocker : public QObject {
public:
    InputBlocker(QWidget* owner, QWidget* dialog)
        : owner_(owner)
        , dialog_(dialog)
    {
        qApp->installEventFilter(this);
    }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget == dialog_ || dialog_->isAncestorOf(widget))
            return false;
        if (event->type() == QEvent::Close) {
            if (owner_ && widget != owner_->window())
                return false;
            event->ignore();
            return true;
        }
        return IsInput(event->type());
    }

private:
    static bool IsInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::Gesture:
        case QEvent::NativeGesture:
            return true;
        default:
            return false;
        }
    }

    QWidget* owner_;
    QWidget* dialog_;
};

} // namespace

namespace ProgressDialog {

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

} // namespace ProgressDialog
