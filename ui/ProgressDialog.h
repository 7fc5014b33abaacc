// The dialog that long work shows (BackgroundWork.h): what is being done, a
// bar of the bytes done, and Cancel.
#pragma once

#include <cstdint>

#include <QDialog>

#include "io/Progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

// A modal dialog naming the work, with a bar of the bytes done (a busy bar
// while the total is unknown) and Cancel.
class TProgressDialog : public QDialog {
    Q_OBJECT

public:
    TProgressDialog(QWidget* parent, const QString& text);

    // Shows `done` of `total` bytes; TProgress::UnknownTotal gives a busy
    // bar.
    void SetProgress(int64_t done, int64_t total);

    QLabel* lbText;
    QProgressBar* pbDone;
    QPushButton* btCancel;

signals:
    void Cancelled();

public slots:
    // Cancel, Escape and the window's close button: ask the work to stop.
    // The dialog stays until the work has ended.
    void reject() override;

private:
    bool cancelRequested = false;
};
