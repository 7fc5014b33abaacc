// Running the window's open and save dialogs, with a seam for tests.
#pragma once

#include <optional>

#include <QString>

class QFileDialog;

namespace FileDialogs {

// Runs `dialog` modally. Returns true and sets `path` to the chosen file
// (the full path, with the dialog's default suffix added where the user
// typed none); returns false, leaving `path` alone, when the user cancels.
bool Execute(QFileDialog& dialog, QString& path);

// For tests: the next Execute does not show its dialog but behaves as if
// the user had typed `name` and accepted; an empty name behaves as Cancel.
// The name passes through the dialog, so its default suffix applies.
// std::nullopt withdraws a name that no dialog has taken yet.
void SetNextFileName(std::optional<QString> name);

} // namespace FileDialogs
