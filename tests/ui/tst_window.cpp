// The main window as it opens: its components, defaults, ranges, enabled
// states and tab order; captions whole in the font in use; the keyboard;
// the enabling rules; what typing into the number and type boxes can lead
// to.
#include <algorithm>
#include <functional>
#include <map>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>

#include "UiTestSupport.h"
#include "ui/umain.h"

namespace {

// The text a component shows as its caption or default.
QString Caption(const QObject* object)
{
    // A group box title, a button's text and so on live in unrelated properties, so the kind is
    // found by trying casts in turn. QAbstractButton covers push buttons, check boxes and radio
    // buttons in one go.
    if (auto* box = qobject_cast<const QGroupBox*>(object))
        return box->title();
    if (auto* button = qobject_cast<const QAbstractButton*>(object))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(object))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(object))
        return edit->text();
    if (auto* combo = qobject_cast<const QComboBox*>(object))
        return combo->currentText();
    // Spin boxes, the panel and the log end up here, which is why their rows in
    // initialState_data() give "" as caption even though a spin box shows a number and the log
    // holds the banner.
    return {};
}

// A widget's style option as the widget fills it in for painting.
template <class Widget, class Option>
struct StyleOption : Widget {
    // initStyleOption() is protected in the Qt widgets. Naming it through this derived struct
    // satisfies the access rule, yet the resulting pointer belongs to Widget, so it can be applied
    // to a plain widget. No StyleOption object is ever created.
    static Option Of(const Widget* widget)
    {
        Option option;
        (widget->*(&StyleOption::initStyleOption))(&option);
        return option;
    }
};

// Where a captioned component's style puts the caption's text, in the
// component's own coordinates, and how it aligns it there; for check and
// radio buttons also where the indicator goes.
struct CaptionPlace {
    // Empty when the widget has no caption; captionsFit() uses that to pass over it.
    QString text;
    QRect room;
    Qt::Alignment alignment;
    // A null rectangle for kinds without an indicator, so that captionsFit() can tell whether
    // there is one to check.
    QRect indicator;
};

// The style is asked for each kind by its own sub-element, so radio buttons, check boxes and push
// buttons need separate branches here, unlike in Caption(). Editable boxes, spin boxes and the log
// fall through to the empty result: their text is content, not a caption.
CaptionPlace CaptionPlaceOf(const QWidget* widget)
{
    const QStyle* style = widget->style();
    // Check box, radio button and group box texts start at the left edge of their room and are
    // centred in its height.
    const Qt::Alignment beside = Qt::AlignLeft | Qt::AlignVCenter;
    if (auto* radio = qobject_cast<const QRadioButton*>(widget)) {
        const auto o = StyleOption<QRadioButton, QStyleOptionButton>::Of(radio);
        return {radio->text(), style->subElementRect(QStyle::SE_RadioButtonContents, &o, widget),
                beside, style->subElementRect(QStyle::SE_RadioButtonIndicator, &o, widget)};
    }
    if (auto* check = qobject_cast<const QCheckBox*>(widget)) {
        const auto o = StyleOption<QCheckBox, QStyleOptionButton>::Of(check);
        return {check->text(), style->subElementRect(QStyle::SE_CheckBoxContents, &o, widget),
                beside, style->subElementRect(QStyle::SE_CheckBoxIndicator, &o, widget)};
    }
    if (auto* button = qobject_cast<const QPushButton*>(widget)) {
        const auto o = StyleOption<QPushButton, QStyleOptionButton>::Of(button);
        return {button->text(), style->subElementRect(QStyle::SE_PushButtonContents, &o, widget),
                Qt::AlignCenter, {}};
    }
    // A group box is a complex control, so its title's place comes from subControlRect() with
    // SC_GroupBoxLabel instead of subElementRect().
    if (auto* box = qobject_cast<const QGroupBox*>(widget)) {
        const auto o = StyleOption<QGroupBox, QStyleOptionGroupBox>::Of(box);
        return {box->title(),
                style->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, widget),
                beside, {}};
    }
    // A label is not asked through the style: its text may use the whole contents rectangle,
    // placed by the alignment the label itself carries.
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return {label->text(), label->contentsRect(), label->alignment(), {}};
    return {};
}

