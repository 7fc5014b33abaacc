// The error box's wording, and the command wrapper that shows it.
#include <QTest>
#include <QWidget>

#include "ui/Commands.h"
#include "io/StreamErrors.h"
#include "UiTestSupport.h"

// Calls ErrorBox::Sentence and RunCommand directly, without the main window, so the wording and
// the handling of exceptions are checked apart from the commands.
class ErrorBoxTest : public QObject {
    Q_OBJECT

private slots:
    // A full stop is added unless the message ends in "." or a character of
    // lower code.
    void sentence_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Stream write error" << "Stream write error.";
        QTest::newRow("full stop") << "Done." << "Done.";
        // The comma is 0x2C and the full stop 0x2E, so nothing is added.
        QTest::newRow("comma (lower)") << "a," << "a,";
        QTest::newRow("hyphen (lower)") << "a-" << "a-";
        QTest::newRow("bracket (lower)") << "(a)" << "(a)";
        QTest::newRow("space (lower)") << "a " << "a ";
        QTest::newRow("exclamation (lower)") << "a!" << "a!";
        // The slash is 0x2F, one above the full stop, which makes it the nearest character that
        // still gets one.
        QTest::newRow("slash (higher)") << "/tmp/" << "/tmp/.";
        QTest::newRow("digit (higher)") << "file 1" << "file 1.";
        QTest::newRow("non-ASCII letter") << QStringLiteral("caf\u00E9") << QStringLiteral("caf\u00E9.");
        // There is no last character to judge, and the text must stay empty.
        QTest::newRow("empty") << "" << "";
    }
    void sentence()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBox::Sentence(message), shown);
    }

    // RunCommand turns whatever a command throws into one error box over
    // its owner, and shows none when the command succeeds.
    void runCommand_data()
    {
        // The number picks the exception thrown in runCommand(); 0 throws none.
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("shown");
        QTest::newRow("success") << 0 << "";
        QTest::newRow("write error") << 1 << "Stream write error.";
        QTest::newRow("path in UTF-8") << 2 << QStringLiteral("Cannot open file /tmp/\u00FCber.bin.");
        QTest::newRow("out of memory") << 3 << "Out of memory.";
        QTest::newRow("memory stream") << 4 << "Out of memory while expanding memory stream.";
    }
    void runCommand()
    {
        QFETCH(int, failure);
        QFETCH(QString, shown);
        UiTest::ErrorBoxRecorder errors;
        QWidget owner;
        QFont ownFont(QStringLiteral("DejaVu Sans"));
        ownFont.setPixelSize(17);
        owner.setFont(ownFont); // the box, a window of its own, takes it too
        bool ranToEnd = false;

        // RunCommand must catch what the lambda throws; an exception that escaped would end the
        // test before the checks below.
        RunCommand(&owner, [&] {
            switch (failure) {
            case 1: throw EWriteError();
            // The bytes C3 BC are "ü" in UTF-8. The literal is split because the "b" of "ber"
            // would be read as part of the hex escape.
            case 2: throw EFOpenError("/tmp/\xC3\xBC" "ber.bin");
            case 3: throw std::bad_alloc();
            case 4: throw EMemoryStreamError();
            default: break;
            }
            // Reached only when nothing was thrown, so it shows that the command ran to its end.
            ranToEnd = true;
        });

        QCOMPARE(ranToEnd, failure == 0);
        QCOMPARE(errors.boxes.size(), size_t(failure == 0 ? 0 : 1));
        // With no box recorded, front() below would read from an empty vector.
        if (failure == 0)
            return;
        const UiTest::ErrorBoxRecorder::Box& box = errors.boxes.front();
        QCOMPARE(box.text, shown);
        QCOMPARE(box.title, QStringLiteral("Tessaloom"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.modality, Qt::ApplicationModal);
        QCOMPARE(box.parent, &owner);
        QCOMPARE(box.font, ownFont);
    }
};

QTEST_MAIN(ErrorBoxTest)
#include "tst_errorbox.moc"
