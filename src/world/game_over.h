#pragma once
// The end of a game, which the player's ship brings about as it is shot down.
// The screen it shows is the shell's (shell/game_over.cpp).
struct player;

// Enters and saves the score, shows the final score and kill rank over the
// frozen arena, waits for a new key press, and returns to the title screen with
// the arena emptied.
void game_over(player& ship);
