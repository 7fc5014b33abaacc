// The window's layout: every component with its parent, place, caption and
// default, one line each, in the order of the window's design table. The
// scaler that fits it to the font in use is in LayoutScaler.
// Positions are pixels relative to the parent's top-left corner.
#include <vector>

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "Accessibility.h"
#include "AppInfo.h"
#include "FocusFrame.h"
#include "LayoutScaler.h"
#include "umain.h"

namespace {

// The radio buttons of one parent as one group: one of them checked, the
// arrow keys moving within them. Tab stops only at the checked one, so
// tabbing into the group lands on the choice made.
void RadioGroup(std::initializer_list<QRadioButton*> buttons)
{
    auto* group = new QButtonGroup((*buttons.begin())->parentWidget());
    for (QRadioButton* button : buttons)
        group->addButton(button);
    auto tabStop = [group] {
        for (QAbstractButton* button : group->buttons())
            button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    QObject::connect(group, &QButtonGroup::buttonToggled, group, tabStop);
    tabStop();
}

QFileDialog* FileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode,
                        const QStringList& filters)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QLatin1String(name));
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    // Show the filters by name only ("C files (.c)", "All files"); a
    // replaced file is not asked about.
    dialog->setOptions(QFileDialog::HideNameFilterDetails | QFileDialog::DontConfirmOverwrite);
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.front());
    return dialog;
}

} // namespace

