#pragma once
// The popup that congratulates the player on an award: the award's trophy
// beside the message, under the awards title, with OK (or Enter, or
// Escape) to go on.

#include <string>

// Shows the popup modally for award index (0..11) with its message.
void ShowAwardPopup(const std::string& message, int index);
