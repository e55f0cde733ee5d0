#pragma once
// The music in a browser. A page has no thread to decode on while the game
// starts, and may not make a sound before the player's first key or click: the
// music is decoded a slice each frame, while the title screen already runs,
// and plays as soon as the page lets it, from its first sample, looping the
// same way the desktop's does.
namespace web_music {

// Decodes the next slice (starting the decode, and the audio device, on the
// first call). The display calls it once a frame.
void each_frame();

// Whether the music is to be heard at all (false for a recording watched by a
// test, which never asks the browser for sound).
void set_wanted(bool wanted);

} // namespace web_music
