#pragma once
// The music in a browser. A page has no thread to decode on while the game
// starts, and may not make a sound before the player's first key or click: the
// music is decoded a slice each frame, while the title screen already runs,
// and plays as soon as the page lets it, from its first sample, looping the
// same way the desktop's does. Its file is the page's own to fetch, once the
// title is on the screen (at 2.6 MB it is most of what the page would
// otherwise download before its first picture), and to hand over here.
#include <cstddef>

namespace web_music {

// Decodes the next slice (starting the decode, and the audio device, on the
// first call after the music has come). The display calls it once a frame.
void each_frame();

// Whether the music is to be heard at all (false for a recording watched by a
// test, which never asks the browser for sound).
void set_wanted(bool wanted);

// Room for the music's `size` bytes, which the page fills and then hands over
// with arrived(); a second call finds the first's bytes gone.
unsigned char* room_for(std::size_t size);
void arrived();

} // namespace web_music
