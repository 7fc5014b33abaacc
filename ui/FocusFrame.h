// A focus mark for boxes whose style shows their focus only by the caret.
#pragma once

#include <QObject>

class QAbstractScrollArea;

// Draws the frame of a multi-line text box, while it has the keyboard
// focus, the way the style draws a focused line edit's: Qt's styles mark a
// focused scroll area by nothing but its blinking caret. Owned by the box.
class FocusFrame : public QObject {
    Q_OBJECT

public:
    static void Install(QAbstractScrollArea* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusFrame(QAbstractScrollArea* box);
};