// The focus stops Tab (or Shift+Tab) visits from `start` until it is back
// there, by the names of the focused components.
QStringList TabWalk(QWidget* start, bool backwards = false)
{
    start->setFocus(Qt::TabFocusReason);
    QStringList stops;
    // The limit ends the walk when Tab never returns to the start, for instance when two widgets
    // pass the focus between them. The caller then gets 50 stops, which match no expected list.
    for (int i = 0; i < 50; ++i) {
        // The key has to go to whatever holds the focus now, not to the start, since each press
        // moves it on.
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            return stops << QStringLiteral("(no focus)");
        if (backwards)
            QTest::keyClick(focused, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        // The stop is noted before the test for the start, so a completed walk ends with the
        // start's own name: from btLoadRaw the last entry is "btLoadRaw". If the focus is lost
        // here, "(no focus)" is noted now and once more on the next round, which then returns.
        stops << (focused ? focused->objectName() : QStringLiteral("(no focus)"));
        if (focused == start)
            break;
    }
    return stops;
}

void PressSpace(QWidget* widget)
{
    // The focus is set first because a user could only press Space on a box that has it. On a
    // check box the key toggles the state, so two calls bring it back to where it was.
    widget->setFocus(Qt::TabFocusReason);
    QTest::keyClick(widget, Qt::Key_Space);
}

void PressKey(QWidget* widget, Qt::Key key)
{
    // Within a radio group an arrow key moves both the focus and the choice, so the button given
    // here should be the one currently chosen, and the next call has to name the newly chosen one.
    widget->setFocus(Qt::TabFocusReason);
    QTest::keyClick(widget, key);
}

// Ways a user sets the boxes and choices before tabbing through the
// window, with the stops Tab then visits from "load file" round to it.
struct TabCase {
    const char* name;
    // Runs on a freshly opened window, so it starts from the default states listed in
    // initialState_data().
    std::function<void(TForm1&)> prepare;
    // Must end with "btLoadRaw": tabChain() drops the last entry before it reverses the list for
    // the way back.
    QStringList stops;
};

// The stops with all three rows enabled and the default choices kept. btSaveArray is absent
// because it is disabled when the window opens and a disabled widget takes no focus.
// focusVisible() walks the same list.
const QStringList RowsOnStops = {
    "cbSplitLines", "rbSplitLines1", "udLineLength", "cbPad", "udPadLength", "rbPad2",
    "cbPadFile", "udPadFileLength", "cbStatic", "cbDataType", "edName", "cbHex", "cbAlign",
    "log", "btLoadRaw",
};

const std::vector<TabCase>& TabCases()
{
    // Built on the first call, from inside a running test, so RowsOnStops is initialised by then.
    // tabChain_data() and tabChain() see the same vector, which keeps the indexes passed between
    // them valid.
    static const std::vector<TabCase> cases = {
        // Into each radio group at its checked button ("0", not "space").
        {"at start", [](TForm1&) {},
         {"cbSplitLines", "rbSplitLines1", "udLineLength", "cbPad", "cbPadFile", "cbStatic",
          "cbDataType", "edName", "cbHex", "cbAlign", "log", "btLoadRaw"}},
        {"rows checked",
         [](TForm1& f) {
             // Checking cbPad adds udPadLength and the chosen rbPad2 to the stops; checking
             // cbPadFile adds udPadFileLength.
             PressSpace(f.cbPad);
             PressSpace(f.cbPadFile);
         },
         RowsOnStops},
        // Once Tab has been through the window, unchecking and checking the
        // boxes again must leave the pad character reachable.
        {"boxes off and on again",
         [](TForm1& f) {
             // Both boxes go on, a full walk follows, and then each box in the list goes off and
             // on. cbPad is toggled before and after the other two, so its row is disabled and
             // enabled again both as the first and as the last change. Everything ends checked,
             // hence the same stops as before.
             PressSpace(f.cbPad);
             PressSpace(f.cbPadFile);
             TabWalk(f.btLoadRaw);
             for (QCheckBox* box : {f.cbPad, f.cbSplitLines, f.cbPadFile, f.cbPad}) {
                 PressSpace(box);
                 PressSpace(box);
             }
         },
         RowsOnStops},
        // The arrows choose within a group and never leave it.
        {"other choices by arrow keys",
         [](TForm1& f) {
             // The pad row has to be enabled before its radio buttons can react to keys. Right
             // moves the line ending from 1 to 2 to 3; the further Right and Down at 3 must leave
             // it there. Left moves the padding from rbPad2 to rbPad1, and Up there changes
             // nothing. Toggling cbPad at the end must not lose that choice.
             PressSpace(f.cbPad);
             PressSpace(f.cbPadFile);
             PressKey(f.rbSplitLines1, Qt::Key_Right);
             PressKey(f.rbSplitLines2, Qt::Key_Right);
             PressKey(f.rbSplitLines3, Qt::Key_Right);
             PressKey(f.rbSplitLines3, Qt::Key_Down);
             PressKey(f.rbPad2, Qt::Key_Left);
             PressKey(f.rbPad1, Qt::Key_Up);
             PressSpace(f.cbPad);
             PressSpace(f.cbPad);
         },
         {"cbSplitLines", "rbSplitLines3", "udLineLength", "cbPad", "udPadLength", "rbPad1",
          "cbPadFile", "udPadFileLength", "cbStatic", "cbDataType", "edName", "cbHex",
          "cbAlign", "log", "btLoadRaw"}},
        {"other choices by mouse",
         [](TForm1& f) {
             // The choices are made first, then both rows are disabled and enabled again in a
             // nested order: cbPad off, cbSplitLines off and on, cbPad on. cbPadFile is not
             // touched, so udPadFileLength is missing from the stops.
             QTest::mouseClick(f.cbPad, Qt::LeftButton);
             QTest::mouseClick(f.rbPad1, Qt::LeftButton);
             QTest::mouseClick(f.rbSplitLines2, Qt::LeftButton);
             QTest::mouseClick(f.cbPad, Qt::LeftButton);
             QTest::mouseClick(f.cbSplitLines, Qt::LeftButton);
             QTest::mouseClick(f.cbSplitLines, Qt::LeftButton);
             QTest::mouseClick(f.cbPad, Qt::LeftButton);
         },
         {"cbSplitLines", "rbSplitLines2", "udLineLength", "cbPad", "udPadLength", "rbPad1",
          "cbPadFile", "cbStatic", "cbDataType", "edName", "cbHex", "cbAlign", "log",
          "btLoadRaw"}},
    };
    return cases;
}

} // namespace

