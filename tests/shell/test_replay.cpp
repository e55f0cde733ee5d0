#include "dev/autopilot.h"
#include "dev/inject.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/tape.h"
#include "shell/digest.h"
#include "shell/playback.h"
#include "shell/recorder.h"
#include "shell/replay.h"
#include "shell/scores.h"
#include "shell/watching.h"
#include "support/harness.h"
#include "world/state.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// ---- The keyboard's tape: every query sees on playback what it saw live ----

std::vector<keys::change> taped;
void tape(const keys::change& c) {
    taped.push_back(c);
}

// One query of the game, with the events the keyboard delivers just before it.
enum class ask { down, flush, wait };
struct query {
    void (*before)(); // events the keyboard delivers first, or nullptr
    ask what;
    key k;
};

// Several queries to a frame, keys that change between two queries of one
// frame, flushes, and both ways of ending a wait: with a key the game uses and
// with one it does not.
const query script[] = {
    {[] { inject::press(key::left); }, ask::down, key::left},
    {nullptr, ask::down, key::right},
    {[] {
         inject::press(key::right);
         inject::release(key::left);
         inject::repeat(key::right);
     },
     ask::down, key::left},
    {nullptr, ask::down, key::right},
    {[] { inject::press(key::z); }, ask::flush, key::z},
    {nullptr, ask::down, key::right}, // held through the flush: up
    {[] {
         inject::release(key::right);
         inject::press(key::right);
     },
     ask::down, key::right},
    {[] { inject::press(key::space); }, ask::down, key::up}, // Space taken in, not asked
    {nullptr, ask::wait, key::space},
    {nullptr, ask::down, key::space},
    {nullptr, ask::wait, key::up},
    {nullptr, ask::down, key::up},
    {[] { inject::press(key::down); }, ask::down, key::down},
    {[] { inject::release(key::down); }, ask::down, key::down},
};

// The waits of the script end on these presses, in turn.
int waits_seen = 0;
void end_wait() {
    if (waits_seen++ == 0)
        inject::press_other();
    else
        inject::press(key::up);
}

std::vector<bool> run_script(bool live) {
    std::vector<bool> seen;
    for (const query& q : script) {
        if (live && q.before) q.before();
        if (!live) inject::press(q.k); // the real keyboard is not listened to
        switch (q.what) {
        case ask::down:
            seen.push_back(keys::down(q.k));
            break;
        case ask::flush:
            keys::flush();
            break;
        case ask::wait:
            keys::wait_for_key();
            break;
        }
    }
    return seen;
}

using KeyTape = harness::display_test;

TEST_F(KeyTape, PlaybackAnswersEveryQueryAsTheKeyboardDidLive) {
    taped.clear();
    waits_seen = 0;
    keys::set_wait_hook(&end_wait);
    keys::record(&tape);
    const std::vector<bool> live = run_script(true);
    keys::record(nullptr);
    keys::set_wait_hook(nullptr);
    ASSERT_EQ(waits_seen, 2);
    // Sanity of the live run itself: Left then Right, the flush, the waits.
    ASSERT_EQ(live, (std::vector<bool>{true, false, false, true, false, true, false, false, true,
                                       true, false}));
    // Only real changes are taped: the repeat and the flush are not.
    EXPECT_EQ(std::count_if(taped.begin(), taped.end(),
                            [](const keys::change& c) { return c.code == keys::other_key; }),
              1);

    keys::play();
    for (const keys::change& c : taped)
        keys::feed(c);
    const std::vector<bool> again = run_script(false);
    EXPECT_EQ(keys::unplayed(), 0u);
    keys::stop_playing();
    EXPECT_EQ(again, live);
}

TEST_F(KeyTape, PlaybackEndsOnAWaitWithoutAPressAndOnTheRealEscape) {
    keys::play();
    keys::feed({2, static_cast<int>(key::left), true});
    EXPECT_FALSE(keys::down(key::left));
    EXPECT_TRUE(keys::down(key::left));
    EXPECT_THROW(keys::wait_for_key(), keys::tape_ended);
    inject::press(key::escape); // the viewer leaves
    EXPECT_THROW(keys::down(key::left), keys::window_closed);
    keys::stop_playing();
    inject::press(key::escape); // the keyboard is the game's again
    EXPECT_TRUE(keys::down(key::escape));
}

// ---- The file ----

bool one_printable_line(const std::string& s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f; });
}

