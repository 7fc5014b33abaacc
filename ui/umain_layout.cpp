// The window's layout: every component with its parent, place, caption and
// default, one line each, in the order of the window's design table.
// Positions are pixels relative to the parent's top-left corner.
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

#include "AppInfo.h"
#include "umain.h"

namespace {

template <class Widget>
Widget* Place(QWidget* parent, const char* name, QRect geometry)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

QGroupBox* GroupBox(QWidget* parent, const char* name, QRect geometry, const QString& caption)
{
    auto* box = Place<QGroupBox>(parent, name, geometry);
    box->setTitle(caption);
    return box;
}

template <class Kind>
Kind* Button(QWidget* parent, const char* name, QRect geometry, const QString& caption,
            bool checked = false)
{
    auto* button = Place<Kind>(parent, name, geometry);
    button->setText(caption);
    if (checked)
        button->setChecked(true);
    return button;
}

QLabel* Label(QWidget* parent, const char* name, QRect geometry, const QString& caption)
{
    auto* label = Place<QLabel>(parent, name, geometry);
    label->setText(caption);
    FitLabel(label);
    return label;
}

// An edit box with its up-down spinner: one spin box over both rectangles.
// The spin box carries the spinner's name, its line edit the edit box's.
QSpinBox* Spinner(QWidget* parent, const char* editName, QRect edit, const char* spinnerName,
                  QRect updown, int min, int max, int position, QLineEdit*& editBox)
{
    auto* spinner = Place<QSpinBox>(parent, spinnerName, edit.united(updown));
    spinner->setRange(min, max);
    spinner->setValue(position);
    spinner->setWrapping(false);
    // Text that is not a number in range becomes the nearest limit when it
    // is taken in, never a value outside it.
    spinner->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    editBox = spinner->findChild<QLineEdit*>();
    editBox->setObjectName(QLatin1String(editName));
    return spinner;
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
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(AppInfo::Title);
    // A fixed-size window: client area 416 x 543, placed at 213, 176.
    setFixedSize(416, 543);
    move(213, 176);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // "MS Sans Serif" at 11 pixels. Where it is missing, the fallbacks are
    // fonts of about its width, so the captions fit their places; after
    // them Qt picks the system's sans serif.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);

    // clang-format off
    GroupBox1       = GroupBox(this,      "GroupBox1",       {8, 8, 401, 49},     "Raw file");
    lbFilename      = Label(GroupBox1,    "lbFilename",      {8, 24, 120, 13},    "Load a raw file to convert");
    btLoadRaw       = Button<QPushButton>(GroupBox1, "btLoadRaw", {320, 24, 75, 17}, "load file");

    GroupBox2       = GroupBox(this,      "GroupBox2",       {8, 64, 401, 185},   "Output file options");
    cbSplitLines    = Button<QCheckBox>(GroupBox2, "cbSplitLines", {8, 20, 113, 17}, "Split data into lines", true);
    Label2          = Label(GroupBox2,    "Label2",          {32, 44, 41, 13},    "of length");
    udLineLength    = Spinner(GroupBox2,  "edLineLength",    {80, 40, 33, 21},
                                          "udLineLength",    {113, 40, 16, 21},   1, 128, 16, edLineLength);
    Label3          = Label(GroupBox2,    "Label3",          {144, 44, 28, 13},   "with a");
    rbSplitLines1   = Button<QRadioButton>(GroupBox2, "rbSplitLines1", {184, 42, 57, 17}, "CRLF", true);
    rbSplitLines2   = Button<QRadioButton>(GroupBox2, "rbSplitLines2", {240, 42, 57, 17}, "CR");
    rbSplitLines3   = Button<QRadioButton>(GroupBox2, "rbSplitLines3", {288, 42, 57, 17}, "LF");
    cbPad           = Button<QCheckBox>(GroupBox2, "cbPad", {8, 80, 113, 17},  "Pad each number");
    Label4          = Label(GroupBox2,    "Label4",          {32, 100, 41, 13},   "to length");
    udPadLength     = Spinner(GroupBox2,  "edPadLength",     {80, 96, 33, 21},
                                          "udPadLength",     {113, 96, 16, 21},   1, 16, 3, edPadLength);
    Label5          = Label(GroupBox2,    "Label5",          {144, 100, 28, 13},  "with a");
    Panel1          = Place<QFrame>(GroupBox2, "Panel1",     {176, 88, 113, 41});
    rbPad1          = Button<QRadioButton>(Panel1, "rbPad1", {8, 10, 57, 17},   "space");
    rbPad2          = Button<QRadioButton>(Panel1, "rbPad2", {64, 10, 57, 17},  "0", true);
    cbPadFile       = Button<QCheckBox>(GroupBox2, "cbPadFile", {8, 136, 113, 17}, "Pad complete file");
    Label6          = Label(GroupBox2,    "Label6",          {64, 156, 9, 13},    "to");
    udPadFileLength = Spinner(GroupBox2,  "edPadFileLength", {80, 152, 33, 21},
                                          "udPadFileLength", {113, 152, 16, 21},  1, 16, 4, edPadFileLength);
    Label7          = Label(GroupBox2,    "Label7",          {136, 156, 67, 13},  "byte boundary");

    GroupBox3       = GroupBox(this,      "GroupBox3",       {8, 256, 401, 121},  "Save file data");
    Label1          = Label(GroupBox3,    "Label1",          {32, 26, 64, 13},    "name of array");
    edName          = Place<QLineEdit>(GroupBox3, "edName",  {104, 24, 201, 21});
    additional      = Label(GroupBox3,    "additional",      {24, 50, 70, 13},    "array data type");
    cbDataType      = Place<QComboBox>(GroupBox3, "cbDataType", {104, 48, 145, 21});
    cbHex           = Button<QCheckBox>(GroupBox3, "cbHex", {256, 50, 97, 17},  "Display as hex");
    cbStatic        = Button<QCheckBox>(GroupBox3, "cbStatic", {104, 72, 57, 17}, "static");
    cbAlign         = Button<QCheckBox>(GroupBox3, "cbAlign", {104, 88, 57, 17}, "align");
    btSaveArray     = Button<QPushButton>(GroupBox3, "btSaveArray", {320, 96, 75, 17}, "save file");

    GroupBox4       = GroupBox(this,      "GroupBox4",       {8, 384, 401, 153},  "Log");
    log             = Place<QPlainTextEdit>(GroupBox4, "log", {8, 16, 385, 129});

    od_loadraw      = FileDialog(this, "od_loadraw", QFileDialog::AcceptOpen,
                                 {QStringLiteral("All files (*)")});
    sd_savearray    = FileDialog(this, "sd_savearray", QFileDialog::AcceptSave,
                                 {QStringLiteral("C files (.c) (*.c)"), QStringLiteral("All files (*)")});
    // clang-format on

    // Settings beyond position and caption.
    Panel1->setFrameShape(QFrame::NoFrame);
    rbPad2->setToolTip(QStringLiteral(
        "C reads a number with leading zeros as octal: 016 is 14, not 16."));
    edName->setText(QStringLiteral("tarnwick"));
    cbDataType->setEditable(true);
    cbDataType->addItems({QStringLiteral("unsigned char"), QStringLiteral("char")});
    cbDataType->setCurrentText(QStringLiteral("unsigned char"));
    // The type is written exactly as typed: keep the box from adding typed
    // text to the list or turning "UNSIGNED CHAR" into the listed spelling.
    cbDataType->setInsertPolicy(QComboBox::NoInsert);
    cbDataType->completer()->setCaseSensitivity(Qt::CaseSensitive);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sd_savearray->setDefaultSuffix(QStringLiteral("c"));

    // Tab order: the design's order within each parent, parents in turn.
    // Each spin box is a single stop for its edit box and spinner.
    QWidget* const tabOrder[] = {
        btLoadRaw,
        cbSplitLines, rbSplitLines1, rbSplitLines2, rbSplitLines3, udLineLength,
        cbPad, udPadLength, rbPad1, rbPad2, cbPadFile, udPadFileLength,
        btSaveArray, cbStatic, cbDataType, edName, cbHex, cbAlign,
        log,
    };
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}
