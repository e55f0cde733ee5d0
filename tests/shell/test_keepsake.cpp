// The last games kept as recordings: the folder's oldest make room for the
// newest, and a kept game plays back to its end with its digests.
#include "dev/autopilot.h"
#include "shell/keepsake.h"
#include "shell/playback.h"
#include "shell/recorder.h"
#include "shell/replay.h"
#include "support/harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Only the minute varies, so within one hour these names sort by it: kept_name(7) gives
// game_2026-12-16_14-07-00_01.vrec, before kept_name(12).
std::string kept_name(int minute) {
    return keepsake::file_name({2026, 12, 16, 14, minute, 0}, 1);
}

// The stream is a temporary, closed when the statement ends, so the file has its full size and its
// write time before the caller goes on.
void make_file(const fs::path& p, std::size_t bytes) {
    std::ofstream(p) << std::string(bytes, 'x');
}

// A directory iterator promises no order, so the names are sorted before they can be compared.
// Folders are listed as well as files, but not what is inside them.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The five names differ in turn by the number within one second, the second, the month and the
// year. Sorted order alone would let equal neighbours pass, so the search for adjacent duplicates
// rules them out.
TEST(KeptGames, NamesSortInTheOrderPlayed) {
    const std::vector<std::string> names = {keepsake::file_name({2026, 1, 2, 3, 4, 5}, 1),
                                            keepsake::file_name({2026, 1, 2, 3, 4, 5}, 2),
                                            keepsake::file_name({2026, 1, 2, 3, 4, 6}, 1),
                                            keepsake::file_name({2026, 11, 2, 3, 4, 6}, 1),
                                            keepsake::file_name({2027, 1, 1, 0, 0, 0}, 1)};
    // The padding with zeros makes text order agree with time order: month 1 written as "01" sorts
    // before "11".
    EXPECT_EQ(names[0], "game_2026-01-02_03-04-05_01.vrec");
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// The indices in left count positions in sizes, which are also the positions of the names
// make_kept returns.
struct room_case {
    const char* what;
    std::vector<std::size_t> sizes; // of the kept games, oldest first
    std::vector<int> left;          // which of them are left, by index
};

// Written an hour apart, oldest first, and named the other way round, as by a
// clock that was once ahead: their age is when they were written.
std::vector<std::string> make_kept(const fs::path& folder, const std::vector<std::size_t>& sizes) {
    std::vector<std::string> made;
    // Read once, so that the ages below are whole hours apart.
    const auto now = fs::file_time_type::clock::now();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // With three sizes, the first file gets minute 3 and an age of three hours, the last
        // minute 1 and an age of one hour. Removal by name order would therefore take the wrong
        // end.
        made.push_back(kept_name(static_cast<int>(sizes.size() - i)));
        make_file(folder / made.back(), sizes[i]);
        // This has to follow the writing of the file, which sets the time to the present.
        fs::last_write_time(folder / made.back(),
                            now - std::chrono::hours(static_cast<int>(sizes.size() - i)));
    }
    return made;
}

