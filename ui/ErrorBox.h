// The application's error box: a modal critical message box with an OK
// button, captioned with the application title.
#pragma once

#include <functional>

#include <QString>

class QMessageBox;
class QWidget;

namespace ErrorBox {

// `message` as the box shows it: with a full stop appended unless its last
// character is "." or one of lower code. An empty message stays empty.
QString Sentence(const QString& message);

// Shows `message` in the error box over `parent` and waits until it is
// closed.
void Show(QWidget* parent, const QString& message);

// For tests: while an interceptor is set, Show builds the box as usual and
// hands it to the interceptor instead of running it, so nothing blocks.
// Pass nullptr to show boxes again.
using Interceptor = std::function<void(QMessageBox&)>;
void SetInterceptor(Interceptor interceptor);

} // namespace ErrorBox
