// Helpers shared by the window tests: temporary files, the log's lines, the
// text the core writes, a recorder for error boxes, and the window on screen
// that the command tests drive.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "ui/CorePath.h"
#include "format/CArrayWriter.h"
#include "ui/ErrorBox.h"
#include "ui/FileDialogs.h"
#include "ui/umain.h"

namespace UiTest {

// A path as the window shows it in the log, the tooltip and its messages:
// with the system's separators.
inline QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The tests drive Qt's own file dialogs. Windows would otherwise give the
// system's, which run outside Qt and its test seams; elsewhere Qt's own are
// what the tests' platform has anyway. Set before any test's application
// exists.
inline const bool QtDialogsInTests = [] {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    return true;
}();

// Why a test of a named pipe in the file system (mkfifo) skips itself.
inline constexpr const char* NoFifos = "Windows has no named pipes in the file system (FIFOs)";

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read " + path.toUtf8() + ">";
    return file.readAll();
}

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

inline QStringList LogLines(const TForm1& form)
{
    return form.log->toPlainText().split(QLatin1Char('\n'));
}

inline QByteArray Bytes(const TkelMemoryStream& stream)
{
    return QByteArray(reinterpret_cast<const char*>(stream.Memory()), stream.Size());
}

// What the core writes for `data` with `options`: the reference the window's
// saves are held against.
inline QByteArray CoreOutput(const QTemporaryDir& dir, const QByteArray& data,
                             const SaveOptions& options)
{
    TkelMemoryStream source;
    source.Assign(data.constData(), data.size());
    const QString path = dir.filePath(QStringLiteral("reference.out"));
    {
        TkelFileStream out(CorePath::FromQt(path));
        WriteCArray(source, out, options);
        out.Close();
    }
    const QByteArray text = ReadAll(path);
    QFile::remove(path);
    return text;
}

// Collects the error boxes shown while it lives, instead of showing them.
class ErrorBoxRecorder {
public:
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        Qt::WindowModality modality;
        QWidget* parent;
        QFont font;
    };

    ErrorBoxRecorder()
    {
        ErrorBox::SetInterceptor([this](QMessageBox& box) {
            boxes.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons(),
                             box.windowModality(), box.parentWidget(), box.font()});
        });
    }
    ~ErrorBoxRecorder() { ErrorBox::SetInterceptor(nullptr); }
    ErrorBoxRecorder(const ErrorBoxRecorder&) = delete;
    ErrorBoxRecorder& operator=(const ErrorBoxRecorder&) = delete;

    std::vector<Box> boxes;
};

// The window open and active on screen, a scratch folder, and a sample file
// in it: what each command test starts from. A test class derives from it
// and calls Open in init() and Close in cleanup().
class WindowUnderTest {
protected:
    // False when the window did not become active.
    bool Open(const QByteArray& sample)
    {
        if (!dir.isValid())
            return false;
        form = std::make_unique<TForm1>();
        form->show();
        form->activateWindow();
        samplePath = WriteFile(dir, QStringLiteral("sample.bin"), sample);
        return QTest::qWaitForWindowActive(form.get());
    }
    // Closes the window and empties the folder, also of a file name a
    // failed test left for the next dialog.
    void Close()
    {
        form.reset();
        FileDialogs::SetNextFileName(std::nullopt);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }

    // The load and save commands, with `path` chosen in their dialogs.
    void Load(const QString& path)
    {
        FileDialogs::SetNextFileName(path);
        form->btLoadRaw->click();
    }
    void Save(const QString& path)
    {
        FileDialogs::SetNextFileName(path);
        form->btSaveArray->click();
    }

    QTemporaryDir dir;
    QString samplePath;
    std::unique_ptr<TForm1> form;
};

} // namespace UiTest
