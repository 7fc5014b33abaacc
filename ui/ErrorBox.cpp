/*
 * Builds a fresh modal error box for each message, then either runs it until it is closed or hands
 * it to the interceptor kept in a function-local static.
 */
#include "ErrorBox.h"

#include <QMessageBox>

#include "AppInfo.h"

namespace {

ErrorBox::Interceptor& CurrentInterceptor()
{
    static ErrorBox::Interceptor interceptor;
    return interceptor;
}

} // namespace

namespace ErrorBox {

QString Sentence(const QString& message)
{
    // Compared by character code: a closing "!" or ")" lies below "." and stays as it is, while
    // "Disk full" becomes "Disk full.".
    if (message.isEmpty() || message.back() <= QLatin1Char('.'))
        return message;
    return message + QLatin1Char('.');
}

void Show(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, AppInfo::Title, Sentence(message), QMessageBox::Ok,
                    parent);
    box.setWindowModality(Qt::ApplicationModal);
    // A window of its own, it would not take the window's font by itself.
    if (parent)
        box.setFont(parent->window()->font());
    if (const Interceptor& intercept = CurrentInterceptor()) {
        intercept(box);
        return;
    }
    box.exec();
}

void SetInterceptor(Interceptor interceptor)
{
    CurrentInterceptor() = std::move(interceptor);
}

} // namespace ErrorBox
