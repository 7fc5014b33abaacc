// The load and save commands driven through the window's buttons, with the
// dialogs and the error box replaced by their test seams; dropping files.
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "ui/FileDialogs.h"
#include "UiTestSupport.h"
#include "ui/umain.h"

using UiTest::ErrorBoxRecorder;
using UiTest::LogLines;

namespace {

// The bytes of the worked examples: 0x00, 0x7F, 0x80, 0xFF, 0x10.
const QByteArray Sample("\x00\x7F\x80\xFF\x10", 5);

// One way of setting the options in the window, with the options a save
// must then pass to the writer.
struct OptionCase {
    const char* name;
    // Works through the widgets, by clicks, keys or their text, so a case also covers the path
    // from each control to the option it stands for.
    std::function<void(TForm1&)> set;
    // save() hands this to UiTest::CoreOutput and compares the result with the file the window
    // wrote.
    SaveOptions expected;
};

// Starts from default-constructed SaveOptions, so a case lists just the fields it changes. A
// changed default in SaveOptions therefore moves the expectations of the cases too; savedText()
// pins the default text itself.
SaveOptions With(std::function<void(SaveOptions&)> change)
{
    SaveOptions options;
    change(options);
    return options;
}

// Replaces the text of a box by key events, as a user would. The old text is selected and deleted
// first, so an empty `text` leaves the box empty.
void TypeInto(QWidget* box, const QString& text)
{
    QLineEdit* edit = qobject_cast<QLineEdit*>(box);
    // Spin boxes and editable combo boxes keep their text in a child line edit. The result is used
    // unchecked, so `box` must be a line edit or contain one.
    if (!edit)
        edit = box->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// An expected error message, with the path filled in where it names one.
QString WithPath(const QString& message, const QString& path)
{
    // Some messages, such as "Stream write error.", name no path. Calling arg() on a string
    // without a place marker makes Qt print a warning, hence the test for "%1".
    return message.contains(QLatin1String("%1")) ? message.arg(UiTest::Shown(path)) : message;
}

// Built once, on the first call, and kept for the life of the program. save_data() passes on just
// an index, and save() looks the case up again by it, so the order must not change between calls.
const std::vector<OptionCase>& OptionCases()
{
    static const std::vector<OptionCase> cases = {
        {"defaults", [](TForm1&) {}, SaveOptions{}},
        {"every option changed, decimal",
         [](TForm1& f) {
             // This button must give LF; the hex case below clicks rbSplitLines2 and expects CR.
             f.rbSplitLines3->click();
             TypeInto(f.udLineLength, "2");
             f.cbPad->click();
             TypeInto(f.udPadLength, "5");
             f.rbPad1->click();
             f.cbPadFile->click();
             TypeInto(f.udPadFileLength, "8");
             // The spaces at both ends are part of the case: the expected name keeps them, so
             // trimming the entered text would fail it.
             TypeInto(f.edName, " blob data ");
             TypeInto(f.cbDataType, "char");
             f.cbStatic->click();
             f.cbAlign->click();
         },
         With([](SaveOptions& o) {
             o.LineBreak = TLineBreak::LF;
             o.ValuesPerLine = 2;
             o.PadNumbers = true;
             o.PadLength = 5;
             o.PadChar = ' ';
             o.PadFile = true;
             o.PadFileBoundary = 8;
             o.ArrayName = " blob data ";
             o.DataType = "char";
             o.StaticQualifier = true;
             o.Align = true;
         })},
        {"every option changed, hex",
         [](TForm1& f) {
             f.rbSplitLines2->click();
             TypeInto(f.udLineLength, "3");
             f.cbPad->click();
             f.cbPadFile->click();
             TypeInto(f.udPadFileLength, "16");
             // An emptied box must give an empty array name, not fall back to the default one.
             TypeInto(f.edName, "");
             // Picks the type from the list instead of typing it; the entry at index 1 has to be
             // "char" for the expected options to match.
             f.cbDataType->setCurrentIndex(1);
             f.cbHex->click();
             f.cbStatic->click();
             f.cbAlign->click();
         },
         With([](SaveOptions& o) {
             o.LineBreak = TLineBreak::CR;
             o.ValuesPerLine = 3;
             // PadLength and PadChar are left out because the steps above check the padding row
             // without touching its values.
             o.PadNumbers = true;
             o.PadFile = true;
             o.PadFileBoundary = 16;
             o.ArrayName = "";
             o.DataType = "char";
             o.HexOutput = true;
             o.StaticQualifier = true;
             o.Align = true;
         })},
        {"one line",
         [](TForm1& f) {
             // The box starts out checked, so one click turns splitting off. The expected options
             // change SplitLines alone, which means the line break keeps its default.
             f.cbSplitLines->click();
             f.rbSplitLines2->click(); // disabled: has no effect
         },
         With([](SaveOptions& o) { o.SplitLines = false; })},
        // Entered text goes to the file as UTF-8, tabs and all (pasted, as
        // a key click cannot type these).
        {"non-ASCII name and type",
         [](TForm1& f) {
             f.edName->setText(QStringLiteral("donn\u00e9es\tbrutes"));
             f.cbDataType->lineEdit()->setText(QStringLiteral("\u00e9l\u00e9ment\t"));
         },
         With([](SaveOptions& o) {
             // The literal is split after \xa9 because a hex escape runs on through further hex
             // digits, and the "e" of "es" is one.
             o.ArrayName = "donn\xc3\xa9" "es\tbrutes";
             o.DataType = "\xc3\xa9l\xc3\xa9" "ment\t";
         })},
        // Values left in rows whose check box is unchecked change nothing.
        {"unchecked rows",
         [](TForm1& f) {
             // The first click checks the row, the values are entered, and the second click
             // unchecks it. The padding file row below goes the same way.
             f.cbPad->click();
             TypeInto(f.udPadLength, "9");
             f.rbPad1->click();
             f.cbPad->click();
             f.cbPadFile->click();
             TypeInto(f.udPadFileLength, "16");
             f.cbPadFile->click();
         },
         With([](SaveOptions& o) {
             // The values are set here but PadNumbers and PadFile stay at their defaults. save()
             // compares written bytes, so what counts is that the leftover values do not reach the
             // output.
             o.PadLength = 9;
             o.PadChar = ' ';
             o.PadFileBoundary = 16;
         })},
    };
    return cases;
}

} // namespace

// Each test drives a window that the base class opens, together with a temporary directory and a
// sample file. Qt Test calls init() and cleanup() around each data row as well as each plain test,
// so no row sees the options, log or loaded file of another. Tests that need a loaded file must
// load it themselves, as a new window has none.
class CommandsTest : public QObject, protected UiTest::WindowUnderTest {
    Q_OBJECT

private slots:
    void init()
    {
        // A failed check here makes Qt Test skip the test function, so the tests can use `form`
        // without checking it.
        QVERIFY(Open(Sample));
    }
    void cleanup()
    {
        // Qt Test calls cleanup() after a failed test too, so the window is closed even when a
        // check returned early.
        Close();
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::newRow("5 bytes") << Sample << "five.bin";
        QTest::newRow("0 bytes") << QByteArray() << "empty";
        QTest::newRow("1000 bytes") << QByteArray(1000, 'x') << "name with spaces.dat";
    }
    void load()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        const QString path = UiTest::WriteFile(dir, name, content);
        // Has to exist before the command runs, so that an unexpected error is recorded and fails
        // the check at the end.
        ErrorBoxRecorder errors;

