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

// The file name for a picture taken at the given local time, the `n`th of that
// second (from 1): "2026-12-16_14-05-09_01.png".
std::string file_name(int year, int month, int day, int hour, int minute, int second, int n);
// The same name without "_NN.png": what the pictures of one second share.
std::string second_stem(int year, int month, int day, int hour, int minute, int second);

namespace internal {
// Called by the display with the finished frame, just before it is shown.
void at_present();
} // namespace internal

} // namespace screenshot