TEST(ReplayFile, ReadsWhatItWrites) {
    replay::recording r;
    r.seed = 18446744073709551615ULL;
    r.scores[0] = 2147483647;
    r.scores[20] = -5;
    r.keys = {{1, 1, static_cast<int>(key::space), true},
              {61, 3, static_cast<int>(key::left), false},
              {61, 4, keys::other_key, true}};
    r.digests = {{60, 0x0123456789abcdefULL}, {120, 0xfedcba9876543210ULL}};
    r.tables = {{61, {}}, {125, {}}};
    r.tables[0].scores[0] = 900;
    r.tables[1].scores[20] = -7;
    r.last_frame = 130;
    r.exited = true;
    const std::string text = replay::to_text(r);
    EXPECT_NE(text.find("61 4 +other\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nfile-scores 61 900 0 "), std::string::npos) << text;
    replay::recording back;
    std::string error;
    ASSERT_TRUE(replay::parse(text, back, error)) << error;
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.scores, r.scores);
    EXPECT_EQ(back.keys, r.keys);
    EXPECT_EQ(back.digests, r.digests);
    EXPECT_EQ(back.tables, r.tables);
    EXPECT_EQ(back.last_frame, 130u);
    EXPECT_TRUE(back.exited);
    EXPECT_EQ(replay::to_text(back), text);

    // Cut short: it plays on to a digest interval past its last line.
    ASSERT_TRUE(replay::parse(text.substr(0, text.find("exit")), back, error)) << error;
    EXPECT_EQ(back.last_frame, 0u);
    EXPECT_EQ(back.frames_to_play(), 180u);
}

// The names a recording gives the keys are also how the snapshot tool's
// scripts name them: each must lead back to the game's own key of its place.
TEST(ReplayFile, KeyNamesLeadBackToTheirKeys) {
    const struct {
        const char* name;
        int code;
    } named[] = {
        {"escape", static_cast<int>(key::escape)}, {"space", static_cast<int>(key::space)},
        {"z", static_cast<int>(key::z)},           {"left", static_cast<int>(key::left)},
        {"right", static_cast<int>(key::right)},   {"up", static_cast<int>(key::up)},
        {"down", static_cast<int>(key::down)},     {"other", keys::other_key},
    };
    for (const auto& n : named) {
        EXPECT_EQ(replay::key_code(n.name), n.code) << n.name;
        EXPECT_EQ(replay::key_name(n.code), n.name);
    }
    for (const char* none : {"", "Space", "spac", "spaces", "x", "+space"})
        EXPECT_EQ(replay::key_code(none), std::nullopt) << none;
}

