// Long loads and saves: the progress dialog, Cancel, named pipes, and the
// window taking no input while a command runs.
#include <chrono>
#include <thread>
#include <utility>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "ui/FileDialogs.h"
#include "ui/BackgroundWork.h"
#include "ui/ProgressDialog.h"
#include "UiTestSupport.h"
#include "ui/umain.h"

using UiTest::ErrorBoxRecorder;
using UiTest::LogLines;

namespace {

// Watches the progress dialogs through their test seam while it lives:
// records what each update shows, and runs `onUpdate` on it.
class ProgressWatcher {
public:
    struct Update {
        bool visible;
        QString text;
        int maximum;
        int value;
        Qt::WindowModality modality;
        QWidget* parent;
        QString cancel;
    };

    ProgressWatcher()
    {
        BackgroundWork::SetInterceptor([this](TProgressDialog& dialog) {
            updates.push_back({dialog.isVisible(), dialog.lbText->text(), dialog.pbDone->maximum(),
                               dialog.pbDone->value(), dialog.windowModality(),
                               dialog.parentWidget(), dialog.btCancel->text()});
            if (onUpdate)
                onUpdate(dialog);
        });
    }
    ~ProgressWatcher() { BackgroundWork::SetInterceptor(nullptr); }
    ProgressWatcher(const ProgressWatcher&) = delete;
    ProgressWatcher& operator=(const ProgressWatcher&) = delete;

    std::vector<Update> updates;
    std::function<void(TProgressDialog&)> onUpdate;
};

// Presses Cancel the first time the dialog shows.
void CancelAtOnce(TProgressDialog& dialog)
{
    if (dialog.btCancel->isEnabled())
        QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
}

QByteArray Pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int k = 0; k < size; ++k)
        bytes[k] = char((unsigned(k) * 131u) >> 5);
    return bytes;
}

// Counts the progress dialogs shown, seam or not.
class ShowCounter : public QObject {
public:
    ShowCounter() { qApp->installEventFilter(this); }
    ~ShowCounter() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<TProgressDialog*>(watched))
            ++shown;
        return false;
    }
};

// The progress dialog on screen, if one is.
TProgressDialog* ShownProgressDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<TProgressDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

