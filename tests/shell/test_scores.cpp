#include "platform/files.h"
#include "shell/scores.h"
#include "support/harness.h"
#include "world/state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;
using table = score_file::table;

table zeros() {
    return table{};
}

// 500, 480, ..., 100: the best score first and 100 in the hidden slot.
table falling_from_500() {
    table t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = 500 - 20 * static_cast<std::int32_t>(i);
    return t;
}

table with_front(std::initializer_list<std::int32_t> front, std::int32_t rest = 0) {
    table t;
    t.fill(rest);
    std::copy(front.begin(), front.end(), t.begin());
    return t;
}

// ---------------------------------------------------------------------------
// Entering a score

struct add_case {
    const char* what;
    table before;
    std::int32_t value;
    table after;
};

TEST(AddScore, KeepsTheTwentyOneBestSortedBestFirst) {
    table beat_101 = falling_from_500();
    beat_101[20] = 101;
    table negatives_only;
    negatives_only.fill(-10);
    const add_case cases[] = {
        {"0 into an empty table", zeros(), 0, zeros()},
        {"150 into an empty table", zeros(), 150, with_front({150})},
        {"equal to the hidden slot changes nothing", falling_from_500(), 100, falling_from_500()},
        {"one more than the hidden slot takes it", falling_from_500(), 101, beat_101},
        {"a negative score sorts below 0", zeros(), -5, zeros()},
        {"a negative score beats lower ones", negatives_only, -5, with_front({-5}, -10)},
        {"the largest score goes to the top", falling_from_500(), INT32_MAX,
         with_front({INT32_MAX, 500, 480, 460, 440, 420, 400, 380, 360, 340, 320,
                     300,       280, 260, 240, 220, 200, 180, 160, 140, 120})},
        // A table loaded from a file stands unsorted until the next score: that
        // score is compared with the smallest value, not with the last entry.
        {"an unsorted table is sorted first", with_front({3, 9, -2}), 0, with_front({9, 3})},
        {"the smallest possible score changes nothing", with_front({3, 9, -2}), INT32_MIN,
         with_front({9, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -2})},
    };
    for (const auto& c : cases) {
        game::score_table = c.before;
        add_score(c.value);
        EXPECT_EQ(game::score_table, c.after) << c.what;
    }
}

// ---------------------------------------------------------------------------
// The score file on disk

// What a child process saw: its exit status, its stderr and the table it
// ended with.
struct outcome {
    int status = -1;
    std::string err;
    table scores{};
    bool exited_cleanly() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
    std::size_t err_lines() const {
        return static_cast<std::size_t>(std::count(err.begin(), err.end(), '\n'));
    }
};

constexpr int no_unprivileged_user = 77;

std::string drain(int fd) {
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return out;
}

// A user a child process runs as, with the groups it belongs to.
struct account {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};
const account nobody{65534, 65534, {}};

// Loads and saves run in a child process: its stderr is caught, process-wide
// settings (file size limit, user) stay there, and a load that hangs (on a FIFO,
// say) ends in a failure instead of a stuck suite. `as` makes the child run as
// that user when the tests run as root, for whom permission bits stop nothing.
template <class F> outcome in_child(F body, const std::optional<account>& as = std::nullopt) {
    int err_pipe[2], table_pipe[2];
    if (::pipe(err_pipe) != 0 || ::pipe(table_pipe) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        ::dup2(err_pipe[1], 2);
        ::close(err_pipe[0]);
        ::close(err_pipe[1]);
        ::close(table_pipe[0]);
        if (as && ::geteuid() == 0 &&
            (::setgroups(as->groups.size(), as->groups.data()) != 0 || ::setgid(as->gid) != 0 ||
             ::setuid(as->uid) != 0))
            ::_exit(no_unprivileged_user);
        ::alarm(20); // a watchdog for a hang, far beyond what any case takes
        body();
        const auto& t = game::score_table;
        const bool sent = ::write(table_pipe[1], t.data(), sizeof t) == sizeof t;
        ::_exit(sent ? 0 : 1);
    }
    ::close(err_pipe[1]);
    ::close(table_pipe[1]);
    outcome r;
    r.err = drain(err_pipe[0]);
    const std::string t = drain(table_pipe[0]);
    if (t.size() == sizeof r.scores) std::memcpy(r.scores.data(), t.data(), t.size());
    ::waitpid(pid, &r.status, 0);
    return r;
}

#define SKIP_IF_NO_UNPRIVILEGED_USER(r)                                                            \
    if (WIFEXITED((r).status) && WEXITSTATUS((r).status) == no_unprivileged_user)                  \
    GTEST_SKIP() << "running as root and cannot become the user nobody, so permission bits "       \
                    "cannot be tested here"

bytes encoded(const table& t) {
    const auto b = score_file::encode(t);
    return bytes(b.begin(), b.end());
}

void put(const fs::path& p, const bytes& b) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    ASSERT_TRUE(f.good()) << p;
}

bytes contents(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(f), {});
}

// Every name under the directory, links included, however deep.
std::set<std::string> names_under(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out.insert(e.path().lexically_relative(dir).string());
    return out;
}