TEST(ReplayFile, SaysWhatIsWrongAndWhere) {
    const std::string twenty_one = [] {
        std::string s;
        for (int i = 0; i < 21; ++i)
            s += " 0";
        return s;
    }();
    const std::string head = "voltrane-replay 1\nseed 5\nscores" + twenty_one + "\n";
    const std::string past_a_year = std::to_string(replay::most_frames + 1);
    std::string many_words;
    for (int i = 0; i < 100000; ++i)
        many_words += " x";
    struct {
        std::string text;
        std::string says;
    } cases[] = {
        {"", "empty"},
        {"VOLTRANE\n", "line 1: not a VOLTRANE recording"},
        {"voltrane-replay 2\n", "line 1: a recording of format version 2"},
        {"voltrane-replay 1\n1 1 +left\n", "line 2: the seed and the score table come before"},
        {"voltrane-replay 1\nseed 5\n", "the seed or the score table is missing"},
        {"voltrane-replay 1\nseed -5\n", "line 2: a seed is one whole number"},
        {"voltrane-replay 1\nseed 5\nscores 1 2 3\n", "line 3: the score table is 21"},
        {head + "3 1 +shift\n", "line 4: no key is called 'shift'"},
        {head + "3 1 left\n", "line 4: not a key change"},
        {head + "0 1 +left\n", "line 4: not a key change"},
        {head + "3 2 +left\n3 1 -left\n", "line 5: a key change before the one above it"},
        {head + "digest 60 12345\n", "line 4: a digest is"},
        {head + "digest 60 0000000000000001\ndigest 60 0000000000000001\n", "line 5: a digest"},
        {head + "70 1 +left\nend 60\n", "line 5: the last frame"},
        {head + "file-scores 70" + twenty_one + "\nend 60\n", "line 5: the last frame"},
        {head + "digest 70 0000000000000001\nexit 60\n", "line 5: the last frame"},
        {head + "end 60\n1 1 +left\n", "line 5: a line after the end"},
        {head + "file-scores 60 1 2\n", "line 4: a table found in the file"},
        {head + "file-scores 60" + std::string(21 * 2, ' ').replace(1, 1, "x") + "\n",
         "line 4: a table found in the file"},
        {head + "file-scores 60" +
             [] {
                 std::string s;
                 for (int i = 0; i < 21; ++i)
                     s += " 7";
                 return s + "\nfile-scores 60" + s + "\n";
             }(),
         "line 5: a table found in the file"},
        // Frames no game reaches: none wraps around to a small one.
        {head + "4294967295 1 +left\n", "line 4: not a key change"},
        {head + "4294967296 1 +left\n", "line 4: not a key change"},
        {head + past_a_year + " 1 +left\n", "line 4: not a key change"},
        {head + "digest " + past_a_year + " 0000000000000001\n", "line 4: a digest"},
        {head + "file-scores " + past_a_year + twenty_one + "\n", "line 4: a table found"},
        {head + "end " + past_a_year + "\n", "line 4: the last frame"},
        {head + "exit 4294967295\n", "line 4: the last frame"},
        // What a line holds is shown as text that cannot drive the terminal,
        // whole up to a few dozen bytes.
        {head + "3 1 +\x1b]0;title\x07\x1b[2J\n",
         "line 4: no key is called '\\x1b]0;title\\x07\\x1b[2J'"},
        {head + std::string("3 1 +a\0b\n", 9), "line 4: no key is called 'a\\x00b'"},
        {head + "3 1 +" + std::string(1000, 'k') + "\n",
         "line 4: no key is called '" + std::string(24, 'k') + "…'"},
        // Too many words, however many: only so many are looked at.
        {head + "3 1 +left" + many_words + "\n", "line 4: not a key change"},
    };
    for (const auto& c : cases) {
        replay::recording r;
        std::string error;
        EXPECT_FALSE(replay::parse(c.text, r, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos)
            << "for:\n"
            << c.text.substr(0, 200) << "said: " << error << "\nwanted: " << c.says;
        EXPECT_TRUE(one_printable_line(error)) << error;
    }
    replay::recording r;
    std::string error;
    EXPECT_TRUE(replay::parse(head + "# a comment\n\n", r, error)) << error;

    // The last frame a recording may name, and the cut-short playing past it,
    // counted without wrapping.
    const std::string last = std::to_string(replay::most_frames);
    ASSERT_TRUE(replay::parse(head + last + " 1 +left\n", r, error)) << error;
    EXPECT_EQ(r.frames_to_play(), std::uint64_t{replay::most_frames} + replay::digest_every);
}

// Whatever is given to read as a recording, the game says in one line what it
// is, and never reads more than a recording can be.
TEST(ReplayFile, ReadsOnlyARegularFileOfARecordingsSize) {
    harness::scratch_directory dir;
    std::filesystem::create_directory("folder.vrec");
    ASSERT_EQ(::mkfifo("pipe.vrec", 0600), 0);
    // Sparse: it costs no disk, and only its size is looked at.
    std::ofstream("huge.vrec") << "voltrane-replay 1\n";
    std::filesystem::resize_file("huge.vrec", replay::largest_file + 1);
    std::ofstream("empty.vrec").flush();
    std::ofstream("title\x1b]0;x\x07.vrec") << "voltrane-replay 1\n";
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {"folder.vrec", "folder.vrec is a folder, not a recording"},
        {"pipe.vrec", "pipe.vrec is not a regular file, so not a recording"},
        {"/dev/zero", "/dev/zero is not a regular file, so not a recording"},
        {"huge.vrec", "huge.vrec is larger than 64 MB, more than any recording"},
        {"missing.vrec", "cannot read missing.vrec: No such file or directory"},
        {"empty.vrec", "empty.vrec: the file is empty"},
        {"title\x1b]0;x\x07.vrec",
         "title\\x1b]0;x\\x07.vrec: the seed or the score table is missing"},
    };
    for (const auto& c : cases) {
        replay::recording r;
        std::string error;
        EXPECT_FALSE(replay::load(c.path, r, error)) << c.path;
        EXPECT_EQ(error, c.says);
    }
    // The largest file there may be is read.
    std::filesystem::resize_file("huge.vrec", replay::largest_file);
    replay::recording r;
    std::string error;
    EXPECT_FALSE(replay::load("huge.vrec", r, error));
    EXPECT_EQ(error, "huge.vrec: line 2: the seed and the score table come before everything else");
}