        Load(path);

        // QString::number uses no digit grouping, so 1000 bytes must show as "Size: 1000 bytes"
        // whatever the locale.
        const QString size = QString::number(content.size());
        QCOMPARE(LogLines(*form),
                 (QStringList{"Loaded: " + UiTest::Shown(path), "Size: " + size + " bytes"}));
        QCOMPARE(form->lbFilename->text(), name + " (" + size + " bytes)");
        // The label must be at least as wide as its text asks for, or the end of the text would be
        // cut off.
        QVERIFY(form->lbFilename->width() >= form->lbFilename->sizeHint().width());
        QVERIFY(form->btSaveArray->isEnabled());
        QCOMPARE(UiTest::Bytes(form->Source()), content);
        // A load must leave the source at its start, although reading the file in moved through
        // it.
        QCOMPARE(form->Source().Position(), 0);
        QVERIFY(errors.boxes.empty());
    }

    // A name too long for the label loses its middle, so the size stays in
    // view and the label stops short of the button; the tooltip has the
    // whole path. A short name stays whole.
    void longNameElided()
    {
        // The name has 100 + 8 + 100 + 4 = 212 characters. That is too wide for the label but
        // still under the 255 that common file systems allow, and "-middle-" marks the part that
        // must go.
        const QString name = QString(100, QLatin1Char('a')) + QStringLiteral("-middle-") +
                             QString(100, QLatin1Char('z')) + QStringLiteral(".bin");
        const QString path = UiTest::WriteFile(dir, name, Sample);
        Load(path);
        const QLabel* label = form->lbFilename;
        const QString text = label->text();
        QVERIFY2(text.startsWith(QStringLiteral("aaa")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("zzz.bin (5 bytes)")), qPrintable(text));
        QVERIFY(text.contains(QChar(0x2026))); // the ellipsis
        QVERIFY(!text.contains(QStringLiteral("middle")));
        // Measures the shortened text in the label's own font, so the check holds for whichever
        // font the test machine has.
        QVERIFY(label->fontMetrics().horizontalAdvance(text) <= label->contentsRect().width());
        QVERIFY(label->geometry().right() < form->btLoadRaw->x());
        QCOMPARE(label->toolTip(), UiTest::Shown(path));
        QCOMPARE(LogLines(*form).first(), "Loaded: " + UiTest::Shown(path));

        // Loading a short name afterwards shows that neither the shortened text nor the old
        // tooltip stays behind.
        Load(samplePath);
        QCOMPARE(label->text(), QStringLiteral("sample.bin (5 bytes)"));
        QCOMPARE(label->toolTip(), UiTest::Shown(samplePath));
    }