// Qt Test calls the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row. init() and cleanup() surround each of those runs,
// so a row may change the window freely without affecting the next one.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        form->show();
        form->activateWindow();
        // QApplication::focusWidget() gives null while no window of the application is active, so
        // the tests that follow the focus would fail if they started before activation.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // Closes the window after each run, also a failed one. Without it, the assignment in init()
    // would build the next window while the old one still existed.
    void cleanup() { form.reset(); }

    void window()
    {
        QCOMPARE(form->objectName(), QStringLiteral("Form1"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Tessaloom"));
        // The design's client area, grown with the layout.
        const QSize size = ScaledRect({0, 0, 416, 543}, form->LayoutScale()).size();
        QCOMPARE(form->size(), size);
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(form->minimumSize(), size);
        QCOMPARE(form->maximumSize(), size);
        QCOMPARE(form->pos(), QPoint(213, 176));
        // value(0) yields an empty string for an empty family list, so a font without families
        // fails the comparison instead of reading past the end.
        QCOMPARE(form->font().families().value(0), QStringLiteral("MS Sans Serif"));
        QCOMPARE(form->font().pixelSize(), 11);
        QCOMPARE(form->backgroundRole(), QPalette::Button);
        QVERIFY(form->autoFillBackground());
    }

    void everyComponentByName()
    {
        // The two file dialogs at the end of the list are looked up as QObjects like the rest.
        // findChildren() searches the whole tree, so a size of exactly 1 catches a missing
        // component as well as a name given twice. Names matter here because the other tests find
        // components by them.
        const char* const names[] = {
            "GroupBox1", "lbFilename", "btLoadRaw", "GroupBox2", "cbSplitLines", "Label2",
            "edLineLength", "udLineLength", "Label3", "rbSplitLines1", "rbSplitLines2",
            "rbSplitLines3", "cbPad", "Label4", "edPadLength", "udPadLength", "Label5", "Panel1",
            "rbPad1", "rbPad2", "cbPadFile", "Label6", "edPadFileLength", "udPadFileLength",
            "Label7", "GroupBox3", "Label1", "edName", "additional", "cbDataType", "cbHex",
            "cbStatic", "cbAlign", "btSaveArray", "GroupBox4", "log", "od_loadraw",
            "sd_savearray",
        };
        // Checks the list itself, so that a name dropped from it by mistake does not quietly
        // shorten the test.
        QCOMPARE(std::size(names), size_t(38));
        for (const char* name : names)
            QVERIFY2(form->findChildren<QObject*>(QLatin1String(name)).size() == 1, name);
    }

    // The design table: kind, parent, place, caption or default, checked
    // state (-1: not checkable) and enabled state of each component as the
    // window opens. A line edit inside a spin box has its place from the
    // spin box, which covers the edit box and the spinner together. Every
    // place has grown by the same factor.
    void initialState_data()
    {
        // The columns must be declared in the order in which the row helper streams its values,
        // and QFETCH in initialState() must use the same names and types.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("checked");
        QTest::addColumn<bool>("enabled");
        // The component's name doubles as the row's tag, and initialState() reads it back from the
        // tag to find the widget.
        auto row = [](const char* name, const char* kind, const char* parent, QRect geometry,
                      const char* caption, int checked, bool enabled) {
            QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(parent)
                                << geometry << QString::fromLatin1(caption) << checked << enabled;
        };
        // A null rectangle tells initialState() to skip the check of the place.
        const QRect inSpinBox;
        // clang-format off
        row("GroupBox1",       "QGroupBox",      "Form1",           {8, 8, 401, 49},     "Raw file", -1, true);
        row("lbFilename",      "QLabel",         "GroupBox1",       {8, 24, 120, 13},    "Load a raw file to convert", -1, true);
        row("btLoadRaw",       "QPushButton",    "GroupBox1",       {320, 24, 75, 17},   "load file", -1, true);
        row("GroupBox2",       "QGroupBox",      "Form1",           {8, 64, 401, 185},   "Output file options", -1, true);
        row("cbSplitLines",    "QCheckBox",      "GroupBox2",       {8, 20, 113, 17},    "Split data into lines", 1, true);
        row("Label2",          "QLabel",         "GroupBox2",       {32, 44, 41, 13},    "of length", -1, true);
        row("edLineLength",    "QLineEdit",      "udLineLength",    inSpinBox,           "16", -1, true);
        row("udLineLength",    "QSpinBox",       "GroupBox2",       {80, 40, 49, 21},    "", -1, true);
        row("Label3",          "QLabel",         "GroupBox2",       {144, 44, 28, 13},   "with a", -1, true);
        row("rbSplitLines1",   "QRadioButton",   "GroupBox2",       {184, 42, 57, 17},   "CRLF", 1, true);
        row("rbSplitLines2",   "QRadioButton",   "GroupBox2",       {240, 42, 57, 17},   "CR", 0, true);
        row("rbSplitLines3",   "QRadioButton",   "GroupBox2",       {288, 42, 57, 17},   "LF", 0, true);
        row("cbPad",           "QCheckBox",      "GroupBox2",       {8, 80, 113, 17},    "Pad each number", 0, true);
        row("Label4",          "QLabel",         "GroupBox2",       {32, 100, 41, 13},   "to length", -1, true);
        // Disabled at the start because cbPad is unchecked, as with udPadLength and the two
        // padding buttons below. The labels of the row stay enabled.
        row("edPadLength",     "QLineEdit",      "udPadLength",     inSpinBox,           "3", -1, false);
        row("udPadLength",     "QSpinBox",       "GroupBox2",       {80, 96, 49, 21},    "", -1, false);
        row("Label5",          "QLabel",         "GroupBox2",       {144, 100, 28, 13},  "with a", -1, true);
        row("Panel1",          "QFrame",         "GroupBox2",       {176, 88, 113, 41},  "", -1, true);
        // Radio buttons exclude each other among those with the same parent. With Panel1 as
        // parent, these two form a group apart from the line ending buttons, which sit directly in
        // GroupBox2, so both groups can have a checked button at once.
        row("rbPad1",          "QRadioButton",   "Panel1",          {8, 10, 57, 17},     "space", 0, false);
        row("rbPad2",          "QRadioButton",   "Panel1",          {64, 10, 57, 17},    "0", 1, false);
        row("cbPadFile",       "QCheckBox",      "GroupBox2",       {8, 136, 113, 17},   "Pad complete file", 0, true);
        row("Label6",          "QLabel",         "GroupBox2",       {64, 156, 9, 13},    "to", -1, true);
        row("edPadFileLength", "QLineEdit",      "udPadFileLength", inSpinBox,           "4", -1, false);
        row("udPadFileLength", "QSpinBox",       "GroupBox2",       {80, 152, 49, 21},   "", -1, false);
        row("Label7",          "QLabel",         "GroupBox2",       {136, 156, 67, 13},  "byte boundary", -1, true);
        row("GroupBox3",       "QGroupBox",      "Form1",           {8, 256, 401, 121},  "Save file data", -1, true);
        row("Label1",          "QLabel",         "GroupBox3",       {32, 26, 64, 13},    "name of array", -1, true);
        row("edName",          "QLineEdit",      "GroupBox3",       {104, 24, 201, 21},  "tarnwick", -1, true);
        row("additional",      "QLabel",         "GroupBox3",       {24, 50, 70, 13},    "array data type", -1, true);
        row("cbDataType",      "QComboBox",      "GroupBox3",       {104, 48, 145, 21},  "unsigned char", -1, true);
        row("cbHex",           "QCheckBox",      "GroupBox3",       {256, 50, 97, 17},   "Display as hex", 0, true);
        row("cbStatic",        "QCheckBox",      "GroupBox3",       {104, 72, 57, 17},   "static", 0, true);
        row("cbAlign",         "QCheckBox",      "GroupBox3",       {104, 88, 57, 17},   "align", 0, true);
        row("btSaveArray",     "QPushButton",    "GroupBox3",       {320, 96, 75, 17},   "save file", -1, false);
        row("GroupBox4",       "QGroupBox",      "Form1",           {8, 384, 401, 153},  "Log", -1, true);
        row("log",             "QPlainTextEdit", "GroupBox4",       {8, 16, 385, 129},   "", -1, true);
        // clang-format on
    }
    void initialState()
    {
        QFETCH(QString, kind);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(int, checked);
        QFETCH(bool, enabled);

        auto* widget = form->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(widget);
        // className() names the exact class that declares Q_OBJECT, so a subclass with its own
        // Q_OBJECT would not pass for its Qt base class.
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(Caption(widget), caption);
        QCOMPARE(widget->isEnabled(), enabled);
        // With -1 in the table both comparisons expect false, which fits the push buttons. For
        // widgets that are not buttons the column is not looked at.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QCOMPARE(button->isCheckable(), checked >= 0);
            QCOMPARE(button->isChecked(), checked == 1);
        }
        // The table holds the design's places relative to the parent, as geometry() does, so both
        // sides are compared after scaling by the window's own factor.
        if (!geometry.isNull())
            QCOMPARE(widget->geometry(), ScaledRect(geometry, form->LayoutScale()));
    }

    void spinnerRanges_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("position");
        // The positions repeat the defaults shown by the line edits in initialState_data(): 16, 3
        // and 4.
        QTest::newRow("udLineLength") << 1 << 128 << 16;
        QTest::newRow("udPadLength") << 1 << 16 << 3;
        QTest::newRow("udPadFileLength") << 1 << 16 << 4;
    }
    void spinnerRanges()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, position);
        auto* spinner = form->findChild<QSpinBox*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(spinner);
        QCOMPARE(spinner->minimum(), min);
        QCOMPARE(spinner->maximum(), max);
        QCOMPARE(spinner->value(), position);
        QVERIFY(!spinner->wrapping());

        // The arrows stop at the limits.
        spinner->setEnabled(true);
        // For udLineLength a step up from 128 must stay at 128 and a step down from 1 at 1; a
        // wrapping spin box would jump to the other end.
        spinner->setValue(max);
        spinner->stepUp();
        QCOMPARE(spinner->value(), max);
        spinner->setValue(min);
        spinner->stepDown();
        QCOMPARE(spinner->value(), min);
    }

    void otherSettings()
    {
        QVERIFY(form->cbDataType->isEditable());
        // typedDataType() relies on this count of two to notice a typed type being added to the
        // list.
        QCOMPARE(form->cbDataType->count(), 2);
        QCOMPARE(form->cbDataType->itemText(0), QStringLiteral("unsigned char"));
        QCOMPARE(form->cbDataType->itemText(1), QStringLiteral("char"));

        QCOMPARE(form->Panel1->frameShape(), QFrame::NoFrame);
        // A C compiler reads a number with a leading 0 as octal, so 10 padded to 010 means 8. The
        // tool tip on the "0" choice has to mention it.
        QVERIFY(form->rbPad2->toolTip().contains(QStringLiteral("octal")));

        QVERIFY(!form->log->isReadOnly());
        QCOMPARE(form->log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

        QCOMPARE(form->od_loadraw->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(form->od_loadraw->nameFilters(), QStringList{QStringLiteral("All files (*)")});
        QCOMPARE(form->sd_savearray->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(form->sd_savearray->nameFilters(),
                 (QStringList{QStringLiteral("C files (.c) (*.c)"), QStringLiteral("All files (*)")}));
        // With the details hidden, the selected filter is reported without its pattern, "C files
        // (.c)", while nameFilters() above still holds the full "C files (.c) (*.c)".
        QCOMPARE(form->sd_savearray->selectedNameFilter(), QStringLiteral("C files (.c)"));
        // The dialog adds this suffix to a name typed without one.
        QCOMPARE(form->sd_savearray->defaultSuffix(), QStringLiteral("c"));
        QVERIFY(form->sd_savearray->testOption(QFileDialog::DontConfirmOverwrite));
        // The filters are listed by name only.
        QVERIFY(form->sd_savearray->testOption(QFileDialog::HideNameFilterDetails));
        QVERIFY(form->od_loadraw->testOption(QFileDialog::HideNameFilterDetails));
    }

    void banner()
    {
        const QStringList lines = UiTest::LogLines(*form);
        // A failed QCOMPARE leaves the function, so the fixed indexes below are only reached when
        // the five lines exist.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("Tessaloom"));
        QVERIFY(!lines[1].isEmpty());
        QVERIFY(lines[2].startsWith(QStringLiteral("by the Tessaloom authors (")));
        QVERIFY(lines[2].endsWith(QLatin1Char(')')));
        QCOMPARE(lines[3], QString());
        QCOMPARE(lines[4], QStringLiteral("Load any file, select your conversion options, and save the array."));
    }

    void tabOrder()
    {
        // This is the chain as built, with disabled components and unchosen radio buttons
        // included. TabWalk() sees fewer stops, since Tab skips those: btSaveArray is listed here
        // but in none of the tab cases.
        const QStringList expected = {
            "btLoadRaw", "cbSplitLines", "rbSplitLines1", "rbSplitLines2", "rbSplitLines3",
            "udLineLength", "cbPad", "udPadLength", "rbPad1", "rbPad2", "cbPadFile",
            "udPadFileLength", "btSaveArray", "cbStatic", "cbDataType", "edName", "cbHex",
            "cbAlign", "log",
        };
        QStringList chain;
        QWidget* widget = form->btLoadRaw;
        // The focus chain is a ring through all the window's widgets, so the loop begins at
        // btLoadRaw and ends on meeting it again. Labels, frames and the edits inside spin boxes
        // are also in the ring and are passed over by name; a widget with a focus proxy hands its
        // focus on and is no stop of its own.
        do {
            if (expected.contains(widget->objectName()) && !widget->focusProxy())
                chain << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != form->btLoadRaw);
        QCOMPARE(chain, expected);
    }

    // Every caption is whole in the font in use: its text (beside its
    // indicator, for check and radio buttons) fits where the style puts it
    // inside the component, and nothing beside the component covers it.
    void captionsFit()
    {
        int captions = 0;
        for (QWidget* widget : form->findChildren<QWidget*>()) {
            // The file dialogs are windows of their own, and parts that would stay hidden with the
            // form shown have no caption to see.
            if (widget->isWindow() || !widget->isVisibleTo(form.get()))
                continue;
            const CaptionPlace caption = CaptionPlaceOf(widget);
            if (caption.text.isEmpty())
                continue;
            ++captions;
            const QString name = widget->objectName();
            const QFontMetrics metrics = widget->fontMetrics();
            // The width is the advance of the whole text on one line and the height is the font's
            // line height, so the result does not depend on which letters happen to occur.
            const QSize text(metrics.horizontalAdvance(caption.text), metrics.height());
            QVERIFY2(widget->rect().contains(caption.room), qPrintable(name));
            QVERIFY2(caption.room.width() >= text.width() && caption.room.height() >= text.height(),
                     qPrintable(QStringLiteral("%1: text %2x%3, room %4x%5")
                                    .arg(name).arg(text.width()).arg(text.height())
                                    .arg(caption.room.width()).arg(caption.room.height())));
            if (!caption.indicator.isNull())
                QVERIFY2(widget->rect().contains(caption.indicator), qPrintable(name));

            // The room may be larger than the text, and only the text itself must stay clear of
            // others. A text of 40x13 in a room of 60x17, aligned left and centred in height,
            // starts at the room's left edge and 2 pixels down.
            const QRect drawn = QStyle::alignedRect(widget->layoutDirection(), caption.alignment,
                                                    text, caption.room);
            // A group box's title against its own components, the others'
            // text against the components beside them.
            const bool box = qobject_cast<QGroupBox*>(widget);
            // The drawn rectangle is in the widget's own coordinates. A group box title is
            // compared with the box's children, whose geometry uses those same coordinates; any
            // other text is compared with siblings and must first be moved by the widget's
            // position into the parent's coordinates.
            const QRect where = box ? drawn : drawn.translated(widget->pos());
            QWidget* parent = box ? widget : widget->parentWidget();
            for (QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (other != widget && !other->isWindow() && other->isVisibleTo(form.get()))
                    QVERIFY2(!other->geometry().intersects(where),
                             qPrintable(name + QStringLiteral(" under ") + other->objectName()));
        }
        // Four group boxes, nine labels, two push buttons, six check boxes and five radio buttons.
        // Without this count, captions skipped by the filters above would let the test pass
        // unseen.
        QCOMPARE(captions, 26);
    }

    // The font in use has the design's size, whatever sizes the system's
    // fonts come in. Run with a font set-up whose family the window takes
    // (named in the environment), that family is the one used, and the
    // layout has grown for it. With the machine's own fonts, the layout
    // grows only as far as they need.
    void fontInUse()
    {
        QCOMPARE(form->font().pixelSize(), 11);
        // font() gives the size asked for, QFontInfo the size of the font actually found. A bitmap
        // font without an 11 pixel size would differ only here.
        QCOMPARE(QFontInfo(form->font()).pixelSize(), 11);
        QVERIFY(form->LayoutScale() >= 1);
        QVERIFY(form->LayoutScale() < 1.6);
        const QString only = qEnvironmentVariable("TESSALOOM_TEST_FONT");
        // The skip ends the function, so the size and scale checks above run in every set-up and
        // the family checks below only when a family is named.
        if (only.isEmpty())
            QSKIP("the machine's own fonts: no family to expect");
        QCOMPARE(QFontInfo(form->font()).family(), only);
        // Checked on a child too, since the components have to use the window's font and not one
        // of their own.
        QCOMPARE(QFontInfo(form->cbSplitLines->font()).family(), only);
        QVERIFY(form->LayoutScale() > 1);
    }

    // Tab visits the stops in the design's order, lands on the checked
    // button of a radio group, and leaves the log without typing into it;
    // Shift+Tab goes the same way back. Also after the boxes and choices
    // have been changed, by keyboard or mouse.
    void tabChain_data()
    {
        // Only the index goes through the data table; the case itself holds a std::function and is
        // fetched from TabCases() again in tabChain().
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < TabCases().size(); ++i)
            QTest::newRow(TabCases()[i].name) << int(i);
    }
    void tabChain()
    {
        QFETCH(int, index);
        const TabCase& c = TabCases()[size_t(index)];
        c.prepare(*form);
        // Taken after the preparation and before the first Tab, so that any tab character typed
        // into the log shows up in the later comparisons.
        const QString log = form->log->toPlainText();

        QCOMPARE(TabWalk(form->btLoadRaw), c.stops);
        // The forward list ends at the start, so the last entry is removed, the rest reversed and
        // the start put back at the end. In the first case the way back is log, cbAlign, cbHex and
        // so on to cbSplitLines, then btLoadRaw.
        QStringList back = c.stops;
        back.removeLast();
        std::reverse(back.begin(), back.end());
        back << QStringLiteral("btLoadRaw");
        QCOMPARE(TabWalk(form->btLoadRaw, true), back);

        QCOMPARE(form->log->toPlainText(), log);
        // The log is tried directly in both directions, as a text editor would by default take Tab
        // as input. It is the last stop, so Tab goes round to btLoadRaw and Shift+Tab to cbAlign.
        form->log->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->log, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->btLoadRaw);
        form->log->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->log, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), form->cbAlign);
        QCOMPARE(form->log->toPlainText(), log);
    }

    // Each stop looks different while it has the keyboard focus.
    void focusVisible()
    {
        // Both rows must be enabled, or the walk below would not match RowsOnStops.
        PressSpace(form->cbPad);
        PressSpace(form->cbPadFile);
        form->btLoadRaw->setFocus(Qt::TabFocusReason);
        std::map<QString, QImage> focused;
        // The walk starts at btLoadRaw, which is also the last name in the list, so its focused
        // picture is taken when Tab comes round to it. Comparing the name at each step makes sure
        // every picture belongs to its key.
        for (const QString& name : RowsOnStops) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* widget = QApplication::focusWidget();
            QCOMPARE(widget->objectName(), name);
            focused[name] = widget->grab().toImage();
        }
        // After the walk only the last stop still has the focus. Once it is cleared, all the stops
        // can be drawn again without focus and compared.
        QApplication::focusWidget()->clearFocus();
        for (const QString& name : RowsOnStops)
            QVERIFY2(form->findChild<QWidget*>(name)->grab().toImage() != focused[name],
                     qPrintable(name));
    }

    // The log marks its focus by its frame, as the boxes of one line do,
    // not only by the caret inside it.
    void logFrameShowsFocus()
    {
        QPlainTextEdit* log = form->log;
        log->setFocus(Qt::TabFocusReason);
        const QImage focused = log->grab().toImage();
        log->clearFocus();
        const QImage plain = log->grab().toImage();
        // The loops below use one size for both pictures, so the sizes have to agree before any
        // pixel is read.
        QCOMPARE(focused.size(), plain.size());
        const int frame = log->frameWidth();
        // With a frame width of 0 no pixel would count as frame, and the test would fail below
        // without showing why.
        QVERIFY(frame > 0);
        // Counts changed pixels on the frame only, so the caret inside has no part in it. For a
        // log of 385x129 a ring one pixel wide has 1024 pixels, and the limit of width plus height
        // asks for more than 514 changes, just over half of it.
        int changed = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                const bool onFrame = x < frame || y < frame || x >= plain.width() - frame ||
                                     y >= plain.height() - frame;
                changed += onFrame && focused.pixel(x, y) != plain.pixel(x, y);
            }
        // Most of the way round, not a pixel or two.
        QVERIFY2(changed > plain.width() + plain.height(), qPrintable(QString::number(changed)));
    }

    void radioGroups()
    {
        // The padding buttons start disabled, and click() does nothing on a disabled button, so
        // the row is enabled first.
        form->cbPad->click();
        form->rbSplitLines3->click();
        QVERIFY(form->rbSplitLines3->isChecked());
        QVERIFY(!form->rbSplitLines1->isChecked());
        QVERIFY(form->rbPad2->isChecked());

        // A change in one group must leave the other alone: rbSplitLines3 is still checked after
        // the padding choice moves.
        form->rbPad1->click();
        QVERIFY(form->rbPad1->isChecked());
        QVERIFY(!form->rbPad2->isChecked());
        QVERIFY(form->rbSplitLines3->isChecked());
    }

    // Each check box enables its row when checked and disables it when
    // unchecked; the row's values stay as they were.
    void enablingRules_data()
    {
        QTest::addColumn<QString>("checkBox");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<bool>("checkedAtStart");
        QTest::newRow("cbSplitLinesClick")
            << "cbSplitLines"
            << QStringList{"edLineLength", "udLineLength", "rbSplitLines1", "rbSplitLines2", "rbSplitLines3"}
            << true;
        QTest::newRow("cbPadClick") << "cbPad"
                                    << QStringList{"edPadLength", "udPadLength", "rbPad1", "rbPad2"}
                                    << false;
        QTest::newRow("cbPadFileClick")
            << "cbPadFile" << QStringList{"edPadFileLength", "udPadFileLength"} << false;
    }
    void enablingRules()
    {
        QFETCH(QString, checkBox);
        QFETCH(QStringList, row);
        QFETCH(bool, checkedAtStart);
        auto* box = form->findChild<QCheckBox*>(checkBox);
        QVERIFY(box);

        // True only when every component of the row is in the given state, so a row that is half
        // enabled fails for either value.
        auto rowEnabled = [&](bool enabled) {
            for (const QString& name : row)
                if (form->findChild<QWidget*>(name)->isEnabled() != enabled)
                    return false;
            return true;
        };
        // The row's values: spin box positions and radio button states.
        auto values = [&] {
            // The line edits in the row are neither spin boxes nor radio buttons and add nothing;
            // their number is already covered by the spin box. For cbSplitLines after the changes
            // below the list is "7", "0", "0", "1".
            QStringList state;
            for (const QString& name : row) {
                QWidget* widget = form->findChild<QWidget*>(name);
                if (auto* spinner = qobject_cast<QSpinBox*>(widget))
                    state << QString::number(spinner->value());
                else if (auto* radio = qobject_cast<QRadioButton*>(widget))
                    state << QString::number(radio->isChecked());
            }
            return state;
        };

        QVERIFY(rowEnabled(checkedAtStart));
        // Brings every row to the same starting point, box checked and row enabled, before its
        // values are changed.
        if (!checkedAtStart) {
            box->click();
            QVERIFY(box->isChecked());
            QVERIFY(rowEnabled(true));
        }
        // Change every value away from its default.
        for (const QString& name : row) {
            QWidget* widget = form->findChild<QWidget*>(name);
            // 7 lies within all three ranges and differs from the defaults 16, 3 and 4.
            if (auto* spinner = qobject_cast<QSpinBox*>(widget))
                spinner->setValue(7);
        }
        // The lookup asks for a radio button by name and type. For cbPadFile the last name is a
        // spin box, so it gives null and nothing is clicked.
        if (auto* radio = form->findChild<QRadioButton*>(row.last()))
            radio->click();
        const QStringList changed = values();

        box->click();
        QVERIFY(!box->isChecked());
        QVERIFY(rowEnabled(false));
        QCOMPARE(values(), changed);
        // Disabling a row covers its inputs only; no label in the window may be dimmed along with
        // it.
        for (QLabel* label : form->findChildren<QLabel*>())
            QVERIFY2(label->isEnabled(), qPrintable(label->objectName()));

        box->click();
        QVERIFY(rowEnabled(true));
        QCOMPARE(values(), changed);
    }

    // Whatever is typed into a number box, the value read for a save is
    // within the spinner's range, and the box shows the value used.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("spinner");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        // A key that would take the number past the maximum is refused, and the digits before it
        // stay: 999 stops at 99 and 129 at 12, as the range ends at 128. The minus of -5 is
        // refused because the range starts at 1, leaving 5. Letters are refused too. Zero or an
        // empty box must give 1, the minimum, and not the earlier 16.
        QTest::newRow("line length 64") << "udLineLength" << "64" << 64;
        QTest::newRow("line length 999") << "udLineLength" << "999" << 99;
        QTest::newRow("line length 129") << "udLineLength" << "129" << 12;
        QTest::newRow("line length 0") << "udLineLength" << "0" << 1;
        QTest::newRow("line length empty") << "udLineLength" << "" << 1;
        QTest::newRow("line length -5") << "udLineLength" << "-5" << 5;
        QTest::newRow("line length text") << "udLineLength" << "abc" << 1;
        // The limit is 16 here, so the 7 is refused and the 1 stays.
        QTest::newRow("pad length 17") << "udPadLength" << "17" << 1;
        QTest::newRow("pad length 0") << "udPadLength" << "0" << 1;
        QTest::newRow("boundary 16") << "udPadFileLength" << "16" << 16;
        QTest::newRow("boundary 99") << "udPadFileLength" << "99" << 9;
    }
    void typedNumbers()
    {
        QFETCH(QString, spinner);
        QFETCH(QString, typed);
        QFETCH(int, expected);
        // The two padding spin boxes must be enabled to be typed into; for the line length rows
        // this makes no difference.
        form->cbPad->click();
        form->cbPadFile->click();
        auto* box = form->findChild<QSpinBox*>(spinner);
        box->setFocus();
        // Empties the box first, since the typed digits would otherwise join the default number.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, typed);

        // Read with the focus still in the box and without Return, so a number being typed must
        // count even though the user has not finished it by leaving the box.
        const SaveOptions options = form->ReadSaveOptions();
        // Each spin box is matched to the option it feeds; udPadFileLength is the remaining case.
        const int read = spinner == QLatin1String("udLineLength") ? options.ValuesPerLine
                         : spinner == QLatin1String("udPadLength") ? options.PadLength
                                                                   : options.PadFileBoundary;
        QCOMPARE(read, expected);
        QVERIFY(read >= box->minimum() && read <= box->maximum());
        QCOMPARE(box->text(), QString::number(read));
    }

    // The type is used exactly as typed: the box must not put the listed
    // spelling in its place.
    void typedDataType_data()
    {
        QTest::addColumn<QString>("typed");
        // The first three differ from a listed entry only in case or by a space, which is where
        // completion or a case-insensitive match could replace the typed text. The last one
        // matches no entry at all.
        QTest::newRow("capitals") << "UNSIGNED CHAR";
        QTest::newRow("capital C") << "Char";
        QTest::newRow("leading space") << " unsigned char";
        QTest::newRow("other type") << "uint8_t";
    }
    void typedDataType()
    {
        QFETCH(QString, typed);
        QLineEdit* edit = form->cbDataType->lineEdit();
        form->cbDataType->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        // Return and the loss of focus are the two moments at which an editable combo box may act
        // on its text: it can take over a matching entry or, by Qt's default, add the text as a
        // new one. The comparisons below cover the text, the count and the value read for a save.
        QTest::keyClick(edit, Qt::Key_Return);
        form->edName->setFocus(); // leave the box

        QCOMPARE(form->cbDataType->currentText(), typed);
        QCOMPARE(form->cbDataType->count(), 2);
        QCOMPARE(QString::fromStdString(form->ReadSaveOptions().DataType), typed);
    }

private:
    // The window under test, owned here. It is set only between init() and cleanup(), so helpers
    // called outside a test must not use it.
    std::unique_ptr<TForm1> form;
};

// Supplies main() with a QApplication. The moc output is included below because a class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(WindowTest)
#include "tst_window.moc"
