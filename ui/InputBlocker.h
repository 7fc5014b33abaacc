// Keeps user input from the window while a command's dialog is up.
#pragma once

#include <QObject>

class QEvent;
class QWidget;

// While it lives, user input reaches only `dialog`: the window behind it
// takes no clicks, keys, wheel turns or drops, and `owner`'s window is not
// closed.
class InputBlocker : public QObject {
public:
    InputBlocker(QWidget* owner, QWidget* dialog);
    ~InputBlocker() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* owner_;
    QWidget* dialog_;
};