// ---- Whole games ----

constexpr std::uint64_t game_seed = 1700000000123ULL;

class Replay : public harness::game_test {
  protected:
    // A game played by the autopilot from the first frame after start-up.
    static replay::recording record(std::uint64_t pilot_seed, std::uint32_t frames) {
        dev::autopilot pilot(pilot_seed);
        replay::recorder rec(game_seed);
        for (std::uint32_t f = 1; f <= frames; ++f) {
            pilot.before_step();
            rec.begin_frame();
            const shell::frame_result result = shell::step();
            rec.end_frame(result);
            EXPECT_EQ(result, shell::frame_result::go_on) << "frame " << f;
        }
        rec.finish();
        return rec.result();
    }
};

TEST_F(Replay, AGamePlaysBackToTheSameDigestsAndAnyChangeShows) {
    // Pilot 4 starts a game in frame 218 and loses it in frame 634, so this
    // takes in a game over with its wait for a key, and the next game.
    const replay::recording rec = record(4, 900);
    ASSERT_EQ(rec.digests.size(), 15u);
    ASSERT_TRUE(std::filesystem::exists("scores.dat")) << "no game over was recorded";
    replay::recording back;
    std::string error;
    ASSERT_TRUE(replay::parse(replay::to_text(rec), back, error)) << error;

    restart(game_seed);
    const replay::playback same = replay::play_back(back);
    EXPECT_FALSE(same.diverged) << "frame " << *same.diverged << ": " << same.why;
    EXPECT_EQ(same.frames, 900u);
    EXPECT_EQ(same.digests_checked, 15u);
    EXPECT_EQ(same.digests, rec.digests);

    restart(game_seed + 1);
    const replay::playback other_seed = replay::play_back(back);
    ASSERT_TRUE(other_seed.diverged);
    EXPECT_EQ(*other_seed.diverged, 60u) << other_seed.why;

    // A turn in play made the other way: the game goes the same way up to it
    // and shows the difference at the next digest at the latest.
    const int left = static_cast<int>(key::left), right = static_cast<int>(key::right);
    replay::recording flipped = back;
    const auto turn = std::find_if(flipped.keys.begin(), flipped.keys.end(), [&](const auto& k) {
        return k.down && k.frame > 300 && (k.code == left || k.code == right);
    });
    ASSERT_NE(turn, flipped.keys.end());
    const auto release = std::find_if(turn + 1, flipped.keys.end(),
                                      [&](const auto& k) { return k.code == turn->code; });
    ASSERT_NE(release, flipped.keys.end());
    turn->code = release->code = turn->code == left ? right : left;
    const std::uint32_t next_digest = (turn->frame + 59) / 60 * 60;
    restart(game_seed);
    const replay::playback other_key = replay::play_back(flipped);
    ASSERT_TRUE(other_key.diverged);
    EXPECT_GE(*other_key.diverged, turn->frame);
    EXPECT_LE(*other_key.diverged, next_digest) << other_key.why;
    EXPECT_EQ(other_key.digests_checked, (turn->frame - 1) / 60);
}

// A recording says the game ended itself in a frame where this one goes on:
// the playback names that frame, however well the digests before it agree.
TEST_F(Replay, AnExitTheGameDoesNotMakeIsADivergence) {
    replay::recording rec = record(4, 150);
    ASSERT_FALSE(rec.exited);
    rec.exited = true; // in frame 150, where the autopilot plays on
    restart(game_seed);
    const replay::playback p = replay::play_back(rec);
    ASSERT_TRUE(p.diverged) << "played " << p.frames << " frames";
    EXPECT_EQ(*p.diverged, 150u);
    EXPECT_EQ(p.why, "the recorded game ended here, this one goes on");
    EXPECT_EQ(p.digests_checked, 2u);
}