class ScoreFile : public ::testing::Test {
  protected:
    void SetUp() override { game::score_table.fill(0); }
    void TearDown() override {
        // Give every directory back its write bit so that it can be removed.
        std::error_code ec;
        fs::permissions(here(), fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& e : fs::recursive_directory_iterator(here(), ec))
            if (!e.is_symlink(ec) && e.is_directory(ec))
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    const fs::path& here() const { return scratch.path(); }
    fs::path score_path() const { return here() / "scores.dat"; }

    harness::scratch_directory scratch;
};

// 21 distinct values, unsorted, with negatives and both extremes.
table odd_values() {
    return {7,      -1,  0x01020304, INT32_MIN, INT32_MAX, 42, -42, 1000000, 5, 0,         12345,
            -99999, 300, 2,          1,         65536,     -7, 8,   900,     3, 0x7A123456};
}

// ---------------------------------------------------------------------------
// Loading

struct load_case {
    const char* what;
    bytes file;
    table expected;
};

TEST_F(ScoreFile, LoadTakesTheValuesAsTheyStand) {
    const bytes full = encoded(odd_values());
    bytes one_more = full;
    one_more.push_back(0x99); // 85 bytes
    bytes longer = full;
    longer.insert(longer.end(), 116, 0xEE); // 200 bytes
    table last_three_bytes = odd_values();
    last_three_bytes[20] = 0x123456; // 56 34 12 of 0x7A123456, its high byte missing
    const load_case cases[] = {
        {"empty", {}, zeros()},
        {"6 bytes", {0x0A, 0x00, 0x00, 0x00, 0x2A, 0x00}, with_front({10, 42})},
        {"8 bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01}, with_front({-1, 0x01020304})},
        {"1 byte", {0x80}, with_front({128})},
        {"unsorted",
         {0x05, 0, 0, 0, 0x64, 0, 0, 0, 0xF9, 0xFF, 0xFF, 0xFF},
         with_front({5, 100, -7})},
        {"83 bytes", bytes(full.begin(), full.end() - 1), last_three_bytes},
        {"84 bytes", full, odd_values()},
        {"85 bytes", one_more, odd_values()},
        {"200 bytes", longer, odd_values()},
    };
    for (const auto& c : cases) {
        put(score_path(), c.file);
        const outcome r = in_child([] { load_scores(); });
        EXPECT_TRUE(r.exited_cleanly()) << c.what;
        EXPECT_EQ(r.scores, c.expected) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
        // The decoding alone, handed the whole file: an oversized one must not
        // write past the table either.
        table decoded{};
        score_file::decode(c.file, decoded);
        EXPECT_EQ(decoded, c.expected) << c.what;
    }
}

TEST_F(ScoreFile, LoadOfAShortFileLeavesTheEntriesAfterItAsTheyWere) {
    put(score_path(), {0x0A, 0x00, 0x00, 0x00, 0x2A, 0x00});
    game::score_table.fill(7);
    const outcome r = in_child([] { load_scores(); });
    EXPECT_EQ(r.scores, with_front({10, 42}, 7));
}

TEST_F(ScoreFile, LoadOfAHugeFileReadsOnlyTheTable) {
    put(score_path(), encoded(odd_values()));
    fs::resize_file(score_path(), std::uintmax_t{4} << 30); // 4 GiB, sparse
    const outcome r = in_child([] { load_scores(); });
    EXPECT_TRUE(r.exited_cleanly());
    EXPECT_EQ(r.scores, odd_values());
}

TEST_F(ScoreFile, LoadFollowsALinkToTheScores) {
    fs::create_directory(here() / "kept");
    put(here() / "kept" / "best.dat", {0x0A, 0x00, 0x00, 0x00});
    fs::create_symlink("kept/best.dat", score_path());
    const outcome r = in_child([] { load_scores(); });
    EXPECT_EQ(r.scores, with_front({10}));
    EXPECT_EQ(r.err, "");
}

// No file is the first run in a directory: nothing to say. A dangling link is
// no file either.
TEST_F(ScoreFile, LoadWithoutAFileLeavesTheTableAtZerosSilently) {
    for (const bool dangling_link : {false, true}) {
        if (dangling_link) fs::create_symlink("nowhere/scores.dat", score_path());
        const outcome r = in_child([] { load_scores(); });
        EXPECT_TRUE(r.exited_cleanly());
        EXPECT_EQ(r.scores, zeros());
        EXPECT_EQ(r.err, "");
    }
}

// Something is there but it is no score file: zeros, and one line that says
// so. A FIFO without a writer must not hang the start-up, and a device is
// never read.
TEST_F(ScoreFile, LoadOfSomethingUnreadableLeavesTheTableAtZerosAndSaysSo) {
    const std::pair<const char*, void (*)(const fs::path&)> cases[] = {
        {"directory", [](const fs::path& p) { fs::create_directory(p); }},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }},
        {"link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
    };
    for (const auto& [what, make] : cases) {
        fs::remove(score_path());
        make(score_path());
        const outcome r = in_child([] { load_scores(); });
        EXPECT_TRUE(r.exited_cleanly()) << what << ": status " << r.status;
        EXPECT_EQ(r.scores, zeros()) << what;
        EXPECT_EQ(r.err_lines(), 1u) << what << ": " << r.err;
        EXPECT_NE(r.err.find("scores.dat"), std::string::npos) << what << ": " << r.err;
    }
}

TEST_F(ScoreFile, LoadOfAFileWithoutReadPermissionLeavesTheTableAtZeros) {
    put(score_path(), encoded(odd_values()));
    fs::permissions(score_path(), fs::perms::owner_write);
    fs::permissions(here(), fs::perms::all);
    const outcome r = in_child([] { load_scores(); }, nobody);
    SKIP_IF_NO_UNPRIVILEGED_USER(r);
    EXPECT_TRUE(r.exited_cleanly());
    EXPECT_EQ(r.scores, zeros());
    EXPECT_EQ(r.err_lines(), 1u) << r.err;
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(ScoreFile, SaveWritesTheTableAs84LittleEndianBytes) {
    game::score_table = with_front({1, -2});
    game::score_table[20] = 0x01020304;
    const outcome r = in_child([] { save_scores(); });
    ASSERT_TRUE(r.exited_cleanly());
    EXPECT_EQ(r.err, "");
    bytes expected(84, 0);
    expected[0] = 0x01;
    std::fill(expected.begin() + 4, expected.begin() + 8, 0xFF);
    expected[4] = 0xFE;
    expected[80] = 0x04;
    expected[81] = 0x03;
    expected[82] = 0x02;
    expected[83] = 0x01;
    EXPECT_EQ(contents(score_path()), expected);
    EXPECT_EQ(names_under(here()), std::set<std::string>{"scores.dat"});
}

TEST_F(ScoreFile, ASavedTableLoadsBackIdentically) {
    for (const table& t : {odd_values(), falling_from_500(), zeros()}) {
        game::score_table = t;
        ASSERT_TRUE(in_child([] { save_scores(); }).exited_cleanly());
        game::score_table.fill(0);
        EXPECT_EQ(in_child([] { load_scores(); }).scores, t);
    }
}

// The next game over rewrites the file whole: a longer old file is cut to the
// table's length, and a file with its own permissions keeps them.
TEST_F(ScoreFile, SaveReplacesAnOldFileWhole) {
    put(score_path(), bytes(200, 0xEE));
    fs::permissions(score_path(),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    game::score_table = falling_from_500();
    const outcome r = in_child([] {
        add_score(250);
        save_scores();
    });
    ASSERT_TRUE(r.exited_cleanly());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(contents(score_path()), encoded(r.scores));
    EXPECT_EQ(r.scores[12], 260);
    EXPECT_EQ(r.scores[13], 250);
    EXPECT_EQ(fs::status(score_path()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(names_under(here()), std::set<std::string>{"scores.dat"});
}

// A failed save loses nothing: the table stays in memory for the rest of the
// run, the old file stays as it was, no temporary file stays behind, and one
// line says what happened.
void expect_a_failed_save(const outcome& r, const table& in_memory, const char* what) {
    EXPECT_TRUE(r.exited_cleanly()) << what << ": status " << r.status;
    EXPECT_EQ(r.scores, in_memory) << what;
    EXPECT_EQ(r.err_lines(), 1u) << what << ": " << r.err;
    EXPECT_NE(r.err.find("high scores"), std::string::npos) << what << ": " << r.err;
}

TEST_F(ScoreFile, AFailedWriteLeavesTheOldFileIntact) {
    const bytes old = encoded(odd_values());
    put(score_path(), old);
    game::score_table = falling_from_500();
    // Files may grow to 10 bytes only: the new contents fail part of the way,
    // like a disk that fills up under the save.
    const outcome r = in_child([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{10, 10};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(3);
        save_scores();
    });
    expect_a_failed_save(r, falling_from_500(), "file size limit");
    EXPECT_EQ(contents(score_path()), old);
    EXPECT_EQ(names_under(here()), std::set<std::string>{"scores.dat"});
}

// No signal may end the game in the middle of a save: under a limit on the
// size of files (ulimit -f) the write fails like one on a full disk, and the
// signal's default action is back in place afterwards.
TEST_F(ScoreFile, AFileSizeLimitFailsTheSaveWithoutEndingTheGame) {
    const bytes old = encoded(odd_values());
    put(score_path(), old);
    game::score_table = falling_from_500();
    const outcome r = in_child([] {
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0) ::_exit(3);
        save_scores();
        struct sigaction now {};
        if (::sigaction(SIGXFSZ, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) ::_exit(4);
    });
    expect_a_failed_save(r, falling_from_500(), "no file may grow");
    EXPECT_EQ(contents(score_path()), old);
    EXPECT_EQ(names_under(here()), std::set<std::string>{"scores.dat"});
}

// A game over takes the table as the file holds it now, which lacks this
// run's scores whose save failed: those are entered again, game after game,
// until a save keeps them all. Meanwhile another copy of the game saves its own
// table, and nothing either copy entered may be lost.
TEST_F(ScoreFile, TheScoresASaveLostAreEnteredAgainAtEachGameOver) {
    put(score_path(), encoded(with_front({1000, 5})));
    const outcome r = in_child([] {
        load_scores();
        std::signal(SIGXFSZ, SIG_IGN);
        const auto limit_files = [](rlim_t bytes) {
            rlimit now{};
            if (::getrlimit(RLIMIT_FSIZE, &now) != 0) ::_exit(3);
            now.rlim_cur = bytes;
            if (::setrlimit(RLIMIT_FSIZE, &now) != 0) ::_exit(3);
        };
        limit_files(10); // every save fails, like one into a full disk
        for (std::int32_t score = 10; score <= 100; score += 10) {
            if (score == 60) { // another copy saves its table
                limit_files(RLIM_INFINITY);
                std::string error;
                if (!files::write_all("scores.dat", score_file::encode(with_front({2000, 1000, 5})),
                                      error))
                    ::_exit(3);
                limit_files(10);
            }
            record_score(score);
        }
        limit_files(RLIM_INFINITY);
        record_score(1);
    });
    const table all = with_front({2000, 1000, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 5, 1});
    EXPECT_TRUE(r.exited_cleanly()) << r.status;
    EXPECT_EQ(r.err_lines(), 10u) << r.err;
    EXPECT_EQ(r.scores, all);
    EXPECT_EQ(contents(score_path()), encoded(all));
    EXPECT_EQ(names_under(here()), std::set<std::string>{"scores.dat"});
}

// Something by the score file's name that could not be read at start-up may
// hold scores the table lacks: the game over leaves it as it is, even where it
// could be replaced (a file anyone may write but nobody may read, in a
// directory anyone may write to), and the line said at start-up is the only
// one.
TEST_F(ScoreFile, WhatCouldNotBeReadAtStartUpIsNeverWrittenOver) {
    const bytes old = encoded(odd_values());
    const std::pair<const char*, void (*)(const fs::path&, const bytes&)> cases[] = {
        {"directory",
         [](const fs::path& p, const bytes& b) {
             fs::create_directory(p);
             put(p / "inside", b);
         }},
        {"FIFO", [](const fs::path& p, const bytes&) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }},
        {"file nobody may read",
         [](const fs::path& p, const bytes& b) {
             put(p, b);
             fs::permissions(p, fs::perms::owner_write | fs::perms::group_write |
                                    fs::perms::others_write);
         }},
    };
    fs::permissions(here(), fs::perms::all);
    for (const auto& [what, make] : cases) {
        fs::remove_all(score_path());
        make(score_path(), old);
        const auto names_before = names_under(here());
        const auto type_before = fs::symlink_status(score_path()).type();
        const outcome r = in_child(
            [] {
                load_scores();
                add_score(600);
                save_scores();
            },
            nobody);
        SKIP_IF_NO_UNPRIVILEGED_USER(r);
        EXPECT_TRUE(r.exited_cleanly()) << what << ": status " << r.status;
        EXPECT_EQ(r.scores, with_front({600})) << what;
        EXPECT_EQ(r.err_lines(), 1u) << what << ": " << r.err;
        EXPECT_NE(r.err.find("scores.dat"), std::string::npos) << what << ": " << r.err;
        EXPECT_EQ(names_under(here()), names_before) << what;
        const auto type = fs::symlink_status(score_path()).type();
        EXPECT_EQ(type, type_before) << what;
        if (type == fs::file_type::regular) {
            EXPECT_EQ(contents(score_path()), old) << what;
        } else if (type == fs::file_type::directory) {
            EXPECT_EQ(contents(score_path() / "inside"), old) << what;
        }
    }
}

TEST_F(ScoreFile, SaveIntoADirectoryThatIsGoneKeepsTheTableInMemory) {
    fs::create_directory(here() / "gone");
    const outcome r = in_child([&] {
        if (::chdir((here() / "gone").c_str()) != 0 || ::rmdir((here() / "gone").c_str()) != 0)
            ::_exit(3);
        game::score_table = falling_from_500();
        save_scores();
    });
    expect_a_failed_save(r, falling_from_500(), "removed directory");
    EXPECT_TRUE(names_under(here()).empty());
}

TEST_F(ScoreFile, SaveIntoAReadOnlyDirectoryWithoutAFileKeepsTheTableInMemory) {
    fs::permissions(here(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    game::score_table = falling_from_500();
    const outcome r = in_child([] { save_scores(); }, nobody);
    SKIP_IF_NO_UNPRIVILEGED_USER(r);
    expect_a_failed_save(r, falling_from_500(), "read-only directory");
    EXPECT_TRUE(names_under(here()).empty());
}

// The directory takes no new file, but the score file in it is writable: it is
// written in place, the only way to save anything there.
TEST_F(ScoreFile, SaveIntoAReadOnlyDirectoryWritesAWritableFileInPlace) {
    put(score_path(), bytes(200, 0xEE));
    fs::permissions(score_path(), fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                                     fs::perms::others_exec));
    fs::permissions(here(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    game::score_table = odd_values();
    const outcome r = in_child([] { save_scores(); }, nobody);
    SKIP_IF_NO_UNPRIVILEGED_USER(r);
    ASSERT_TRUE(r.exited_cleanly());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(contents(score_path()), encoded(odd_values()));
    EXPECT_EQ(names_under(here()), std::set<std::string>{"scores.dat"});
}

// A score file made read-only on purpose is left alone, even where the
// directory would let it be replaced.
TEST_F(ScoreFile, SaveLeavesAWriteProtectedFileAlone) {
    const bytes old = encoded(odd_values());
    put(score_path(), old);
    fs::permissions(score_path(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(here(), fs::perms::all);
    game::score_table = falling_from_500();
    const outcome r = in_child([] { save_scores(); }, nobody);
    SKIP_IF_NO_UNPRIVILEGED_USER(r);
    expect_a_failed_save(r, falling_from_500(), "write-protected file");
    EXPECT_EQ(contents(score_path()), old);
    EXPECT_EQ(names_under(here()), std::set<std::string>{"scores.dat"});
}

TEST_F(ScoreFile, SaveOverSomethingThatIsNoScoreFileChangesNothing) {
    const std::pair<const char*, void (*)(const fs::path&)> cases[] = {
        {"directory", [](const fs::path& p) { fs::create_directory(p); }},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }},
        {"link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
        {"link into a missing directory",
         [](const fs::path& p) { fs::create_symlink("missing/scores.dat", p); }},
    };
    game::score_table = falling_from_500();
    for (const auto& [what, make] : cases) {
        fs::remove(score_path());
        make(score_path());
        const auto type_before = fs::symlink_status(score_path()).type();
        const outcome r = in_child([] { save_scores(); });
        expect_a_failed_save(r, falling_from_500(), what);
        EXPECT_EQ(fs::symlink_status(score_path()).type(), type_before) << what;
        EXPECT_EQ(names_under(here()), std::set<std::string>{"scores.dat"}) << what;
    }
}

// A score file kept elsewhere through a link (or a chain of them) stays linked:
// the file at the end of the chain is the one replaced, in its own directory.
TEST_F(ScoreFile, SaveThroughALinkKeepsTheLink) {
    fs::create_directories(here() / "kept" / "deeper");
    put(here() / "kept" / "deeper" / "best.dat", bytes(8, 0xEE));
    fs::create_symlink("deeper/best.dat", here() / "kept" / "link");
    fs::create_symlink("kept/link", score_path());
    game::score_table = odd_values();
    const outcome r = in_child([] { save_scores(); });
    ASSERT_TRUE(r.exited_cleanly());
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::is_symlink(score_path()));
    EXPECT_EQ(fs::read_symlink(score_path()), "kept/link");
    EXPECT_TRUE(fs::is_symlink(here() / "kept" / "link"));
    EXPECT_EQ(contents(here() / "kept" / "deeper" / "best.dat"), encoded(odd_values()));
    EXPECT_EQ(names_under(here()), (std::set<std::string>{"scores.dat", "kept", "kept/link",
                                                          "kept/deeper", "kept/deeper/best.dat"}));
}

// A link whose file does not exist yet gets its file.
TEST_F(ScoreFile, SaveThroughADanglingLinkCreatesItsFile) {
    fs::create_directory(here() / "kept");
    fs::create_symlink(here() / "kept" / "best.dat", score_path()); // absolute
    game::score_table = odd_values();
    const outcome r = in_child([] { save_scores(); });
    ASSERT_TRUE(r.exited_cleanly());
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::is_symlink(score_path()));
    EXPECT_EQ(contents(here() / "kept" / "best.dat"), encoded(odd_values()));
    EXPECT_EQ(names_under(here()), (std::set<std::string>{"scores.dat", "kept", "kept/best.dat"}));
    game::score_table.fill(0);
    EXPECT_EQ(in_child([] { load_scores(); }).scores, odd_values());
}

// A score file kept on another file system (a link into /dev/shm here, where
// the scratch directory is not): the temporary file must be made beside the
// file itself, as a rename cannot cross from one file system to another.
TEST_F(ScoreFile, SaveThroughALinkToAnotherFileSystemReplacesTheFileThere) {
    std::string name = "/dev/shm/voltrane-test-XXXXXX";
    if (!::mkdtemp(name.data())) GTEST_SKIP() << "no /dev/shm to make a folder in";
    const fs::path elsewhere = name;
    struct remove_elsewhere {
        fs::path p;
        ~remove_elsewhere() {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } cleanup{elsewhere};
    struct stat a, b;
    ASSERT_EQ(::stat(here().c_str(), &a), 0);
    ASSERT_EQ(::stat(elsewhere.c_str(), &b), 0);
    if (a.st_dev == b.st_dev)
        GTEST_SKIP() << here() << " and " << elsewhere << " are on the same file system";

    for (const bool file_there : {true, false}) {
        const char* what = file_there ? "a file there" : "a dangling link";
        fs::remove(score_path());
        fs::remove(elsewhere / "best.dat");
        if (file_there) put(elsewhere / "best.dat", encoded(with_front({15})));
        fs::create_symlink(elsewhere / "best.dat", score_path());
        const outcome r = in_child([] {
            load_scores();
            record_score(150);
        });
        const table expected = file_there ? with_front({150, 15}) : with_front({150});
        EXPECT_TRUE(r.exited_cleanly()) << what;
        EXPECT_EQ(r.err, "") << what;
        EXPECT_TRUE(fs::is_symlink(score_path())) << what;
        EXPECT_EQ(contents(elsewhere / "best.dat"), encoded(expected)) << what;
        EXPECT_EQ(names_under(here()), std::set<std::string>{"scores.dat"}) << what;
        EXPECT_EQ(names_under(elsewhere), std::set<std::string>{"best.dat"}) << what;
    }
}

// In a folder that a group of players shares (0775, the score file 0664 in
// their group), each player's save keeps the file in that group with its
// permissions, so the next player can still save. A player outside the group,
// who may write the file only because anyone may, cannot give a new file that
// group: the file is written where it is and stays as it was.
TEST_F(ScoreFile, SaveKeepsTheFileInItsGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make players of other users and groups";
    constexpr gid_t players = 4242;
    const account alice{4243, 4243, {players}}, bob{4244, 4244, {players}};
    struct shared_case {
        const char* what;
        fs::perms folder, file;
        std::vector<account> saves;
    };
    const shared_case cases[] = {
        {"two players of the group", fs::perms(0775), fs::perms(0664), {alice, bob, alice}},
        {"a player outside the group", fs::perms(0777), fs::perms(0666), {nobody, alice}},
    };
    fs::permissions(here(), fs::perms(0755));
    for (const auto& c : cases) {
        const fs::path shared = here() / "shared";
        fs::remove_all(shared);
        fs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), 0, players), 0);
        fs::permissions(shared, c.folder);
        const fs::path file = shared / "scores.dat";
        put(file, encoded(zeros()));
        ASSERT_EQ(::chown(file.c_str(), 0, players), 0);
        fs::permissions(file, c.file);
        table expected = zeros();
        std::int32_t score = 0;
        for (const account& player : c.saves) {
            score += 10;
            expected = with_front({score});
            const outcome r = in_child(
                [&] {
                    if (::chdir(shared.c_str()) != 0) ::_exit(3);
                    game::score_table = with_front({score});
                    save_scores();
                },
                player);
            EXPECT_TRUE(r.exited_cleanly()) << c.what << ", player " << player.uid;
            EXPECT_EQ(r.err, "") << c.what << ", player " << player.uid;
            struct stat st;
            ASSERT_EQ(::stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_gid, players) << c.what << ", player " << player.uid;
            EXPECT_EQ(fs::status(file).permissions(), c.file)
                << c.what << ", player " << player.uid;
            EXPECT_EQ(contents(file), encoded(expected)) << c.what << ", player " << player.uid;
            EXPECT_EQ(names_under(shared), std::set<std::string>{"scores.dat"}) << c.what;
        }
    }
}

// ---------------------------------------------------------------------------
// Two copies of the game in one directory

// Another copy's game over writes the file between this copy's start-up and
// its own game over; nothing either of them entered may be lost.
TEST_F(ScoreFile, AGameOverEntersItsScoreIntoTheFileAsItStandsNow) {
    struct merge_case {
        const char* what;
        table at_start;  // the file when this copy started (none: missing)
        table meanwhile; // the file at its game over, written by the other copy
        bool file_now;   // false: the file is gone by then
        std::int32_t score;
        table merged;
    };
    const merge_case cases[] = {
        {"another copy's 15 and this one's 150", zeros(), with_front({15}), true, 150,
         with_front({150, 15})},
        {"the same score twice", with_front({100}), with_front({100, 100}), true, 100,
         with_front({100, 100, 100})},
        {"the other copy's better table", falling_from_500(), with_front({900, 800}, 700), true,
         750, with_front({900, 800, 750}, 700)},
        {"a file removed meanwhile: this run's table stands",
         with_front({40}),
         {},
         false,
         10,
         with_front({40, 10})},
    };
    for (const auto& c : cases) {
        fs::remove(score_path());
        put(score_path(), encoded(c.at_start));
        const merge_case* here_case = &c;
        const fs::path file = score_path();
        const outcome r = in_child([here_case, file] {
            load_scores();
            fs::remove(file);
            if (here_case->file_now) put(file, encoded(here_case->meanwhile));
            record_score(here_case->score);
        });
        EXPECT_TRUE(r.exited_cleanly()) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
        EXPECT_EQ(r.scores, c.merged) << c.what << ": the table the title shows";
        EXPECT_EQ(contents(score_path()), encoded(c.merged)) << c.what;
        EXPECT_EQ(names_under(here()), std::set<std::string>{"scores.dat"}) << c.what;
    }
}

// A platform whose files live only in memory (the browser) keeps the score
// file in a store of its own, which another copy of the game (another tab)
// may change at any time: every read and every game over must start from the
// store's copy, and every save must reach it.
std::map<std::string, bytes>& store() {
    static std::map<std::string, bytes> kept;
    return kept;
}

// While it lives, the score file is mirrored in store(): fetched from it before
// each read and saved into it after each write, which the store refuses while
// store_refuses is set.
bool store_refuses = false;
struct mirrored_in_store {
    mirrored_in_store() {
        store().clear();
        store_refuses = false;
        files::set_mirror({[](const std::string& name) {
                               const auto it = store().find(name);
                               if (it != store().end()) put(name, it->second);
                           },
                           [](const std::string& name, std::string& error) {
                               if (store_refuses) {
                                   error = "the store is full";
                                   return false;
                               }
                               store()[name] = contents(name);
                               return true;
                           }});
    }
    ~mirrored_in_store() { files::set_mirror({}); }
    mirrored_in_store(const mirrored_in_store&) = delete;
    mirrored_in_store& operator=(const mirrored_in_store&) = delete;
};

TEST_F(ScoreFile, AScoreFileKeptElsewhereIsTakenFromThereAndSavedThere) {
    const mirrored_in_store mirror;

    store()["scores.dat"] = encoded(with_front({900}));
    load_scores();
    EXPECT_EQ(game::score_table, with_front({900}));

    // Another copy enters 50 into the store while this one plays.
    store()["scores.dat"] = encoded(with_front({900, 50}));
    record_score(100);
    EXPECT_EQ(game::score_table, with_front({900, 100, 50}));
    EXPECT_EQ(store()["scores.dat"], encoded(with_front({900, 100, 50})));
    EXPECT_EQ(contents(score_path()), encoded(with_front({900, 100, 50})));
}

// A store that refuses the bytes (the browser's, when it keeps nothing for
// the page or is full) while it still hands its old copy back: the scores it
// refused are entered again at the next game over, until it takes them.
TEST_F(ScoreFile, TheScoresAStoreRefusedAreEnteredAgainAtTheNextGameOver) {
    const mirrored_in_store mirror;

    store()["scores.dat"] = encoded(with_front({900}));
    load_scores();
    store_refuses = true;
    record_score(100);
    record_score(50);
    EXPECT_EQ(game::score_table, with_front({900, 100, 50}));
    EXPECT_EQ(store()["scores.dat"], encoded(with_front({900})));
    store_refuses = false;
    record_score(10);
    EXPECT_EQ(game::score_table, with_front({900, 100, 50, 10}));
    EXPECT_EQ(store()["scores.dat"], encoded(with_front({900, 100, 50, 10})));
}

TEST_F(ScoreFile, AGameOverThroughALinkMergesIntoTheLinkedFileAndKeepsTheLink) {
    fs::create_directory(here() / "kept");
    fs::create_symlink("kept/real.dat", score_path());
    put(here() / "kept" / "real.dat", encoded(with_front({15})));
    const outcome r = in_child([] { record_score(150); });
    EXPECT_TRUE(r.exited_cleanly());
    EXPECT_EQ(r.scores, with_front({150, 15}));
    EXPECT_TRUE(fs::is_symlink(score_path()));
    EXPECT_EQ(contents(here() / "kept" / "real.dat"), encoded(with_front({150, 15})));
    EXPECT_EQ(names_under(here()), (std::set<std::string>{"kept", "kept/real.dat", "scores.dat"}));
}

// Something that was a file at start-up but cannot be read at the game over:
// the score stays in memory, nothing on disk changes, and one line says so.
TEST_F(ScoreFile, AGameOverThatCannotReadTheFileAgainWritesNothing) {
    const outcome r = in_child([] {
        load_scores(); // no file yet
        fs::create_directory("scores.dat");
        record_score(150);
    });
    EXPECT_TRUE(r.exited_cleanly());
    EXPECT_EQ(r.scores, with_front({150}));
    EXPECT_EQ(r.err_lines(), 1u) << r.err;
    EXPECT_NE(r.err.find("high scores"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_directory(score_path()));
    EXPECT_EQ(names_under(here()), std::set<std::string>{"scores.dat"});
}

// The first game over in a directory holds a file it had to create; when the
// save then fails, no empty file stays behind.
TEST_F(ScoreFile, AFailedFirstSaveLeavesNoFileBehind) {
    const outcome r = in_child([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{10, 10};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(3);
        record_score(150);
    });
    expect_a_failed_save(r, with_front({150}), "file size limit");
    EXPECT_TRUE(names_under(here()).empty());
}

// Whether the process has a file descriptor open on that very file.
enum class open_on { yes, no, cannot_tell };
open_on has_open(pid_t pid, const struct stat& file) {
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code ec;
    fs::directory_iterator it(fds, ec);
    if (ec) return open_on::cannot_tell;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        struct stat st;
        if (::stat(it->path().c_str(), &st) == 0 && st.st_dev == file.st_dev &&
            st.st_ino == file.st_ino)
            return open_on::yes;
    }
    return open_on::no;
}

// While one copy saves, another copy's game over waits for it. The save
// replaces the file by a new one, which the first copy (at its next game over,
// say) then holds in turn: the waiter must hold the file that bears the name
// once its turn comes, not the old one it opened, or both would save at once
// and one of the two scores would be lost.
TEST_F(ScoreFile, AGameOverHoldsTheFileThatBearsTheNameOnceItsTurnComes) {
    constexpr int no_proc = 6, waiter_failed = 4;
    put(score_path(), encoded(zeros()));
    const outcome r = in_child([] {
        struct stat old_file, new_file;
        const int old_fd = ::open("scores.dat", O_RDONLY | O_CLOEXEC);
        if (old_fd < 0 || ::flock(old_fd, LOCK_EX) != 0 || ::fstat(old_fd, &old_file) != 0)
            ::_exit(3);
        const pid_t waiter = ::fork();
        if (waiter == 0) {
            ::close(old_fd); // the hold stays with the other copy
            record_score(150);
            ::_exit(0);
        }
        // Until the waiter has the file open: nothing but its hold opens it.
        for (open_on o; (o = has_open(waiter, old_file)) != open_on::yes;) {
            if (o == open_on::cannot_tell) {
                ::kill(waiter, SIGKILL);
                ::_exit(no_proc);
            }
            ::usleep(1000);
        }
        // This copy saves 15, replacing the file, holds the new file as its
        // next game over would, and only then lets the old one go. The new
        // file is held before it takes the name, so the waiter, trying again
        // and again, cannot slip in between the replace and the hold.
        std::string error;
        if (!files::write_all("scores.new", score_file::encode(with_front({15})), error))
            ::_exit(3);
        const int new_fd = ::open("scores.new", O_RDONLY | O_CLOEXEC);
        if (new_fd < 0 || ::flock(new_fd, LOCK_EX | LOCK_NB) != 0 ||
            ::fstat(new_fd, &new_file) != 0 || ::rename("scores.new", "scores.dat") != 0)
            ::_exit(3);
        ::close(old_fd);
        // The waiter now either waits for the new file or, holding the old one,
        // goes on with its save at once.
        int status = 0;
        bool ended = false;
        while (!ended && has_open(waiter, new_file) != open_on::yes) {
            ended = ::waitpid(waiter, &status, WNOHANG) == waiter;
            if (!ended) ::usleep(1000);
        }
        if (!files::write_all("scores.dat", score_file::encode(with_front({20, 15})), error))
            ::_exit(3);
        ::close(new_fd);
        if (!ended) ::waitpid(waiter, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ::_exit(waiter_failed);
        game::score_table.fill(0);
        load_scores();
    });
    if (WIFEXITED(r.status) && WEXITSTATUS(r.status) == no_proc)
        GTEST_SKIP() << "no /proc/<pid>/fd to see the other copy wait";
    EXPECT_TRUE(r.exited_cleanly()) << r.status;
    EXPECT_EQ(r.err, "") << "the waiter gave up: the hold took far too long";
    EXPECT_EQ(r.scores, with_front({150, 20, 15}));
    EXPECT_EQ(contents(score_path()), encoded(with_front({150, 20, 15})));
    EXPECT_EQ(names_under(here()), std::set<std::string>{"scores.dat"});
}

// A holder that never lets go (a copy stopped in the middle of its save, a
// program that syncs the folder) cannot freeze the game over: after a few
// seconds the table is saved without the hold, and one line says so.
TEST_F(ScoreFile, AGameOverDoesNotWaitForeverForTheFile) {
    put(score_path(), encoded(with_front({15})));
    const int fd = ::open(score_path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const outcome r = in_child([] {
        load_scores();
        record_score(150);
    });
    ::close(fd);
    EXPECT_TRUE(r.exited_cleanly()) << "status " << r.status;
    EXPECT_EQ(r.scores, with_front({150, 15}));
    EXPECT_EQ(contents(score_path()), encoded(with_front({150, 15})));
    EXPECT_EQ(r.err_lines(), 1u) << r.err;
    EXPECT_NE(r.err.find("scores.dat"), std::string::npos) << r.err;
    EXPECT_EQ(names_under(here()), std::set<std::string>{"scores.dat"});
}

// A process id that belonged to a process which has ended since.
pid_t a_dead_pid() {
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    if (dead > 0) ::waitpid(dead, nullptr, 0);
    return dead;
}

// A temporary file as a save leaves it, last written `age` ago.
void put_temporary(const fs::path& p, std::chrono::seconds age) {
    put(p, {1, 2, 3});
    fs::last_write_time(p, fs::file_time_type::clock::now() - age);
}

constexpr std::chrono::seconds an_hour{3600}, a_moment{1};

// A save killed between creating its temporary file and renaming it leaves
// ".scores.dat.<pid>-<n>.tmp" behind; start-up clears those of processes that
// are gone, once nothing has written them for a long while, and leaves a
// living process's alone, as well as every other name. A recent one may be a
// save going on in another PID namespace or on another machine, where its
// process id means nothing here.
TEST_F(ScoreFile, StartUpRemovesTheTemporariesOfSavesLongGone) {
    const pid_t dead = a_dead_pid();
    ASSERT_GT(dead, 0);
    const std::string d = std::to_string(dead);
    const std::string alive = std::to_string(::getpid()); // this test, the child's parent
    fs::create_directory(here() / "kept");
    fs::create_symlink("kept/real.dat", here() / "linked.dat");
    const std::vector<std::string> gone = {".scores.dat." + d + "-0.tmp",
                                           ".scores.dat." + d + "-17.tmp"};
    const std::vector<std::string> stay = {
        ".scores.dat." + alive + "-0.tmp", ".scores.dat." + d + ".tmp",
        ".scores.dat." + d + "-0.tmp.bak", ".scores.dat." + d + "-x.tmp",
        ".other.dat." + d + "-0.tmp",      "scores.dat." + d + "-0.tmp",
        ".scores.dat.-" + d + "-0.tmp",    ".linked.dat." + d + "-0.tmp",
    };
    for (const auto& n : gone)
        put_temporary(here() / n, an_hour);
    for (const auto& n : stay)
        put_temporary(here() / n, an_hour);
    const std::string recent = ".scores.dat." + d + "-5.tmp";
    put_temporary(here() / recent, a_moment);
    fs::create_directory(here() / (".scores.dat." + d + "-1.tmp")); // not a file of ours
    fs::last_write_time(here() / (".scores.dat." + d + "-1.tmp"),
                        fs::file_time_type::clock::now() - an_hour);
    put(score_path(), encoded(with_front({15})));
    // Beside the file a link leads to, where that link's saves put them.
    put(here() / "kept" / "real.dat", encoded(with_front({15})));
    put_temporary(here() / "kept" / (".real.dat." + d + "-0.tmp"), an_hour);
    put_temporary(here() / "kept" / (".real.dat." + alive + "-2.tmp"), an_hour);

    const outcome r = in_child([] { load_scores(); });
    EXPECT_TRUE(r.exited_cleanly());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.scores, with_front({15}));
    for (const auto& n : gone)
        EXPECT_FALSE(fs::exists(here() / n)) << n;
    for (const auto& n : stay)
        EXPECT_TRUE(fs::exists(here() / n)) << n;
    EXPECT_TRUE(fs::exists(here() / recent)) << "a save still going on elsewhere";
    EXPECT_TRUE(fs::is_directory(here() / (".scores.dat." + d + "-1.tmp")));

    // The same start-up where scores.dat is reached through a link.
    fs::remove(score_path());
    fs::create_symlink("linked.dat", score_path());
    EXPECT_TRUE(in_child([] { load_scores(); }).exited_cleanly());
    EXPECT_FALSE(fs::exists(here() / "kept" / (".real.dat." + d + "-0.tmp")));
    EXPECT_TRUE(fs::exists(here() / "kept" / (".real.dat." + alive + "-2.tmp")));
    EXPECT_TRUE(fs::exists(here() / (".linked.dat." + d + "-0.tmp")));
}

// Every save writes its temporary while it holds the score file, so one that
// holds it now may be writing one, however old its name looks: start-up leaves
// them all alone then, and the next start-up clears them.
TEST_F(ScoreFile, StartUpLeavesTheTemporariesAloneWhileAnotherCopyHoldsTheFile) {
    const std::string tmp = ".scores.dat." + std::to_string(a_dead_pid()) + "-0.tmp";
    put_temporary(here() / tmp, an_hour);
    put(score_path(), encoded(with_front({15})));
    const int fd = ::open(score_path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const outcome held = in_child([] { load_scores(); });
    ::close(fd);
    EXPECT_TRUE(held.exited_cleanly());
    EXPECT_EQ(held.scores, with_front({15}));
    EXPECT_TRUE(fs::exists(here() / tmp));

    EXPECT_TRUE(in_child([] { load_scores(); }).exited_cleanly());
    EXPECT_FALSE(fs::exists(here() / tmp));
}

// A process that exists but belongs to another user cannot be signalled (EPERM),
// yet it is alive and may be saving: its temporary stays. Only a player who is
// not root meets this, so the start-up runs as the user nobody, in a folder it
// may remove files from, beside a temporary named after process 1 (root's).
TEST_F(ScoreFile, StartUpLeavesTheTemporaryOfAnotherUsersLivingProcess) {
    struct stat init;
    if (::stat("/proc/1", &init) != 0 || init.st_uid == nobody.uid)
        GTEST_SKIP() << "process 1 is nobody's, or cannot be looked at";
    const std::string living = ".scores.dat.1-0.tmp";
    const std::string dead = ".scores.dat." + std::to_string(a_dead_pid()) + "-0.tmp";
    put_temporary(here() / living, an_hour);
    put_temporary(here() / dead, an_hour);
    put(score_path(), encoded(with_front({15})));
    fs::permissions(here(), fs::perms::all);
    if (::geteuid() != 0 && ::geteuid() == init.st_uid)
        GTEST_SKIP() << "this user owns process 1 and may signal it";
    const outcome r = in_child([] { load_scores(); }, nobody);
    SKIP_IF_NO_UNPRIVILEGED_USER(r);
    EXPECT_TRUE(r.exited_cleanly());
    EXPECT_EQ(r.scores, with_front({15}));
    EXPECT_TRUE(fs::exists(here() / living)) << "a living process's save was taken away";
    EXPECT_FALSE(fs::exists(here() / dead)) << "the clean-up did not run at all";
}

// ---------------------------------------------------------------------------
// The whole game

using StartUpScores = harness::game_test;

TEST_F(StartUpScores, StartUpLoadsTheTableFromTheWorkingDirectory) {
    EXPECT_EQ(game::score_table, zeros()); // an empty directory: the first run
    EXPECT_TRUE(names_under(scratch.path()).empty()) << "start-up writes nothing";
    put(scratch.path() / "scores.dat", {0x05, 0, 0, 0, 0x64, 0, 0, 0, 0xF9, 0xFF, 0xFF, 0xFF});
    restart(1700000000123ULL);
    EXPECT_EQ(game::score_table, with_front({5, 100, -7})); // as it stands, unsorted
}

} // namespace
