#pragma once
// The ways the program runs a game: played and kept, --record and --replay.
#include "shell/shell.h"

#include <string>

namespace run_modes {

// The command line: voltrane --record FILE and voltrane --replay FILE. Each
// returns the process's exit status and says what went wrong on stderr. The
// display and music choices of `opt` (window, mute) hold for them as for a game.
// --record writes FILE and, like any game, a kept recording in `folder` too.
int record_game(const std::string& path, const std::string& folder,
                shell::startup_options opt = {});
// A game played as usual (seeded from the clock unless `opt` names a seed),
// always recorded into a new file in `folder` (the newest few are kept:
// shell/keepsake.h). A folder that cannot be written costs one line on
// stderr; the game is played all the same.
int play_and_keep(const std::string& folder, shell::startup_options opt = {});
// --replay FILE: the recording in a window, for the viewer to watch
// (shell/watching.h). Where there is no display, it is checked instead, as fast
// as it goes, its progress said on stdout every tenth of the way.
int watch_replay(const std::string& path, shell::startup_options opt = {});

} // namespace run_modes