// Another copy of the game saves into the same score file during a recorded
// game: its game over finds that table, not its own, and the recording notes
// it, so that the replay's game over (in a folder of its own) finds it too.
TEST_F(Replay, AScoreTableAnotherCopySavedPlaysBackAsFound) {
    score_file::table other{};
    other[0] = 5000;
    other[1] = 15;
    replay::recording rec;
    {
        dev::autopilot pilot(4); // loses its first game in frame 634
        replay::recorder r(game_seed);
        for (std::uint32_t f = 1; f <= 700; ++f) {
            if (f == 400) { // the other copy's game over
                std::string error;
                ASSERT_TRUE(files::write_all(score_file::name, score_file::encode(other), error))
                    << error;
            }
            pilot.before_step();
            r.begin_frame();
            r.end_frame(shell::step());
        }
        r.finish();
        rec = r.result();
    }
    ASSERT_EQ(rec.tables.size(), 1u) << "the game over did not find the other copy's table";
    EXPECT_EQ(rec.tables[0].scores, other);
    EXPECT_EQ(game::score_table[0], 5000) << "the other copy's score was lost";
    EXPECT_EQ(game::score_table[1], 15);

    replay::recording back;
    std::string error;
    ASSERT_TRUE(replay::parse(replay::to_text(rec), back, error)) << error;
    EXPECT_EQ(back.tables, rec.tables);
    std::filesystem::remove(score_file::name);
    restart(game_seed);
    const replay::playback p = replay::play_back(back);
    EXPECT_FALSE(p.diverged) << "frame " << *p.diverged << ": " << p.why;
    EXPECT_EQ(p.digests_checked, rec.digests.size());

    // Without the note, the replay's game over finds its own table and goes
    // another way.
    back.tables.clear();
    std::filesystem::remove(score_file::name);
    restart(game_seed);
    const replay::playback without = replay::play_back(back);
    EXPECT_TRUE(without.diverged);
}

// ---- The recorded games kept with the tests ----
//
// Each plays for a few minutes through kills, new waves and a game over. They
// catch any change of the game's behaviour. When a change is meant, make them
// again in the same commit (tests/replay/README.md says how) and say why.

std::vector<std::string> kept_recordings() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(VOLTRANE_REPLAY_DIR))
        if (e.path().extension() == ".vrec") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class KeptRecording : public harness::game_test,
                      public ::testing::WithParamInterface<std::string> {};

TEST_P(KeptRecording, PlaysBackAsRecorded) {
    replay::recording r;
    std::string error;
    ASSERT_TRUE(
        replay::load(std::string(VOLTRANE_REPLAY_DIR) + "/" + GetParam() + ".vrec", r, error))
        << error;
    ASSERT_GT(r.last_frame, 0u);
    ASSERT_FALSE(std::filesystem::exists("scores.dat"));
    restart(r.seed);
    const replay::playback p = replay::play_back(r);
    EXPECT_FALSE(p.diverged) << "frame " << *p.diverged << ": " << p.why;
    EXPECT_EQ(p.frames, r.last_frame);
    EXPECT_EQ(p.digests_checked, r.digests.size());
    EXPECT_TRUE(std::filesystem::exists("scores.dat")) << "the game never ended";
}

// What each frame of a straight run showed and left: the picture and the
// whole game state.
struct frame_seen {
    std::uint64_t picture, state;
    bool operator==(const frame_seen&) const = default;
};
std::vector<frame_seen> straight_run;
void note_straight(std::uint32_t) {
    straight_run.push_back({shell::picture_digest(), shell::game_digest()});
}

// A watched run, frame by frame against the straight one: the state after
// every frame, and the picture of every frame shown (an unseen one draws
// nothing).
const replay::watcher* watched = nullptr;
std::uint32_t frames_compared = 0;
std::vector<std::uint32_t> frames_unlike;
void compare_watched(std::uint32_t f) {
    ++frames_compared;
    const frame_seen& then = straight_run.at(f - 1);
    const bool picture_shown = !watched->unseen_now();
    if (shell::game_digest() != then.state ||
        (picture_shown && shell::picture_digest() != then.picture))
        frames_unlike.push_back(f);
}

