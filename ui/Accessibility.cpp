#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>

namespace {

QAccessibleInterface* PanelAsGroup(const QString& className, QObject* object)
{
    // Only QFrame itself: the kinds derived from it have interfaces of
    // their own.
    if (className != QLatin1String("QFrame") || object->metaObject() != &QFrame::staticMetaObject)
        return nullptr;
    auto* frame = static_cast<QFrame*>(object);
    if (frame->frameShape() != QFrame::NoFrame)
        return nullptr;
    return new QAccessibleWidget(frame, QAccessible::Grouping);
}

} // namespace

void Accessibility::InstallFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(PanelAsGroup);
        return true;
    }();
    (void)installed;
}
