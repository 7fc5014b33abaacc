#include "umain.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QUrl>

#include "AppInfo.h"
#include "Commands.h"
#include "CorePath.h"
#include "FileDialogs.h"
#include "save/OutputFile.h"
#include "BackgroundWork.h"
#include "format/Text.h"

namespace {

// The log's opening lines.
const QStringList Banner = {
    AppInfo::Title,
    QStringLiteral("For C and C++ development on desktop and embedded targets"),
    QStringLiteral("by the Tessaloom authors (the Tessaloom source repository)"),
    QString(),
    QStringLiteral("Load any file, select your conversion options, and save the array."),
};

QString FileNameOf(const QString& path)
{
    return CorePath::ToQt(ExtractFileName(CorePath::FromQt(path)));
}

// The file a drag carries, when it carries exactly one local file; an empty
// string otherwise.
QString DraggedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    return urls.front().toLocalFile();
}

void SetEnabled(bool enabled, std::initializer_list<QWidget*> widgets)
{
    for (QWidget* widget : widgets)
        widget->setEnabled(enabled);
}

// The spinner's position, after taking in what was typed into its box.
int16_t Position(QSpinBox* spinner)
{
    spinner->interpretText();
    return static_cast<int16_t>(spinner->value());
}

// The bytes a load of `path` will read, as far as they are known before:
// none for a source of unknown size, such as a pipe.
int64_t SizeToLoad(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return info.size();
    return info.exists() && !info.isDir() ? TProgress::UnknownTotal : 0;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent)
{
    CreateComponents();
    log->setPlainText(Banner.join(QLatin1Char('\n')));

    connect(btLoadRaw, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btLoadRawClick(); }); });
    connect(btSaveArray, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btSaveArrayClick(); }); });
    connect(cbSplitLines, &QCheckBox::toggled, this, &TForm1::cbSplitLinesClick);
    connect(cbPad, &QCheckBox::toggled, this, &TForm1::cbPadClick);
    connect(cbPadFile, &QCheckBox::toggled, this, &TForm1::cbPadFileClick);

    // A file dropped anywhere on the window is loaded, also over the boxes
    // that take dropped text themselves.
    setAcceptDrops(true);
    for (QWidget* child : findChildren<QWidget*>())
        if (child->acceptDrops())
            child->installEventFilter(this);

    FormCreate();
}

TForm1::~TForm1()
{
    FormDestroy();
}

void TForm1::FormCreate()
{
    SourceBuffer = std::make_unique<TkelMemoryStream>();
    SetEnabled(false, {udPadLength, rbPad1, rbPad2, udPadFileLength, btSaveArray});
}

void TForm1::FormDestroy()
{
    SourceBuffer.reset();
}

void TForm1::cbSplitLinesClick()
{
    SetEnabled(cbSplitLines->isChecked(),
               {udLineLength, rbSplitLines1, rbSplitLines2, rbSplitLines3});
}

void TForm1::cbPadClick()
{
    SetEnabled(cbPad->isChecked(), {udPadLength, rbPad1, rbPad2});
}

void TForm1::cbPadFileClick()
{
    SetEnabled(cbPadFile->isChecked(), {udPadFileLength});
}

void TForm1::btLoadRawClick()
{
    QString path;
    if (!FileDialogs::Execute(*od_loadraw, path))
        return;
    LoadRawFile(path);
}

void TForm1::LoadRawFile(const QString& path)
{
    // Load into a buffer of its own, so a load that fails or is cancelled
    // leaves the previous content, and everything that reports it, as it
    // was.
    TkelMemoryStream loaded;
    const std::string native = CorePath::FromQt(path);
    BackgroundWork::Run(this, QStringLiteral("Loading ") + FileNameOf(path), SizeToLoad(path),
                        [&](TProgress& progress) { loaded.LoadFromFile(native, &progress); });
    *SourceBuffer = std::move(loaded);

    const QString size = QString::number(SourceBuffer->Size());
    log->clear();
    log->appendPlainText(QStringLiteral("Loaded: ") + QDir::toNativeSeparators(path));
    log->appendPlainText(QStringLiteral("Size: ") + size + QStringLiteral(" bytes"));
    ShowFileName(path, QStringLiteral(" (") + size + QStringLiteral(" bytes)"));
    btSaveArray->setEnabled(true);
}

void TForm1::ShowFileName(const QString& path, const QString& sizeText)
{
    // The label reaches up to the button beside it. A name too long for it
    // loses its middle, so the size stays in view; the tooltip has the
    // whole path.
    const int gap = static_cast<int>(std::lround(8 * DesignScale));
    const int room = btLoadRaw->x() - gap - lbFilename->x();
    lbFilename->resize(room, lbFilename->height());
    const QFontMetrics metrics = lbFilename->fontMetrics();
    const QString name = metrics.elidedText(FileNameOf(path), Qt::ElideMiddle,
                                            room - metrics.horizontalAdvance(sizeText));
    lbFilename->setText(name + sizeText);
    lbFilename->setToolTip(QDir::toNativeSeparators(path));
}

void TForm1::btSaveArrayClick()
{
    QString path;
    if (!FileDialogs::Execute(*sd_savearray, path))
        return;

    const SaveOptions options = ReadSaveOptions();
    const std::string native = CorePath::FromQt(path);
    // A failed or cancelled save leaves the file that was there as it was.
    BackgroundWork::Run(this, QStringLiteral("Saving ") + FileNameOf(path),
                        ValueCount(SourceBuffer->Size(), options), [&](TProgress& progress) {
                            TSaveSettings settings;
                            settings.SyncToDisk = true;
                            settings.Progress = &progress;
                            SaveOutputs({{native,
                                          [&](TkelFileStream& out) {
                                              WriteCArray(*SourceBuffer, out, options, &progress);
                                          }}},
                                        settings);
                        });
    SourceBuffer->SetPosition(0);
    log->appendPlainText(QStringLiteral("Saved file: ") + FileNameOf(path));
}

SaveOptions TForm1::ReadSaveOptions()
{
    SaveOptions options;
    options.SplitLines = cbSplitLines->isChecked();
    options.LineBreak = rbSplitLines2->isChecked()   ? TLineBreak::CR
                        : rbSplitLines3->isChecked() ? TLineBreak::LF
                                                     : TLineBreak::CRLF;
    options.ValuesPerLine = Position(udLineLength);
    options.StaticQualifier = cbStatic->isChecked();
    options.ArrayName = edName->text().toStdString();
    options.DataType = cbDataType->currentText().toStdString();
    options.Align = cbAlign->isChecked();
    options.PadFile = cbPadFile->isChecked();
    options.PadFileBoundary = Position(udPadFileLength);
    options.HexOutput = cbHex->isChecked();
    options.PadNumbers = cbPad->isChecked();
    options.PadLength = Position(udPadLength);
    options.PadChar = rbPad1->isChecked() ? ' ' : '0';
    return options;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DraggedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event)
{
    if (!DraggedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QString path = DraggedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // The load runs once the drop has been answered, so the program the
    // file came from is not kept waiting for it.
    LoadFileLater(path);
}

void TForm1::LoadFileLater(const QString& path)
{
    QMetaObject::invokeMethod(
        this, [this, path] { RunCommand(this, [this, &path] { LoadRawFile(path); }); },
        Qt::QueuedConnection);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (DraggedFile(drop->mimeData()).isEmpty())
            break; // text and the like go to the box as usual
        if (event->type() == QEvent::Drop)
            dropEvent(drop);
        else
            drop->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