// Jumps forward into frames never reached, back to kept states, back to the
// start and to the very end: every frame played after each, seen or unseen, is
// the straight run's frame, and every digest of the recording is checked.
TEST_P(KeptRecording, AJumpPlaysOnAsTheStraightRunDid) {
    replay::recording r;
    std::string error;
    ASSERT_TRUE(
        replay::load(std::string(VOLTRANE_REPLAY_DIR) + "/" + GetParam() + ".vrec", r, error))
        << error;
    ASSERT_GT(r.last_frame, 5000u);
    restart(r.seed);
    straight_run.clear();
    const replay::playback straight = replay::play_back(r, note_straight);
    ASSERT_FALSE(straight.diverged) << straight.why;
    ASSERT_EQ(straight_run.size(), r.last_frame);

    std::filesystem::remove(score_file::name);
    restart(r.seed);
    replay::watcher w(r);
    watched = &w;
    frames_unlike.clear();
    frames_compared = 0;
    w.after_each_frame(compare_watched);
    const std::uint32_t last = r.last_frame;
    struct jump {
        std::uint64_t to;
        std::uint32_t then_play;
        std::uint32_t then_read_ahead = 0;
    };
    const jump jumps[] = {
        {20, 5, 3000},    // reading ahead from the frames reached
        {4321, 30},       // forward, from the state read ahead to, over frames never played
        {1234, 700, 100}, // back to a kept state, on past the next one, reading further
        {4321 + 5, 5},    // forward within the frames reached, past a kept state
        {1, 10},          // the start
        {600, 1},         // the frame a state is kept after, and the next
        {601, 1, last},   // and reading ahead to the end
        {last - 2, 2},    // on to the very end
        {last, 0},        // the last frame again, from the end
        {last + 99, 0},   // beyond the end: the last
    };
    const auto far_off = std::chrono::steady_clock::now() + std::chrono::hours(1);
    for (const jump& j : jumps) {
        w.go_to(j.to);
        EXPECT_EQ(w.frame(), std::min<std::uint64_t>(j.to, last));
        for (std::uint32_t i = 0; i < j.then_play; ++i)
            w.play_next();
        const std::uint32_t shown = w.frame();
        w.read_ahead(j.then_read_ahead, far_off);
        EXPECT_EQ(w.frame(), shown) << "reading ahead moved the frame shown";
        ASSERT_FALSE(w.result().diverged)
            << "jump to " << j.to << ": frame " << *w.result().diverged << ": " << w.result().why;
    }
    watched = nullptr;
    EXPECT_TRUE(frames_unlike.empty())
        << frames_unlike.size() << " frames unlike the straight run's, the first "
        << frames_unlike[0];
    EXPECT_GT(frames_compared, last);
    EXPECT_EQ(w.result().frames, last);
    EXPECT_EQ(w.result().digests_checked, r.digests.size());
    EXPECT_EQ(w.result().digests, straight.digests);
    EXPECT_EQ(w.kept_count(), (last - 1) / replay::watcher::keep_every + 1);
    EXPECT_TRUE(w.ended());
}

INSTANTIATE_TEST_SUITE_P(Kept, KeptRecording, ::testing::ValuesIn(kept_recordings()),
                         [](const auto& info) { return info.param; });

// A digest that does not match is found wherever the viewer goes: a jump
// over it stops there, as the straight run does, and no jump back and forth
// afterwards plays on from it.
TEST_F(Replay, AJumpOverAWrongDigestStopsThere) {
    replay::recording r;
    std::string error;
    ASSERT_TRUE(replay::load(std::string(VOLTRANE_REPLAY_DIR) + "/seven_games.vrec", r, error))
        << error;
    struct wrong {
        std::size_t digest; // which one is made wrong
        std::uint64_t jump_to;
        std::uint32_t read_ahead_first; // from frame 30
    };
    const auto far_off = std::chrono::steady_clock::now() + std::chrono::hours(1);
    for (const wrong c : {wrong{29, 3000, 0}, wrong{0, 9000, 0}, wrong{59, 3600, 0},
                          wrong{29, 3000, 5000}, wrong{59, 4000, 3500}}) {
        replay::recording bad = r;
        bad.digests.at(c.digest).digest ^= 1;
        const std::uint32_t at = bad.digests[c.digest].frame;
        std::filesystem::remove(score_file::name);
        restart(bad.seed);
        replay::watcher w(bad);
        w.go_to(30); // before the first digest
        // Reading ahead over the wrong digest tells nothing yet: the viewer
        // has not reached it.
        w.read_ahead(c.read_ahead_first, far_off);
        ASSERT_FALSE(w.result().diverged) << "read ahead over frame " << at;
        EXPECT_EQ(w.frame(), 30u);
        w.go_to(c.jump_to);
        ASSERT_TRUE(w.result().diverged) << "jump to " << c.jump_to;
        EXPECT_EQ(*w.result().diverged, at);
        EXPECT_EQ(w.result().why, "the game state differs from the recorded one");
        EXPECT_EQ(w.frame(), at);
        EXPECT_EQ(w.result().digests_checked, c.digest);
        w.go_to(1);
        EXPECT_FALSE(w.play_next());
        EXPECT_EQ(w.frame(), at);
        EXPECT_TRUE(w.ended());
    }
}

} // namespace