// The limit of 5 counts the game about to start, so the four newest stay at any size and the older
// ones share 512 kB. In the case of 300, 100 and 300 kB before four small games, the newer two of
// the three make 400 kB and fit; the oldest would bring them to 700 kB and goes.
TEST(KeptGames, TheOldestMakeRoomForTheNext) {
    const std::size_t kB = 1024;
    const room_case cases[] = {
        {"fewer than five: all stay", {1 * kB, 2 * kB, 3 * kB}, {0, 1, 2}},
        {"four stay beside the new one", {1 * kB, 1 * kB, 1 * kB, 1 * kB}, {0, 1, 2, 3}},
        {"a long game stays with the four newest", {600 * kB}, {0}},
        {"the four newest stay whatever their size",
         {600 * kB, 600 * kB, 600 * kB, 600 * kB},
         {0, 1, 2, 3}},
        {"older ones that fit stay",
         {1 * kB, 1 * kB, 1 * kB, 1 * kB, 1 * kB, 1 * kB, 1 * kB},
         {0, 1, 2, 3, 4, 5, 6}},
        {"older ones of exactly the budget stay",
         {256 * kB, 256 * kB, 1 * kB, 1 * kB, 1 * kB, 1 * kB},
         {0, 1, 2, 3, 4, 5}},
        {"older ones past the budget: the oldest go first",
         {300 * kB, 100 * kB, 300 * kB, 1 * kB, 1 * kB, 1 * kB, 1 * kB},
         {1, 2, 3, 4, 5, 6}},
        {"a byte past the budget",
         {256 * kB, 256 * kB + 1, 600 * kB, 600 * kB, 600 * kB, 600 * kB},
         {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that nothing left by the one before is counted.
        harness::scratch_directory dir;
        const std::vector<std::string> made = make_kept(dir.path(), c.sizes);
        // Files the game did not name are never touched.
        make_file(dir.path() / "notes.txt", 10);
        make_file(dir.path() / "game_mine.vrec", 10);
        // Minute 59 is far above those make_kept uses here, at most 7, so the folder cannot clash
        // with a made file. It is empty, so a plain remove would succeed on it.
        fs::create_directory(dir.path() / kept_name(59)); // named as ours, but a folder
        keepsake::make_room(dir.path().string(), 5, 512 * kB);
        std::vector<std::string> want = {"game_mine.vrec", "notes.txt", kept_name(59)};
        for (int i : c.left)
            want.push_back(made[static_cast<std::size_t>(i)]);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(names_in(dir.path()), want) << c.what;
    }
}

// A name the game did not give is the player's, however close it comes.
TEST(KeptGames, OnlyTheGamesOwnNamesAreRemoved) {
    harness::scratch_directory dir;
    // Each name misses the game's pattern in a small way: a letter or a sign among the digits,
    // another separator, another case, a missing digit or something added at the end.
    const std::vector<std::string> players = {
        "game_2026-12-01_boss-fight!.vrec", "game_2026-12-01_14-05-0x_01.vrec",
        "game_2026-12-01_14:05:09_01.vrec", "game_2026-12-01 14-05-09_01.vrec",
        "game_2026-12-01_14-05-09_1x.vrec", "GAME_2026-12-01_14-05-09_01.vrec",
        "game_2026-12-01_14-05-09_01.VREC", "game_2026-12-01_14-05-09_01.vrec~",
        "game_2026-12-01_14-05-09_1.vrec",  "game_+026-12-01_14-05-09_01.vrec",
    };
    for (const std::string& name : players)
        make_file(dir.path() / name, 1000);
    make_file(dir.path() / "game_2026-12-01_14-05-09_01.vrec", 1000);
    // A limit of 1 is taken up by the coming game and the budget is 0, so no finished recording
    // may stay.
    keepsake::make_room(dir.path().string(), 1, 0); // the game's own all go
    std::vector<std::string> want = players;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names_in(dir.path()), want);
}

// Another copy of the game is still writing its recording: later starts, and
// that recording growing past the budget, leave it in place.
TEST(KeptGames, ARecordingStillWrittenStays) {
    harness::scratch_directory dir;
    const std::string folder = (dir.path() / "voltrane").string();
    std::string live, error;
    std::FILE* writing = keepsake::open_new(folder, live, error);
    ASSERT_NE(writing, nullptr) << error;
    std::fputs(std::string(600 * 1024, 'x').c_str(), writing);
    // Without the flush part of the text could still sit in the stream's buffer, and the file on
    // disk would look smaller than it is.
    std::fflush(writing);
    // After these starts the live recording is no longer among the newest games, so its place in
    // the order cannot be what spares it.
    for (int i = 0; i < keepsake::games_kept; ++i) {
        std::string path;
        std::FILE* f = keepsake::open_new(folder, path, error);
        ASSERT_NE(f, nullptr) << error;
        std::fputs("voltrane-replay 1\n", f);
        std::fclose(f);
    }
    EXPECT_TRUE(fs::exists(live)) << "removed after " << keepsake::games_kept << " more starts";
    // Nothing finished survives these limits, so the one name left is there because its file is
    // still open.
    keepsake::make_room(folder, 1, 0);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{fs::path(live).filename()});
    std::fclose(writing); // the copy has ended: its recording is one like the others
    keepsake::make_room(folder, 1, 0);
    EXPECT_TRUE(names_in(folder).empty());
}

// Seven starts can fall within the same second, where only the number at the end of the name keeps
// them apart and in order.
TEST(KeptGames, ANewFileEachRunInAFolderMadeForIt) {
    harness::scratch_directory dir;
    const std::string folder = (dir.path() / "state/voltrane").string();
    std::vector<std::string> paths;
    for (int i = 0; i < 7; ++i) {
        std::string path, error;
        std::FILE* f = keepsake::open_new(folder, path, error);
        ASSERT_NE(f, nullptr) << error;
        std::fputs("voltrane-replay 1\n", f);
        std::fclose(f);
        paths.push_back(fs::path(path).filename());
    }
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
    EXPECT_EQ(std::adjacent_find(paths.begin(), paths.end()), paths.end());
    // The listing is sorted while paths is in the order of creation, so equality also shows that
    // no file was removed or added.
    EXPECT_EQ(names_in(folder), paths) << "small older games are kept beside the newest";

    // A file where the folder should be.
    make_file(dir.path() / "blocked", 1);
    // A plain file cannot hold a folder, so opening has to fail with null and an error that names
    // the place.
    std::string path, error;
    EXPECT_EQ(keepsake::open_new((dir.path() / "blocked/voltrane").string(), path, error), nullptr);
    EXPECT_NE(error.find("blocked"), std::string::npos) << error;
}