void TForm1::CreateComponents()
{
    Accessibility::InstallFactory();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(AppInfo::Title);
    move(213, 176);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // "MS Sans Serif" at 11 pixels, or a font of about its width. Failing
    // those, DejaVu Sans, the one sans serif a bare Debian system has (named,
    // as a font set-up without aliases would otherwise give a math font),
    // and then whatever sans serif the system offers. Fonts wider than the
    // design's make the layout grow (see below). Outline fonts only: Windows'
    // "MS Sans Serif" is a bitmap font of a few sizes, of which Qt takes one
    // a size too large (13 pixels for 11, and 16 at 144 DPI) and which has
    // no ellipsis; its outline twin "Microsoft Sans Serif" scales.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif, QFont::ForceOutline);
    font.setPixelSize(11);
    setFont(font);

    // Parent, name, place (left, top, width, height) at the design's font,
    // tab stop within the parent, caption or default.
    Designer d;
    // clang-format off
    GroupBox1       = d.GroupBox(this,      "GroupBox1",     {8, 8, 401, 49},    0, "Raw file");
    lbFilename      = d.Label(GroupBox1,    "lbFilename",    {8, 24, 120, 13},      "Load a raw file to convert");
    btLoadRaw       = d.Button<QPushButton>(GroupBox1, "btLoadRaw", {320, 24, 75, 17}, 0, "load file");

    GroupBox2       = d.GroupBox(this,      "GroupBox2",     {8, 64, 401, 185},  1, "Output file options");
    cbSplitLines    = d.Button<QCheckBox>(GroupBox2, "cbSplitLines", {8, 20, 113, 17}, 0, "Split data into lines", true);
    Label2          = d.Label(GroupBox2,    "Label2",        {32, 44, 41, 13},      "of length");
    udLineLength    = d.Spinner(GroupBox2,  "edLineLength",  {80, 40, 33, 21},   4,
                                            "udLineLength",  {113, 40, 16, 21},  5, MinValuesPerLine, MaxValuesPerLine, DefaultValuesPerLine, edLineLength);
    Label3          = d.Label(GroupBox2,    "Label3",        {144, 44, 28, 13},     "with a");
    rbSplitLines1   = d.Button<QRadioButton>(GroupBox2, "rbSplitLines1", {184, 42, 57, 17}, 1, "CRLF", true);
    rbSplitLines2   = d.Button<QRadioButton>(GroupBox2, "rbSplitLines2", {240, 42, 57, 17}, 2, "CR");
    rbSplitLines3   = d.Button<QRadioButton>(GroupBox2, "rbSplitLines3", {288, 42, 57, 17}, 3, "LF");
    cbPad           = d.Button<QCheckBox>(GroupBox2, "cbPad", {8, 80, 113, 17}, 6, "Pad each number");
    Label4          = d.Label(GroupBox2,    "Label4",        {32, 100, 41, 13},     "to length");
    udPadLength     = d.Spinner(GroupBox2,  "edPadLength",   {80, 96, 33, 21},   8,
                                            "udPadLength",   {113, 96, 16, 21},  7, MinPadLength, MaxPadLength, DefaultPadLength, edPadLength);
    Label5          = d.Label(GroupBox2,    "Label5",        {144, 100, 28, 13},    "with a");
    Panel1          = d.Place<QFrame>(GroupBox2, "Panel1",   {176, 88, 113, 41}, 9);
    rbPad1          = d.Button<QRadioButton>(Panel1, "rbPad1", {8, 10, 57, 17},  0, "space");
    rbPad2          = d.Button<QRadioButton>(Panel1, "rbPad2", {64, 10, 57, 17}, 1, "0", true);
    cbPadFile       = d.Button<QCheckBox>(GroupBox2, "cbPadFile", {8, 136, 113, 17}, 10, "Pad complete file");
    Label6          = d.Label(GroupBox2,    "Label6",        {64, 156, 9, 13},      "to");
    udPadFileLength = d.Spinner(GroupBox2,  "edPadFileLength", {80, 152, 33, 21}, 11,
                                            "udPadFileLength", {113, 152, 16, 21}, 12, MinPadFileBoundary, MaxPadFileBoundary, DefaultPadFileBoundary, edPadFileLength);
    Label7          = d.Label(GroupBox2,    "Label7",        {136, 156, 67, 13},    "byte boundary");

    GroupBox3       = d.GroupBox(this,      "GroupBox3",     {8, 256, 401, 121}, 2, "Save file data");
    Label1          = d.Label(GroupBox3,    "Label1",        {32, 26, 64, 13},      "name of array");
    edName          = d.Place<QLineEdit>(GroupBox3, "edName", {104, 24, 201, 21}, 3);
    additional      = d.Label(GroupBox3,    "additional",    {24, 50, 70, 13},      "array data type");
    cbDataType      = d.Place<QComboBox>(GroupBox3, "cbDataType", {104, 48, 145, 21}, 2);
    cbHex           = d.Button<QCheckBox>(GroupBox3, "cbHex", {256, 50, 97, 17}, 4, "Display as hex");
    cbStatic        = d.Button<QCheckBox>(GroupBox3, "cbStatic", {104, 72, 57, 17}, 1, "static");
    cbAlign         = d.Button<QCheckBox>(GroupBox3, "cbAlign", {104, 88, 57, 17}, 5, "align");
    btSaveArray     = d.Button<QPushButton>(GroupBox3, "btSaveArray", {320, 96, 75, 17}, 0, "save file");

    GroupBox4       = d.GroupBox(this,      "GroupBox4",     {8, 384, 401, 153}, 3, "Log");
    log             = d.Place<QPlainTextEdit>(GroupBox4, "log", {8, 16, 385, 129}, 0);

    od_loadraw      = FileDialog(this, "od_loadraw", QFileDialog::AcceptOpen,
                                 {QStringLiteral("All files (*)")});
    sd_savearray    = FileDialog(this, "sd_savearray", QFileDialog::AcceptSave,
                                 {QStringLiteral("C files (.c) (*.c)"), QStringLiteral("All files (*)")});
    // clang-format on

    // Settings beyond position and caption.
    Panel1->setFrameShape(QFrame::NoFrame);
    rbPad2->setToolTip(QStringLiteral(
        "C reads a number with leading zeros as octal: 016 is 14, not 16."));
    edName->setText(QLatin1String(DefaultArrayName));
    cbDataType->setEditable(true);
    cbDataType->addItems({QLatin1String(DefaultDataType), QStringLiteral("char")});
    cbDataType->setCurrentText(QLatin1String(DefaultDataType));
    // The type is written exactly as typed: keep the box from adding typed
    // text to the list or turning "UNSIGNED CHAR" into the listed spelling.
    cbDataType->setInsertPolicy(QComboBox::NoInsert);
    cbDataType->completer()->setCaseSensitivity(Qt::CaseSensitive);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on from the log instead of typing a tab into it.
    log->setTabChangesFocus(true);
    FocusFrame::Install(log);
    sd_savearray->setDefaultSuffix(QStringLiteral("c"));

    // What screen readers say of each control: the caption a sighted user
    // reads beside it, never the group box's title or the control's value.
    // A label names the field it is the buddy of; Qt on Linux names a combo
    // box by its text whatever it is told, and reports the label beside it.
    // The boundary box sits between two labels, so it is named by both. The
    // edit parts inside the spin boxes and the type box carry the same name.
    Label2->setBuddy(udLineLength);
    Label4->setBuddy(udPadLength);
    Label1->setBuddy(edName);
    additional->setBuddy(cbDataType);
    udPadFileLength->setAccessibleName(Label6->text() + QLatin1Char(' ') + Label7->text());
    edLineLength->setAccessibleName(Label2->text());
    edPadLength->setAccessibleName(Label4->text());
    edPadFileLength->setAccessibleName(udPadFileLength->accessibleName());
    cbDataType->lineEdit()->setAccessibleName(additional->text());
    cbDataType->view()->setAccessibleName(additional->text());
    // Each radio group says what it chooses: the line-break buttons by their
    // description, the padding buttons by their panel, which screen readers
    // see as a group of that name.
    for (QRadioButton* button : {rbSplitLines1, rbSplitLines2, rbSplitLines3})
        button->setAccessibleDescription(QStringLiteral("line ending"));
    Panel1->setAccessibleName(QStringLiteral("padding character"));

    // The design's places are for a font of MS Sans Serif's width. A wider
    // font would cut the captions, so the whole design grows by one factor,
    // the window's fixed client area (416 x 543) included; proportions and
    // groupings stay, and the font keeps its size.
    DesignScale = d.Scale();
    d.Arrange(DesignScale);
    setFixedSize(ScaledRect({0, 0, 416, 543}, DesignScale).size());

    // Tab order: the tab stops within each parent, parents in turn. Each
    // spin box is a single stop for its edit box and spinner.
    std::vector<QWidget*> tabOrder;
    d.AppendTabStops(this, tabOrder);
    for (size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // After the order is set: Qt leaves buttons without a tab stop out of it.
    RadioGroup({rbSplitLines1, rbSplitLines2, rbSplitLines3});
    RadioGroup({rbPad1, rbPad2});
}
