#pragma once

#include <functional>
#include <string_view>

class QWidget;

namespace tarn {

enum class MessageIcon { None, Warning };

// A modal message box with an OK button over the owner, captioned with the executable's name;
// returns when the user has closed it. For the user-interface thread only.
void ShowMessageBox(QWidget* owner, std::string_view text, MessageIcon icon);

// The warning sound that goes with a failed action.
void MessageBeep();

using MessageBoxHandler = std::function<void(std::string_view text, MessageIcon icon)>;

// Replaces the message box for the code under test, which must never wait for a user; an empty
// handler restores the real one.
void SetMessageBoxHandlerForTesting(MessageBoxHandler handler);

} // namespace tarn
