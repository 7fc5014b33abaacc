/*
 * Drops input events throughout the application, except those for one dialog and the widgets
 * inside it, through a filter that the constructor installs and the destructor removes.
 */
#include "InputBlocker.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

// Whether `type` is input the user gives.
bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::Gesture:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

} // namespace

InputBlocker::InputBlocker(QWidget* owner, QWidget* dialog)
    : owner_(owner)
    , dialog_(dialog)
{
    qApp->installEventFilter(this);
}

InputBlocker::~InputBlocker()
{
    qApp->removeEventFilter(this);
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // The dialog is consulted for nearly every widget event, so it must outlive this object.
    if (!widget || widget == dialog_ || dialog_->isAncestorOf(widget))
        return false;
    if (event->type() == QEvent::Close) {
        // With a null owner, no window but the dialog can be closed.
        if (owner_ && widget != owner_->window())
            return false;
        // A close event starts out accepted, so swallowing it without this would still let the
        // window close.
        event->ignore();
        return true;
    }
    return IsInput(event->type());
}