class ProgressTest : public QObject, protected UiTest::WindowUnderTest {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(Open(QByteArray("\x01\x02\x03")));
    }
    void cleanup()
    {
        BackgroundWork::SetInterceptor(nullptr);
        Close();
    }

    // The dialog names the file, counts the bytes out of the file's size,
    // is modal over the window, and the load ends as any load does.
    void dialogShowsTheWork()
    {
        const QByteArray content = Pattern(20'000'000);
        const QString path = UiTest::WriteFile(dir, "big.bin", content);
        ErrorBoxRecorder errors;
        ProgressWatcher watcher;
        Load(path);

        QVERIFY(!watcher.updates.empty());
        for (const ProgressWatcher::Update& u : watcher.updates) {
            QVERIFY(u.visible);
            QCOMPARE(u.text, QStringLiteral("Loading big.bin"));
            QCOMPARE(u.maximum, content.size());
            QVERIFY(u.value >= 0 && u.value <= content.size());
            QCOMPARE(u.modality, Qt::ApplicationModal);
            QCOMPARE(u.parent, form.get());
            QCOMPARE(u.cancel, QStringLiteral("Cancel"));
        }
        QCOMPARE(LogLines(*form), (QStringList{"Loaded: " + UiTest::Shown(path), "Size: 20000000 bytes"}));
        QVERIFY(UiTest::Bytes(form->Source()) == content);
        QVERIFY(errors.boxes.empty());
        QVERIFY(!ShownProgressDialog());

        Save(dir.filePath("big.c"));
        QCOMPARE(watcher.updates.back().text, QStringLiteral("Saving big.c"));
        QCOMPARE(LogLines(*form).last(), QStringLiteral("Saved file: big.c"));
        QVERIFY(errors.boxes.empty());
    }

    // Work that ends quickly shows no dialog.
    void quickWorkShowsNoDialog()
    {
        ShowCounter counter;
        Load(samplePath);
        Save(dir.filePath("out.c"));
        QCOMPARE(LogLines(*form).last(), QStringLiteral("Saved file: out.c"));
        QCOMPARE(counter.shown, 0);
    }

    // Cancelling a load changes nothing, as a failed load does, and tells
    // nothing: the previous file, log, label and button stay.
    void cancelLoad_data()
    {
        QTest::addColumn<bool>("loadFirst");
        QTest::addColumn<int>("size");
        QTest::newRow("nothing loaded, large file") << false << 20'000'000;
        QTest::newRow("after a load, large file") << true << 20'000'000;
        QTest::newRow("after a load, small file") << true << 10;
    }
    void cancelLoad()
    {
        QFETCH(bool, loadFirst);
        QFETCH(int, size);
        ErrorBoxRecorder errors;
        if (loadFirst)
            Load(samplePath);
        const QString log = form->log->toPlainText();
        const QString label = form->lbFilename->text();
        const bool saveEnabled = form->btSaveArray->isEnabled();
        const QByteArray source = UiTest::Bytes(form->Source());

        ProgressWatcher watcher;
        watcher.onUpdate = CancelAtOnce;
        Load(UiTest::WriteFile(dir, "other.bin", Pattern(size)));

        QVERIFY(!watcher.updates.empty());
        QCOMPARE(form->log->toPlainText(), log);
        QCOMPARE(form->lbFilename->text(), label);
        QCOMPARE(form->btSaveArray->isEnabled(), saveEnabled);
        QCOMPARE(UiTest::Bytes(form->Source()), source);
        QVERIFY(errors.boxes.empty());
        QVERIFY(!ShownProgressDialog());
    }

    // Cancelling a save leaves the folder as it was (no new file, the old
    // file byte for byte, no temporary file) and logs nothing; the data
    // stays, and the next save writes the whole file.
    void cancelSave_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("new file") << false;
        QTest::newRow("replacing a file") << true;
    }
    void cancelSave()
    {
        QFETCH(bool, fileThere);
        const QByteArray content = Pattern(3'000'000); // a few of the writer's chunks
        const QString out = dir.filePath("out.c");
        if (fileThere)
            UiTest::WriteFile(dir, "out.c", "old");
        ErrorBoxRecorder errors;
        Load(UiTest::WriteFile(dir, "in.bin", content));
        const QString log = form->log->toPlainText();

        {
            ProgressWatcher watcher;
            watcher.onUpdate = CancelAtOnce;
            Save(out);
            QVERIFY(!watcher.updates.empty());
            QCOMPARE(watcher.updates.front().text, QStringLiteral("Saving out.c"));
        }
        if (fileThere)
            QCOMPARE(UiTest::ReadAll(out), QByteArray("old"));
        else
            QVERIFY(!QFileInfo::exists(out));
        QCOMPARE(QDir(dir.path()).entryList({"*tessaloom*"}, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(form->log->toPlainText(), log);
        QVERIFY(errors.boxes.empty());
        QVERIFY(UiTest::Bytes(form->Source()) == content);

        Save(out);
        QVERIFY(UiTest::ReadAll(out) == UiTest::CoreOutput(dir, content, {}));
        QCOMPARE(LogLines(*form).last(), QStringLiteral("Saved file: out.c"));
    }

    // Another program writes to a named pipe in pieces, with pauses: the
    // dialog shows at once with a busy bar, the window goes on being
    // updated while it waits, and the load takes everything.
    void slowPipe()
    {
#ifdef Q_OS_WIN
        QSKIP(UiTest::NoFifos);
#else
        const QString fifo = dir.filePath("fifo");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QByteArray pieces[] = {"first,", Pattern(200'000), ",last"};
        std::thread writer([&] {
            const int fd = open(QFile::encodeName(fifo).constData(), O_WRONLY);
            if (fd < 0)
                return;
            for (const QByteArray& piece : pieces) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (write(fd, piece.constData(), size_t(piece.size())) != piece.size())
                    break;
            }
            close(fd);
        });
        ErrorBoxRecorder errors;
        ProgressWatcher watcher;
        Load(fifo);
        writer.join();

        const QByteArray content = pieces[0] + pieces[1] + pieces[2];
        QVERIFY(UiTest::Bytes(form->Source()) == content);
        const QString size = QString::number(content.size());
        QCOMPARE(LogLines(*form), (QStringList{"Loaded: " + UiTest::Shown(fifo), "Size: " + size + " bytes"}));
        QCOMPARE(form->lbFilename->text(), "fifo (" + size + " bytes)");
        QVERIFY(errors.boxes.empty());
        // Updated all along the writer's pauses, about 600 ms.
        QVERIFY2(watcher.updates.size() >= 5, qPrintable(QString::number(watcher.updates.size())));
        for (const ProgressWatcher::Update& u : watcher.updates) {
            QVERIFY(u.visible);
            QCOMPARE(u.text, QStringLiteral("Loading fifo"));
            QCOMPARE(u.maximum, 0); // busy
        }
#endif
    }

    // Nobody writes to the pipe: without the test seam, the dialog is on
    // screen at once, and Cancel ends the wait, changing nothing.
    void silentPipeCancelled()
    {
#ifdef Q_OS_WIN
        QSKIP(UiTest::NoFifos);
#else
        const QString fifo = dir.filePath("fifo");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        Load(samplePath);
        const QString log = form->log->toPlainText();
        ErrorBoxRecorder errors;

        bool seen = false;
        // The timers end with the test: one still waiting when the test
        // returns would fire in a later test, on this test's variables, long
        // gone (it did so under qemu-user, where the tests run slower).
        QObject timers;
        QTimer::singleShot(150, &timers, [&] {
            if (TProgressDialog* dialog = ShownProgressDialog()) {
                seen = dialog->lbText->text() == QLatin1String("Loading fifo");
                QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
            }
        });
        // Should the dialog not be there, end the wait another way so the
        // test fails instead of hanging.
        QTimer::singleShot(5000, &timers, [&] {
            const int fd = open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
        });
        Load(fifo);

        QVERIFY(seen);
        QCOMPARE(form->log->toPlainText(), log);
        QCOMPARE(form->lbFilename->text(), QStringLiteral("sample.bin (3 bytes)"));
        QCOMPARE(UiTest::Bytes(form->Source()), QByteArray("\x01\x02\x03"));
        QVERIFY(errors.boxes.empty());
#endif
    }

    // A writer that has written a little and gone quiet: the dialog shows
    // the bytes so far, and Cancel ends the load at once, changing nothing.
    void quietPipeCancelled()
    {
#ifdef Q_OS_WIN
        QSKIP(UiTest::NoFifos);
#else
        const QString fifo = dir.filePath("fifo");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        Load(samplePath);
        const QString log = form->log->toPlainText();
        ErrorBoxRecorder errors;
        // Writes, then holds the pipe open until the load has ended.
        int writeEnd = -1;
        std::thread writer([&] {
            writeEnd = open(QFile::encodeName(fifo).constData(), O_WRONLY);
            if (writeEnd >= 0 && write(writeEnd, "abc", 3) != 3)
                close(std::exchange(writeEnd, -1));
        });

        QElapsedTimer sinceCancel;
        QObject timers; // they end with the test, as above
        QTimer::singleShot(400, &timers, [&] {
            if (TProgressDialog* dialog = ShownProgressDialog()) {
                QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
                sinceCancel.start();
            }
        });
        // Should Cancel not end the wait, the writer's end does, so that
        // the test fails instead of hanging.
        QTimer::singleShot(5000, &timers, [&] {
            if (writeEnd >= 0)
                close(std::exchange(writeEnd, -1));
        });
        Load(fifo);
        const qint64 cancelTook = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
        writer.join();
        if (writeEnd >= 0)
            close(writeEnd);

        QVERIFY(cancelTook >= 0); // the dialog was there; nothing loaded, so Cancel ended it
        QCOMPARE(form->log->toPlainText(), log);
        QCOMPARE(UiTest::Bytes(form->Source()), QByteArray("\x01\x02\x03"));
        QVERIFY(errors.boxes.empty());
#endif
    }

    // Saving to a named pipe no program reads yet waits, and Cancel ends
    // the wait without an error; the pipe stays.
    void savePipeWithoutReaderCancelled()
    {
#ifdef Q_OS_WIN
        QSKIP(UiTest::NoFifos);
#else
        const QString fifo = dir.filePath("pipe.c");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        Load(samplePath);
        const QString log = form->log->toPlainText();
        ErrorBoxRecorder errors;
        // Should the wait not end on Cancel, end it another way so the test
        // fails instead of hanging.
        QObject timers; // it ends with the test, as above
        QTimer::singleShot(5000, &timers, [&] { ReadAndClose(fifo, 0, false); });
        {
            ProgressWatcher watcher;
            watcher.onUpdate = CancelAtOnce;
            Save(fifo);
            QVERIFY(!watcher.updates.empty());
            QCOMPARE(watcher.updates.front().text, QStringLiteral("Saving pipe.c"));
        }
        QCOMPARE(form->log->toPlainText(), log);
        QVERIFY(errors.boxes.empty());
        QVERIFY(QFileInfo(fifo).exists());
#endif
    }

    // The pipe's reader takes a few bytes and goes: the save fails as any
    // failed write does, and the program carries on.
    void savePipeReaderLeaves()
    {
#ifdef Q_OS_WIN
        QSKIP(UiTest::NoFifos);
#else
        const QString fifo = dir.filePath("pipe.c");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        Load(UiTest::WriteFile(dir, "in.bin", Pattern(300'000)));
        const QString log = form->log->toPlainText();
        ErrorBoxRecorder errors;
        std::thread reader([&] { ReadAndClose(fifo, 10); });
        Save(fifo);
        reader.join();

        QCOMPARE(errors.boxes.size(), size_t(1));
        QCOMPARE(errors.boxes.front().text, QStringLiteral("Stream write error."));
        QCOMPARE(form->log->toPlainText(), log);
        QVERIFY(form->btSaveArray->isEnabled());
#endif
    }

    // A failure on the worker reaches the error box like any other.
    void failureOnTheWorker()
    {
        ErrorBoxRecorder errors;
        ProgressWatcher watcher;
        const QString missing = dir.filePath("missing.bin");
        Load(missing);
        QCOMPARE(errors.boxes.size(), size_t(1));
        QCOMPARE(errors.boxes.front().text, "Cannot open file " + UiTest::Shown(missing) + ".");
        QVERIFY(!ShownProgressDialog());
    }

    // While a command runs, the window takes no keys, clicks or close; the
    // dialog does.
    void windowTakesNoInput()
    {
        ProgressWatcher watcher;
        bool tried = false;
        watcher.onUpdate = [&](TProgressDialog&) {
            if (std::exchange(tried, true))
                return;
            QTest::keyClick(form->cbHex, Qt::Key_Space);
            QTest::keyClick(form->edName, Qt::Key_X);
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), form->cbStatic->mapToGlobal(QPointF(5, 5)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), form->cbStatic->mapToGlobal(QPointF(5, 5)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(form->cbStatic, &press);
            QApplication::sendEvent(form->cbStatic, &release);
            form->close();
            // A click that does not come as input starts no second command.
            FileDialogs::SetNextFileName(samplePath);
            form->btLoadRaw->click();
        };
        Load(UiTest::WriteFile(dir, "big.bin", Pattern(20'000'000)));

        QVERIFY(tried);
        for (const ProgressWatcher::Update& u : watcher.updates)
            QCOMPARE(u.text, QStringLiteral("Loading big.bin"));
        QVERIFY(!form->cbHex->isChecked());
        QVERIFY(!form->cbStatic->isChecked());
        QCOMPARE(form->edName->text(), QStringLiteral("tarnwick"));
        QVERIFY(form->isVisible());
        QCOMPARE(LogLines(*form).first(), "Loaded: " + UiTest::Shown(dir.filePath("big.bin")));
        // Afterwards it does again.
        QTest::keyClick(form->cbHex, Qt::Key_Space);
        QVERIFY(form->cbHex->isChecked());
    }

private:
#ifndef Q_OS_WIN
    // Opens the pipe for reading, waiting for its writer unless `wait` is
    // false, reads up to `count` bytes and closes it.
    static void ReadAndClose(const QString& fifo, int count, bool wait = true)
    {
        const int fd = open(QFile::encodeName(fifo).constData(), wait ? O_RDONLY : O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        QByteArray taken(count, '\0');
        for (int got = 0; got < count;) {
            const ssize_t n = read(fd, taken.data() + got, size_t(count - got));
            if (n <= 0)
                break;
            got += int(n);
        }
        close(fd);
    }
#endif
};

QTEST_MAIN(ProgressTest)
#include "tst_progress.moc"