class KeptGame : public harness::game_test {};

TEST_F(KeptGame, PlaysBackToItsEndWithItsDigests) {
    const std::uint64_t seed = 1700000000123ULL;
    std::string path, error;
    std::FILE* out = keepsake::open_new((scratch.path() / "kept").string(), path, error);
    ASSERT_NE(out, nullptr) << error;
    {
        // Pilot 4 loses a game within these frames: a game over and its wait.
        dev::autopilot pilot(4);
        // The recorder writes to the stream but does not close it; the test does so after the
        // recorder is gone.
        replay::recorder rec(seed, out);
        rec.on_write_failure(path);
        for (int f = 1; f <= 900; ++f) {
            // The pilot acts before the frame begins, and the result of the step closes the frame.
            // Playback depends on this order being the same in each frame.
            pilot.before_step();
            rec.begin_frame();
            rec.end_frame(shell::step());
        }
        rec.finish();
    }
    // Closing writes out what is still buffered, so it must succeed before the file is loaded.
    ASSERT_EQ(std::fclose(out), 0);
    ASSERT_TRUE(fs::exists("scores.dat")) << "no game over was played";
    // The playback has to start without the score file, as the recorded game did, or the saved
    // scores could make the two differ.
    fs::remove("scores.dat");

    replay::recording r;
    ASSERT_TRUE(replay::load(path, r, error)) << error;
    EXPECT_EQ(r.last_frame, 900u);
    restart(r.seed);
    const replay::playback p = replay::play_back(r);
    // The message is built only when the check fails, so the frame of the divergence is read only
    // when there is one.
    EXPECT_FALSE(p.diverged) << "frame " << *p.diverged << ": " << p.why;
    EXPECT_EQ(p.frames, 900u);
    // 900 frames with 15 digests make one for every 60 frames.
    EXPECT_EQ(p.digests_checked, 15u);
}

// A game recorded on purpose is kept as well: both files hold the same lines,
// and one that fills up leaves the other whole.
TEST_F(KeptGame, ARecordedGameIsKeptToo) {
    std::FILE* mine = std::fopen("mine.vrec", "w");
    std::FILE* kept = std::fopen("kept.vrec", "w");
    // This device opens normally but refuses the data once it is written out, like a disk with no
    // room left.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_TRUE(mine && kept && full);
    testing::internal::CaptureStderr();
    {
        dev::autopilot pilot(4);
        // The failing file is the recorder's first one, so the two added after it show that its
        // failure does not stop the others.
        replay::recorder rec(1700000000123ULL, full);
        rec.also_write(mine, "mine.vrec");
        rec.also_write(kept, "kept.vrec");
        for (int f = 1; f <= 200; ++f) {
            pilot.before_step();
            rec.begin_frame();
            rec.end_frame(shell::step());
        }
        rec.finish();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The result is not checked here, since closing may try to write the buffered rest and fail.
    std::fclose(full);
    ASSERT_EQ(std::fclose(mine), 0);
    ASSERT_EQ(std::fclose(kept), 0);
    auto text_of = [](const char* path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string text = text_of("mine.vrec");
    // The line breaks on both sides make sure that this is a whole line and not part of a longer
    // one.
    EXPECT_NE(text.find("\nend 200\n"), std::string::npos) << text;
    EXPECT_EQ(text_of("kept.vrec"), text);
}

TEST_F(KeptGame, AFileThatFillsUpIsSaidOnceAndTheGameGoesOn) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    testing::internal::CaptureStderr();
    {
        dev::autopilot pilot(4);
        replay::recorder rec(1700000000123ULL, full);
        rec.on_write_failure("/dev/full");
        for (int f = 1; f <= 300; ++f) {
            pilot.before_step();
            rec.begin_frame();
            // The step is checked before the frame is closed, so a failed write that ended the
            // game would stop the test at that frame.
            ASSERT_EQ(shell::step(), shell::frame_result::go_on);
            rec.end_frame(shell::frame_result::go_on);
        }
        rec.finish();
        // The recording held in memory goes on counting frames after the file has stopped taking
        // them.
        EXPECT_EQ(rec.result().last_frame, 300u);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    std::fclose(full);
    // One line break means one message, however many writes failed in the 300 frames or at the
    // finish.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("/dev/full is cut short"), std::string::npos) << err;
}

} // namespace
