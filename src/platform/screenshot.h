#pragma once
// F12: the picture the game shows, saved as a PNG file into the player's
// pictures folder, in a folder VOLTRANE of its own, named by the date and time
// so that the names sort in the order the pictures were taken.
#include <string>

namespace screenshot {

// Saves the picture on the screen: at once while the game waits with a finished
// picture shown (game over, a pause), otherwise the frame being drawn as soon as
// it is finished, before it is shown. Nothing of the game changes. A picture
// that cannot be saved costs one line on stderr.
void take();

// The file the last picture went to ("" before the first).
const std::string& last_saved();

namespace internal {
// Called by the display with the finished frame, just before it is shown.
void at_present();
} // namespace internal

} // namespace screenshot
