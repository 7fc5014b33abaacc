// TForm1, the main window: the conversion options, the log, and the two
// commands "load file" and "save file".
#pragma once

#include <memory>

#include <QWidget>

#include "format/CArrayWriter.h"
#include "LayoutScaler.h"
#include "io/kelStreams.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;


class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The option values of a save, as the controls show them now. Text typed
    // into a number box is taken in first, so every number is within its
    // spinner's range.
    SaveOptions ReadSaveOptions();

    // The bytes loaded last; empty before the first successful load.
    const TkelMemoryStream& Source() const { return *SourceBuffer; }

    // Loads `path` as the load command does, once the event loop runs: a
    // file dropped onto the window, or named when the program starts. A
    // failure shows the error box.
    void LoadFileLater(const QString& path);

    // The factor by which the design's places and the window have grown to
    // fit the captions in the font in use; 1 for a font of the design's
    // width or narrower.
    double LayoutScale() const { return DesignScale; }

    // The components, named as their objectName. An edit box and its
    // spinner are one QSpinBox (ud...) whose line edit is the ed... box.
    QGroupBox* GroupBox1;
    QLabel* lbFilename;
    QPushButton* btLoadRaw;
    QGroupBox* GroupBox2;
    QCheckBox* cbSplitLines;
    QLabel* Label2;
    QLineEdit* edLineLength;
    QSpinBox* udLineLength;
    QLabel* Label3;
    QRadioButton* rbSplitLines1;
    QRadioButton* rbSplitLines2;
    QRadioButton* rbSplitLines3;
    QCheckBox* cbPad;
    QLabel* Label4;
    QLineEdit* edPadLength;
    QSpinBox* udPadLength;
    QLabel* Label5;
    QFrame* Panel1;
    QRadioButton* rbPad1;
    QRadioButton* rbPad2;
    QCheckBox* cbPadFile;
    QLabel* Label6;
    QLineEdit* edPadFileLength;
    QSpinBox* udPadFileLength;
    QLabel* Label7;
    QGroupBox* GroupBox3;
    QLabel* Label1;
    QLineEdit* edName;
    QLabel* additional;
    QComboBox* cbDataType;
    QCheckBox* cbHex;
    QCheckBox* cbStatic;
    QCheckBox* cbAlign;
    QPushButton* btSaveArray;
    QGroupBox* GroupBox4;
    QPlainTextEdit* log;
    QFileDialog* od_loadraw;
    QFileDialog* sd_savearray;

public slots:
    // The commands. They throw on failure; the buttons run them through
    // RunCommand, which shows the error box.
    void btLoadRawClick();
    void btSaveArrayClick();

    // The enabling rules: each check box enables the controls of its row.
    void cbSplitLinesClick();
    void cbPadClick();
    void cbPadFileClick();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents(); // the layout, in umain_layout.cpp
    void FormCreate();
    void FormDestroy();

    // Load steps after the dialog: read `path` whole into SourceBuffer and
    // report it. A failed load throws and changes nothing.
    void LoadRawFile(const QString& path);
    // Shows the loaded file's name, followed by `sizeText`, in lbFilename.
    void ShowFileName(const QString& path, const QString& sizeText);

    std::unique_ptr<TkelMemoryStream> SourceBuffer;
    double DesignScale = 1;
};
