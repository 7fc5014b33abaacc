/*
 * Gives a scroll area a focused line-edit frame by filtering its events: a focus change asks for a
 * repaint, and a paint with focus draws the frame on top.
 */
#include "FocusFrame.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

FocusFrame::FocusFrame(QAbstractScrollArea* box)
    : QObject(box)
{
    box->installEventFilter(this);
}

void FocusFrame::Install(QAbstractScrollArea* box)
{
    // The box becomes the filter's QObject parent and deletes it, so no pointer is kept here.
    new FocusFrame(box);
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = static_cast<QAbstractScrollArea*>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        box->update();
        break;
    case QEvent::Paint:
        if (!box->hasFocus())
            break;
        // The box paints its own frame first; the focused frame goes over
        // it. Its inside is the viewport, a widget of its own.
        static_cast<QObject*>(box)->event(event);
        {
            QStyleOptionFrame option;
            option.initFrom(box);
            option.lineWidth = box->frameWidth();
            option.midLineWidth = 0;
            option.state |= QStyle::State_Sunken | QStyle::State_HasFocus;
            QPainter painter(box);
            box->style()->drawPrimitive(QStyle::PE_FrameLineEdit, &option, &painter, box);
        }
        // The direct event() call above bypasses event filters and has already painted the box;
        // passing the event on would paint its plain frame again, over the focused one.
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