    // The real open dialog: a name typed while the completion list offers
    // it, then Enter. Nothing of the dialog stays on screen afterwards, and
    // the next click reaches the window.
    void noDialogLeftovers()
    {
        form->od_loadraw->setDirectory(dir.path());
        bool offered = false;
        // Must be queued before the click below: click() runs the dialog's own event loop and
        // returns only when the dialog closes, so the typing has to happen inside that loop.
        QTimer::singleShot(0, this, [&] {
            auto* edit = form->od_loadraw->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // The edit is looked up by the object name used in Qt's own dialog. If it is not
            // there, the dialog is rejected so that click() returns and the test fails on
            // `offered` instead of hanging.
            if (!edit || !edit->completer()) {
                form->od_loadraw->reject();
                return;
            }
            // As a user would, once the dialog lists the folder.
            auto* list = form->od_loadraw->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            // The dialog fills its list asynchronously. Typing before the folder is listed could
            // find nothing to complete.
            const bool listed = QTest::qWaitFor(
                [&] { return list && list->model()->rowCount(list->rootIndex()) > 0; }, 5000);
            QAbstractItemView* popup = edit->completer()->popup();
            QTest::keyClicks(edit, QStringLiteral("sample.bi"));
            offered = listed && QTest::qWaitFor([&] { return popup->isVisible(); }, 5000);
            // The last letter is held back until the popup is up, so "sample.bi" plus "n" gives
            // the full name while the list is still offering it.
            QTest::keyClick(edit, Qt::Key_N);
            // An open completion popup holds the keyboard, so Enter goes to it; without one it
            // goes to the edit, which still ends the dialog.
            QTest::keyClick(offered ? static_cast<QWidget*>(popup) : edit, Qt::Key_Return);
        });
        ErrorBoxRecorder errors;
        form->btLoadRaw->click();

        QVERIFY(offered);
        QVERIFY(errors.boxes.empty());
        QCOMPARE(LogLines(*form).first(), "Loaded: " + UiTest::Shown(samplePath));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        // Looks at the top-level windows themselves, because a leftover dialog or list need not be
        // the active popup. The class name in the message tells which one stayed.
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY2(window == form.get() || !window->isVisible(),
                     qPrintable(window->metaObject()->className()));
        // A leftover popup or modal dialog would swallow this click, and the box would stay
        // unchecked.
        QTest::mouseClick(form->cbHex, Qt::LeftButton);
        QVERIFY(form->cbHex->isChecked());
    }

    void secondLoadRestartsLog()
    {
        Load(samplePath);
        // Puts a third line in the log, so the two lines expected below show that the second load
        // cleared it and did not append.
        Save(dir.filePath("a.c"));
        const QString second = UiTest::WriteFile(dir, "second.bin", "xyz");
        Load(second);
        QCOMPARE(LogLines(*form), (QStringList{"Loaded: " + UiTest::Shown(second), "Size: 3 bytes"}));
        QCOMPARE(form->lbFilename->text(), QStringLiteral("second.bin (3 bytes)"));
        QCOMPARE(UiTest::Bytes(form->Source()), QByteArray("xyz"));
    }

