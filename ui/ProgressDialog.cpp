/*
 * Shows the progress of long work and passes on a request to cancel it. SetProgress maps 64-bit
 * byte counts onto the bar's int range. Cancelling only emits a signal, once; closing the dialog
 * is left to whoever runs the work.
 */
#include "ProgressDialog.h"

#include <algorithm>
#include <climits>

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppInfo.h"

TProgressDialog::TProgressDialog(QWidget* parent, const QString& text)
    : QDialog(parent)
    , lbText(new QLabel(text, this))
    , pbDone(new QProgressBar(this))
    , btCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("ProgressDialog"));
    setWindowTitle(AppInfo::Title);
    setWindowModality(Qt::ApplicationModal);
    // A window of its own, it would not take the window's font by itself.
    if (parent)
        setFont(parent->font());
    lbText->setTextFormat(Qt::PlainText);
    lbText->setWordWrap(true);
    // Measured after the font is set above, so the width suits the font actually shown.
    lbText->setMinimumWidth(lbText->fontMetrics().averageCharWidth() * 48);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbText);
    layout->addWidget(pbDone);
    layout->addLayout(buttons);
    connect(btCancel, &QPushButton::clicked, this, &TProgressDialog::reject);
}

void TProgressDialog::SetProgress(int64_t done, int64_t total)
{
    if (total < 0) {
        pbDone->setRange(0, 0);
        return;
    }
    // The bar counts in int: large totals are counted in units of 2^shift
    // bytes.
    int shift = 0;
    // A total of 5,000,000,000 is shifted twice to 1,250,000,000; 2,500,000,000 done then becomes
    // 625,000,000, half the bar.
    while ((total >> shift) > INT_MAX)
        ++shift;
    // At least 1, because a range of 0 to 0 would turn the bar into a busy bar. An empty total
    // thus shows as full.
    const int maximum = std::max(1, static_cast<int>(total >> shift));
    pbDone->setRange(0, maximum);
    pbDone->setValue(total == 0 ? maximum : static_cast<int>(std::min(done, total) >> shift));
}

// QDialog::reject is deliberately not called, as it would hide the dialog while the work still
// runs.
void TProgressDialog::reject()
{
    if (cancelRequested)
        return;
    cancelRequested = true;
    btCancel->setEnabled(false);
    emit Cancelled();
}
