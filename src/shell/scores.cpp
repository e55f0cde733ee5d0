#include "shell/scores.h"

#include "common/printable.h"
#include "platform/files.h"
#include "world/state.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace score_file {

void decode(std::span<const std::uint8_t> bytes, table& scores) {
    const std::size_t used = std::min(bytes.size(), size);
    for (std::size_t at = 0; at < used; at += 4) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4 && at + k < used; ++k)
            v |= static_cast<std::uint32_t>(bytes[at + k]) << (8 * k);
        scores[at / 4] = static_cast<std::int32_t>(v);
    }
}

std::array<std::uint8_t, size> encode(const table& scores) {
    std::array<std::uint8_t, size> out{};
    for (std::size_t i = 0; i < scores.size(); ++i) {
        const auto v = static_cast<std::uint32_t>(scores[i]);
        for (std::size_t k = 0; k < 4; ++k)
            out[4 * i + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    return out;
}

} // namespace score_file

namespace {

// Set when something is there by the score file's name but could not be read
// at start-up: a file this run cannot read may still hold scores, so this
// run's table, which lacks them, is not written over it.
bool unreadable_at_start = false;

score_file::table_hook table_found = nullptr;

// This run's scores whose save failed. Each game over takes the table as the
// file holds it, which lacks them, so they are entered into it again there,
// until a save keeps them.
std::vector<std::int32_t> unsaved;

} // namespace

void score_file::on_table_found(table_hook hook) {
    table_found = hook;
}

void add_score(std::int32_t value) {
    auto& t = game::score_table;
    std::sort(t.begin(), t.end(), std::greater<>());
    if (value > t.back()) t.back() = value;
    std::sort(t.begin(), t.end(), std::greater<>());
}

bool save_scores() {
    if (unreadable_at_start) return false; // said once, when loading
    const auto bytes = score_file::encode(game::score_table);
    std::string error;
    if (files::write_all(score_file::name, bytes, error)) return true;
    std::fprintf(stderr,
                 "voltrane: the high scores could not be saved and are kept only until the "
                 "game ends (%s)\n",
                 text::printable(error).c_str());
    return false;
}

void record_score(std::int32_t value) {
    if (unreadable_at_start) { // never written over, so nothing to hold either
        add_score(value);
        return;
    }
    files::exclusive_hold hold(score_file::name);
    if (hold.gave_up())
        std::fprintf(stderr,
                     "voltrane: another program has held %s for too long, so the high scores are "
                     "saved without waiting for it\n",
                     score_file::name);
    std::vector<std::uint8_t> bytes;
    std::string error;
    switch (files::read_start(score_file::name, score_file::size, bytes, error)) {
    case files::read_status::ok:
        // An empty file the hold has just made stands for a missing one.
        if (!hold.created()) {
            score_file::table found{};
            score_file::decode(bytes, found);
            const score_file::table in_memory = game::score_table;
            game::score_table = found;
            for (const std::int32_t kept : unsaved)
                add_score(kept);
            // What this game over starts from: the file's table with this
            // run's unsaved scores in it, which a replay's file must hold too.
            if (game::score_table != in_memory && table_found) table_found(game::score_table);
        }
        break;
    case files::read_status::missing: // never saved, or removed: this run's table stands
        break;
    case files::read_status::failed:
        add_score(value);
        unsaved.push_back(value);
        std::fprintf(stderr,
                     "voltrane: the high scores could not be read again, so this game's score is "
                     "kept only until the game ends (%s)\n",
                     text::printable(error).c_str());
        return;
    }
    add_score(value);
    unsaved.push_back(value);
    if (save_scores()) unsaved.clear();
    hold.remove_if_still_empty(score_file::name);
}

void load_scores() {
    std::vector<std::uint8_t> bytes;
    std::string error;
    unreadable_at_start = false;
    unsaved.clear();
    files::remove_orphaned_temporaries(score_file::name);
    switch (files::read_start(score_file::name, score_file::size, bytes, error)) {
    case files::read_status::ok:
        score_file::decode(bytes, game::score_table);
        break;
    case files::read_status::missing: // the first run in this directory
        break;
    case files::read_status::failed:
        unreadable_at_start = true;
        std::fprintf(stderr,
                     "voltrane: the high scores could not be read and this run's are kept only "
                     "until the game ends (%s)\n",
                     text::printable(error).c_str());
        break;
    }
}
