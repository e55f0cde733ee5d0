// The whole game as it stands between two frames, kept aside to be taken back.
#include "shell/kept_state.h"

#include "common/printable.h"
#include "common/random.h"
#include "draw/internal.h"
#include "objects/arena.h"
#include "platform/files.h"
#include "shell/scores.h"
#include "shell/shell.h"
#include "world/state.h"

#include <cstdio>
#include <unordered_map>

namespace shell {
namespace {

// Copies a graph of objects: each object once, the references between the
// copies as they were between the originals. The same code takes a game aside
// and puts it back: only where the copies go differs. The game's own objects
// are made by objects::make, so that they are counted as every other; a kept
// copy is no object of the game and is not counted.
class graph_copy {
  public:
    explicit graph_copy(bool for_the_game) : for_the_game_(for_the_game) {}

    template <class T> std::shared_ptr<T> copy(const T& from) {
        return for_the_game_ ? objects::make<T>(from) : std::make_shared<T>(from);
    }

    std::shared_ptr<glyph> glyph_ref(const std::shared_ptr<glyph>& from) {
        if (!from) return nullptr;
        auto& to = glyphs_[from.get()];
        if (!to) to = copy(*from);
        return to;
    }

    std::shared_ptr<player> ship(const std::shared_ptr<player>& from) {
        if (!from) return nullptr;
        if (const auto it = ships_.find(from.get()); it != ships_.end()) return it->second;
        std::shared_ptr<player> to = copy(*from);
        // Noted before the references are followed: two ships may chase each other.
        ships_.emplace(from.get(), to);
        to->enemy = ship(from->enemy);
        to->glyph_target = glyph_ref(from->glyph_target);
        return to;
    }

    std::shared_ptr<bullet> shot(const bullet& from) {
        std::shared_ptr<bullet> to = copy(from);
        to->parent = ship(from.parent);
        return to;
    }

    std::size_t ships() const { return ships_.size(); }
    std::size_t glyphs() const { return glyphs_.size(); }

  private:
    bool for_the_game_;
    std::unordered_map<const player*, std::shared_ptr<player>> ships_;
    std::unordered_map<const glyph*, std::shared_ptr<glyph>> glyphs_;
};

template <class T> std::vector<std::shared_ptr<T>> listed(const object_list<T>& l) {
    std::vector<std::shared_ptr<T>> out;
    out.reserve(l.size());
    l.for_each([&](const std::shared_ptr<T>& p) { out.push_back(p); });
    return out;
}

std::optional<std::vector<std::uint8_t>> read_score_file() {
    std::vector<std::uint8_t> bytes;
    std::string error;
    // More than the table holds: a longer file must be put back whole.
    switch (files::read_start(score_file::name, 64 * 1024, bytes, error)) {
    case files::read_status::missing:
        return std::nullopt;
    case files::read_status::failed:
        std::fprintf(stderr, "voltrane: %s\n", text::printable(error).c_str());
        return std::nullopt;
    case files::read_status::ok:
        break;
    }
    return bytes;
}

} // namespace

kept_ships::kept_ships(kept_ships&& other) noexcept : all(std::move(other.all)) {
    other.all.clear();
}

kept_ships& kept_ships::operator=(kept_ships&& other) noexcept {
    if (this != &other) {
        let_go();
        all = std::move(other.all);
        other.all.clear();
    }
    return *this;
}

kept_ships::~kept_ships() {
    let_go();
}

// Only ships in the list refer to others: one that had left let go then.
void kept_ships::let_go() {
    for (const auto& s : all) {
        s->enemy.reset();
        s->glyph_target.reset();
    }
    all.clear();
}

kept_state kept_state::take() {
    draw::internal::flush();
    kept_state k;
    graph_copy g(false);
    // The glyphs in the list first, so that a ship heading for one refers to
    // the copy kept in the list.
    glyph_list.for_each(
        [&](const std::shared_ptr<glyph>& p) { k.glyphs_.push_back(g.glyph_ref(p)); });
    player_list.for_each(
        [&](const std::shared_ptr<player>& p) { k.ships_.all.push_back(g.ship(p)); });
    bullet_list.for_each(
        [&](const std::shared_ptr<bullet>& b) { k.bullets_.push_back(g.shot(*b)); });
    particle_list.for_each(
        [&](const std::shared_ptr<particle>& p) { k.particles_.push_back(g.copy(*p)); });
    chunk_list.for_each([&](const std::shared_ptr<chunk>& c) { k.chunks_.push_back(g.copy(*c)); });
    k.ships_gone_ = g.ships() - k.ships_.all.size();
    k.glyphs_gone_ = g.glyphs() - k.glyphs_.size();

    k.mode_ = game::mode;
    k.viewx_ = game::viewx;
    k.viewy_ = game::viewy;
    k.points_ = game::points;
    k.kills_ = game::kills;
    k.score_table_ = game::score_table;
    k.turn_angle_ = game::turn_angle;
    k.selection_ = game::selection;
    k.random_ = rng::state();
    k.escape_test_due_ = escape_test_due();
    k.tape_ = keys::position();
    k.drawing_ = draw::current_settings();
    k.score_file_ = read_score_file();
    return k;
}

void kept_state::restore() const {
    draw::internal::flush();
    game::clear_arena();
    graph_copy g(true);
    for (const auto& p : glyphs_)
        glyph::put_back(g.glyph_ref(p));
    for (const auto& p : ships_.all)
        player_list.append(g.ship(p));
    for (const auto& b : bullets_)
        bullet_list.append(g.shot(*b));
    for (const auto& p : particles_)
        particle_list.append(g.copy(*p));
    for (const auto& c : chunks_)
        chunk_list.append(g.copy(*c));

    game::mode = mode_;
    game::viewx = viewx_;
    game::viewy = viewy_;
    game::points = points_;
    game::kills = kills_;
    game::score_table = score_table_;
    game::turn_angle = turn_angle_;
    game::selection = selection_;
    rng::set_state(random_);
    set_escape_test_due(escape_test_due_);
    keys::resume_at(tape_);
    draw::restore(drawing_);

    // Written only when it differs. A kept game is only ever taken back in a
    // playback's folder of its own, whose file is no one else's: written
    // straight, without waiting for the disk as a player's table is.
    if (read_score_file() == score_file_) return;
    if (!score_file_) {
        std::remove(score_file::name);
        return;
    }
    std::FILE* f = std::fopen(score_file::name, "wb");
    const bool written =
        f && std::fwrite(score_file_->data(), 1, score_file_->size(), f) == score_file_->size();
    if ((f && std::fclose(f) != 0) || !written)
        std::fprintf(stderr, "voltrane: the score file of the playback could not be put back\n");
}

std::size_t kept_state::bytes() const {
    // Each object lies in a block of its own with the shared pointer's count
    // beside it, and the allocator's own few words.
    constexpr std::size_t per_block = 32;
    auto of = [](const auto& v, std::size_t each) {
        return v.capacity() * sizeof(v[0]) + v.size() * (each + per_block);
    };
    std::size_t n = sizeof *this;
    n += of(ships_.all, sizeof(player)) + of(bullets_, sizeof(bullet)) +
         of(glyphs_, sizeof(glyph)) + of(particles_, sizeof(particle)) + of(chunks_, sizeof(chunk));
    n += ships_gone_ * (sizeof(player) + per_block) + glyphs_gone_ * (sizeof(glyph) + per_block);
    if (score_file_) n += score_file_->capacity();
    return n;
}

} // namespace shell