    void save_data()
    {
        // The column holds an index because test data columns need a type known to Qt's meta-type
        // system, which OptionCase is not.
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < OptionCases().size(); ++i)
            QTest::newRow(OptionCases()[i].name) << int(i);
    }
    void save()
    {
        QFETCH(int, index);
        const OptionCase& c = OptionCases()[size_t(index)];
        ErrorBoxRecorder errors;
        Load(samplePath);
        // Runs after the load, so the save has to read the options as they stand when it starts.
        c.set(*form);

        const QString out = dir.filePath(QStringLiteral("out.c"));
        Save(out);

        QVERIFY(errors.boxes.empty());
        QCOMPARE(UiTest::ReadAll(out), UiTest::CoreOutput(dir, Sample, c.expected));
        // The log line gives the bare file name, unlike "Loaded: ", which gives the whole path.
        QCOMPARE(LogLines(*form).last(), QStringLiteral("Saved file: out.c"));
        // Saving reads through the source, so it has to be back at the start, with its bytes
        // untouched, for a later save to write the whole file.
        QCOMPARE(form->Source().Position(), 0);
        QCOMPARE(UiTest::Bytes(form->Source()), Sample);
    }

    // The text itself, for the defaults and for an empty file, so the
    // comparison above is not only against the writer.
    void savedText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("text");
        // The bytes 0x00, 0x7F, 0x80, 0xFF and 0x10 come out as 0, 127, 128, 255 and 16. Bytes
        // from 0x80 up must not turn negative, and the line ends are CR LF on each platform.
        QTest::newRow("5 bytes") << Sample
                                 << QByteArray("unsigned char tarnwick[] = {\r\n0,127,128,255,16};\r\n");
        // With no values, the closing brace follows the first line break directly.
        QTest::newRow("0 bytes") << QByteArray() << QByteArray("unsigned char tarnwick[] = {\r\n};\r\n");
    }
    void savedText()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, text);
        Load(UiTest::WriteFile(dir, "in.bin", content));
        Save(dir.filePath("out.c"));
        QCOMPARE(UiTest::ReadAll(dir.filePath("out.c")), text);
    }

    void twoSavesInARow()
    {
        Load(samplePath);
        Save(dir.filePath("first.c"));
        // Switches to hex between the saves, so the second file shows that the options are read
        // anew and that the source is read from its start again.
        form->cbHex->click();
        // Typed without an extension: the dialog adds ".c".
        Save(dir.filePath("second"));

        QCOMPARE(UiTest::ReadAll(dir.filePath("first.c")), UiTest::CoreOutput(dir, Sample, {}));
        QCOMPARE(UiTest::ReadAll(dir.filePath("second.c")),
                 UiTest::CoreOutput(dir, Sample, With([](SaveOptions& o) { o.HexOutput = true; })));
        QCOMPARE(LogLines(*form), (QStringList{"Loaded: " + UiTest::Shown(samplePath), "Size: 5 bytes",
                                               "Saved file: first.c", "Saved file: second.c"}));
    }

    void saveReplacesExistingFile()
    {
        // The old file is much longer than the new text, so a save that wrote over it without
        // cutting it short would leave "z" bytes at the end.
        const QString out = UiTest::WriteFile(dir, "out.c", QByteArray(4096, 'z'));
        Load(samplePath);
        Save(out);
        QCOMPARE(UiTest::ReadAll(out), UiTest::CoreOutput(dir, Sample, {}));
    }

    void cancelChangesNothing_data()
    {
        QTest::addColumn<bool>("loadFirst");
        QTest::addColumn<QString>("command");
        QTest::newRow("load, nothing loaded") << false << "load";
        QTest::newRow("load, after a load") << true << "load";
        QTest::newRow("save") << true << "save";
    }
    void cancelChangesNothing()
    {
        QFETCH(bool, loadFirst);
        QFETCH(QString, command);
        ErrorBoxRecorder errors;
        if (loadFirst)
            Load(samplePath);
        // Taken after the optional load, so the comparison covers just what the cancelled command
        // does.
        const QString log = form->log->toPlainText();
        const QString label = form->lbFilename->text();
        const bool saveEnabled = form->btSaveArray->isEnabled();
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);

        // An empty name stands for a dialog closed without a choice. It must be set before the
        // click, which asks for the name.
        FileDialogs::SetNextFileName(QString()); // the user cancels
        (command == QLatin1String("load") ? form->btLoadRaw : form->btSaveArray)->click();

        QCOMPARE(form->log->toPlainText(), log);
        QCOMPARE(form->lbFilename->text(), label);
        QCOMPARE(form->btSaveArray->isEnabled(), saveEnabled);
        QCOMPARE(UiTest::Bytes(form->Source()), loadFirst ? Sample : QByteArray());
        // Compares the file names in the folder, so a cancelled save may not leave a new file
        // there.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), files);
        QVERIFY(errors.boxes.empty());
    }

    // A failure ends the command and shows one error box; the window keeps
    // what it showed, and a failed save logs no "Saved file: " line.
    void errorBox_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file"); // below the temporary directory
        QTest::addColumn<QString>("message");
        QTest::newRow("missing input") << "load" << "missing.bin" << "Cannot open file %1.";
        // Windows allows a surrogate out of its pair in a name: the message
        // still shows the name as it was given.
        QTest::newRow("missing input, a lone surrogate in its name")
            << "load" << QStringLiteral("lone") + QChar(0xD800) + QStringLiteral(".bin") << "Cannot open file %1.";
        // An empty name leads to the temporary directory itself, see `path` in errorBox().
        QTest::newRow("directory as input") << "load" << "" << "Cannot open file %1.";
        QTest::newRow("output in a missing directory")
            << "save" << "no/such/dir/out.c" << "Cannot create file %1.";
        // On Linux, /dev/full opens normally and then refuses writes, so the message is about
        // writing and not about creating the file.
        QTest::newRow("output to a full device") << "save" << "full.c" << "Stream write error.";
        QTest::newRow("dropped missing file") << "drop" << "gone.bin" << "Cannot open file %1.";
    }
    void errorBox()
    {
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(QString, message);
#ifdef Q_OS_WIN
        if (file == QLatin1String("full.c"))
            QSKIP("Windows has no device that is always full (/dev/full)");
#else
        // The link is made for each row, though just the "full.c" row saves to it.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), dir.filePath("full.c")));
#endif
        const QString path = file.isEmpty() ? dir.path() : dir.filePath(file);
        // Loads a good file first, so there is a log and a label to keep, and the save button is
        // enabled for the save rows.
        Load(samplePath);
        const QString log = form->log->toPlainText();
        const QString label = form->lbFilename->text();

        ErrorBoxRecorder errors;
        if (command == QLatin1String("load")) {
            FileDialogs::SetNextFileName(path);
            form->btLoadRaw->click();
        } else if (command == QLatin1String("save")) {
            FileDialogs::SetNextFileName(path);
            form->btSaveArray->click();
        } else {
            // The result is ignored: the drag carries a local file URL, and what matters here is
            // the error box from the load that follows.
            Drop(form.get(), {QUrl::fromLocalFile(path)});
        }

        QCOMPARE(errors.boxes.size(), size_t(1));
        const ErrorBoxRecorder::Box& box = errors.boxes.front();
        QCOMPARE(box.text, WithPath(message, path));
        QCOMPARE(box.title, QStringLiteral("Tessaloom"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.modality, Qt::ApplicationModal);
        QCOMPARE(box.parent, form.get());

        QCOMPARE(form->log->toPlainText(), log);
        QCOMPARE(form->lbFilename->text(), label);
        QVERIFY(form->btSaveArray->isEnabled());
        // A save into a missing directory must fail without creating the first part of
        // "no/such/dir".
        QVERIFY(!QFileInfo::exists(dir.filePath("no")));
    }

    // A load that fails keeps the file loaded before it, so a save after it
    // still writes that file's values.
    void failedLoadKeepsPreviousFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "missing.bin" << "Cannot open file %1.";
        QTest::newRow("over the size limit") << "huge.bin" << "Out of memory while expanding memory stream.";
    }
    void failedLoadKeepsPreviousFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        // One byte over the limit, sparse, so it costs no disk.
        QFile huge(dir.filePath("huge.bin"));
        // 1 << 31 is 2147483648, one more than a signed 32-bit integer holds, so the shift is done
        // in qint64. The file is made for both rows, though just one loads it.
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(1) << 31));
        huge.close();

        ErrorBoxRecorder errors;
        Load(samplePath);
        const QString log = form->log->toPlainText();

        FileDialogs::SetNextFileName(dir.filePath(file));
        form->btLoadRaw->click();
        QCOMPARE(errors.boxes.size(), size_t(1));
        QCOMPARE(errors.boxes.front().text, WithPath(message, dir.filePath(file)));

        QCOMPARE(UiTest::Bytes(form->Source()), Sample);
        QCOMPARE(form->log->toPlainText(), log);
        QCOMPARE(form->lbFilename->text(), QStringLiteral("sample.bin (5 bytes)"));
        QVERIFY(form->btSaveArray->isEnabled());
        // Saving is the real proof that the earlier data survived: the output must match the
        // sample, and the count of error boxes must stay at one.
        Save(dir.filePath("out.c"));
        QCOMPARE(UiTest::ReadAll(dir.filePath("out.c")), UiTest::CoreOutput(dir, Sample, {}));
        QCOMPARE(errors.boxes.size(), size_t(1));
    }

    // A file dropped on the window, also over a box that takes dropped
    // text, loads as the load command does.
    void dropLoads_data()
    {
        // Holds object names, which dropLoads() looks up in the window.
        QTest::addColumn<QString>("target");
        QTest::newRow("window") << "Form1";
        QTest::newRow("group box") << "GroupBox2";
        QTest::newRow("log") << "log";
        QTest::newRow("name box") << "edName";
        QTest::newRow("type box") << "cbDataType";
    }
    void dropLoads()
    {
        QFETCH(QString, target);
        ErrorBoxRecorder errors;
        // findChild() searches the descendants only, so the window itself has to be picked by
        // comparing its name.
        QWidget* widget = target == form->objectName() ? form.get() : form->findChild<QWidget*>(target);
        // A text edit receives drag events on its viewport, not on the outer frame, so the events
        // must be sent there.
        if (auto* log = qobject_cast<QPlainTextEdit*>(widget))
            widget = log->viewport();
        // The text of an editable combo box belongs to its line edit, which is the widget that
        // would otherwise take the dropped text.
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            widget = combo->lineEdit();

        QVERIFY(Drop(widget, {QUrl::fromLocalFile(samplePath)}));

        QCOMPARE(LogLines(*form), (QStringList{"Loaded: " + UiTest::Shown(samplePath), "Size: 5 bytes"}));
        QCOMPARE(form->lbFilename->text(), QStringLiteral("sample.bin (5 bytes)"));
        QVERIFY(form->btSaveArray->isEnabled());
        QCOMPARE(UiTest::Bytes(form->Source()), Sample);
        // Drop() also offers the URL as text. The name and type boxes must still hold their
        // starting values, not the dropped path.
        QCOMPARE(form->edName->text(), QStringLiteral("tarnwick"));
        QCOMPARE(form->cbDataType->currentText(), QStringLiteral("unsigned char"));
        QVERIFY(errors.boxes.empty());
    }

    void dropIgnoresOtherData_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        // The files need not exist, because a drag of two files must be refused before either is
        // opened.
        QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile("/a"), QUrl::fromLocalFile("/b")};
        QTest::newRow("remote file") << QList<QUrl>{QUrl("https://host.invalid/file.bin")};
        // An empty list makes Drop() offer plain text without URLs.
        QTest::newRow("text only") << QList<QUrl>{};
    }
    void dropIgnoresOtherData()
    {
        QFETCH(QList<QUrl>, urls);
        ErrorBoxRecorder errors;
        const QString log = form->log->toPlainText();
        QVERIFY(!Drop(form.get(), urls));
        QCOMPARE(form->log->toPlainText(), log);
        QVERIFY(!form->btSaveArray->isEnabled());
        QVERIFY(errors.boxes.empty());
    }

private:

    // Drags `urls` (or, when empty, plain text) over `target`, drops them
    // and lets the load that follows a drop run. Returns whether the drag
    // was accepted. As from a file manager, the URLs come as text too, which
    // text boxes would take.
    static bool Drop(QWidget* target, const QList<QUrl>& urls)
    {
        // The events below keep just a pointer to this object, so it has to outlive both of them.
        QMimeData data;
        QStringList text;
        for (const QUrl& url : urls)
            text << url.toString();
        data.setText(urls.isEmpty() ? QStringLiteral("some text") : text.join(QLatin1Char('\n')));
        if (!urls.isEmpty())
            data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // Qt delivers a drop only after an accepted drag, so a refused one ends here with no drop
        // sent.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // The load is queued by the drop and not run inside it. Sending the posted calls now lets
        // callers check its result as soon as Drop() returns; a null receiver means those of every
        // object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        return drop.isAccepted();
    }

};

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"
