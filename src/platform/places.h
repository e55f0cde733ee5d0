#pragma once
// The folders of the player's own that the game writes keepsakes into, found
// the way the desktop finds them (the XDG base and user directories).
#include <string>

namespace places {

// The player's home folder: $HOME, or the password database's entry when HOME
// is not set. Empty when neither knows one.
std::string home();

// Where the game keeps state of its own between runs: $XDG_STATE_HOME/voltrane,
// or ~/.local/state/voltrane. Empty when no home folder is known.
std::string state_folder();

// The player's pictures folder: XDG_PICTURES_DIR from the user-dirs file
// ($XDG_CONFIG_HOME/user-dirs.dirs, or ~/.config/user-dirs.dirs) where it names
// one, else from the environment, else ~/Pictures. Empty when no home folder is
// known and none is named.
std::string pictures_folder();

// Reads XDG_PICTURES_DIR from the text of a user-dirs file: its value is a
// quoted absolute path or one that starts with $HOME/, and the last such line
// counts. Empty when the text names none that can be used.
std::string pictures_from_user_dirs(const std::string& text, const std::string& home);

} // namespace places
