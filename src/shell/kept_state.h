#pragma once
// The whole game as it stands between two frames, kept aside to be taken back:
// a watched recording keeps one every few seconds and jumps by taking back the
// nearest one before the frame it goes to, then playing on from there.
//
// It holds everything a frame depends on: every object of every list with the
// references between them (and the objects out of the lists still referred
// to), the shared globals and the high-score table, the random generator, the
// main loop's Escape test, the drawing state a frame inherits, where the tape
// stands and the keys it holds, and the score file the playback's game overs
// read. Taken back, the game plays on to the very frames and digests it played
// the first time. The music is not part of it: where the song is changes
// nothing the game does.
#include "draw/draw.h"
#include "platform/tape.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct player;
struct bullet;
struct glyph;
struct particle;
struct chunk;

namespace shell {

// Kept ships, which may refer to each other (two pilots chasing each other):
// in the game a ship lets go of its references as it leaves its list, and a
// kept one, in no list, lets go of them as the copy goes.
class kept_ships {
  public:
    kept_ships() = default;
    kept_ships(kept_ships&& other) noexcept;
    kept_ships& operator=(kept_ships&& other) noexcept;
    ~kept_ships();

    std::vector<std::shared_ptr<player>> all;

  private:
    void let_go();
};

class kept_state {
  public:
    // The game as it stands now; between two frames.
    static kept_state take();
    // Puts the game back as it stood, the score file in the working folder
    // included.
    void restore() const;
    // The memory it holds, near enough: its objects and their bookkeeping.
    std::size_t bytes() const;

  private:
    kept_ships ships_;
    std::vector<std::shared_ptr<bullet>> bullets_;
    std::vector<std::shared_ptr<glyph>> glyphs_;
    std::vector<std::shared_ptr<particle>> particles_;
    std::vector<std::shared_ptr<chunk>> chunks_;
    // Ships and glyphs no longer in their lists that a ship or a bullet still
    // refers to, counted for bytes() alone: the references hold them.
    std::size_t ships_gone_ = 0, glyphs_gone_ = 0;

    std::int32_t mode_ = 0;
    float viewx_ = 0, viewy_ = 0;
    std::int32_t points_ = 0, kills_ = 0;
    std::array<std::int32_t, 21> score_table_{};
    float turn_angle_ = 0, selection_ = 0;
    std::uint64_t random_ = 0;
    bool escape_test_due_ = false;
    keys::tape_position tape_;
    draw::settings drawing_{};
    std::optional<std::vector<std::uint8_t>> score_file_; // none: there was none
};

} // namespace shell
