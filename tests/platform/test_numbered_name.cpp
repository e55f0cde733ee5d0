// Names numbered by the date and time: they sort in the order the files were
// made, and a new one carries on from the highest of its second.
#include "platform/numbered_name.h"
#include "support/harness.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(NumberedName, SortsInTheOrderMade) {
    const std::vector<std::string> made = {
        numbered_name::name("", {2026, 9, 30, 23, 59, 59}, 1, ".png"),
        numbered_name::name("", {2026, 10, 1, 0, 0, 0}, 1, ".png"),
        numbered_name::name("", {2026, 10, 1, 0, 0, 0}, 2, ".png"),
        numbered_name::name("", {2026, 10, 1, 0, 0, 0}, 10, ".png"),
        numbered_name::name("", {2026, 10, 1, 9, 5, 7}, 1, ".png"),
        numbered_name::name("", {2026, 10, 1, 10, 0, 0}, 1, ".png"),
    };
    EXPECT_EQ(made[0], "2026-09-30_23-59-59_01.png");
    EXPECT_EQ(numbered_name::stem("game_", {2026, 12, 16, 14, 5, 9}), "game_2026-12-16_14-05-09");
    EXPECT_TRUE(std::is_sorted(made.begin(), made.end()));
    EXPECT_EQ(std::adjacent_find(made.begin(), made.end()), made.end());
}

// Tries names as make_new does, writing each it is given that is free.
struct maker {
    std::vector<std::string> tried;
    files::new_file_status operator()(const std::string& path) {
        tried.push_back(path);
        if (std::ifstream(path)) return files::new_file_status::taken;
        std::ofstream(path) << "x";
        return files::new_file_status::ok;
    }
};

TEST(NumberedName, ANewFileCarriesOnFromTheHighestOfItsSecond) {
    harness::scratch_directory dir;
    const numbered_name::moment t{2026, 12, 16, 14, 5, 9};
    const std::string folder = dir.path().string();
    auto at = [&](int n) { return folder + "/" + numbered_name::name("p_", t, n, ".x"); };
    // 03 is there (01 and 02 were removed since), and so is 04 by the time it
    // is tried; other seconds and suffixes do not count.
    std::ofstream(at(3)) << "x";
    std::ofstream(folder + "/" + numbered_name::name("p_", t, 7, ".y")) << "x";
    std::ofstream(folder + "/" + numbered_name::name("p_", {2026, 12, 16, 14, 5, 8}, 9, ".x"))
        << "x";
    maker m;
    std::string path;
    auto taken_4 = [&](const std::string& p) {
        if (m.tried.empty()) std::ofstream(at(4)) << "x";
        return m(p);
    };
    EXPECT_EQ(numbered_name::make_new(folder, "p_", t, ".x", taken_4, path),
              files::new_file_status::ok);
    EXPECT_EQ(m.tried, (std::vector<std::string>{at(4), at(5)}));
    EXPECT_EQ(path, at(5));
}

TEST(NumberedName, AFullSecondIsTakenAndAFailureEndsTheTrying) {
    harness::scratch_directory dir;
    const numbered_name::moment t{2026, 1, 2, 3, 4, 5};
    const std::string folder = dir.path().string();
    std::ofstream(folder + "/" + numbered_name::name("", t, 98, ".x")) << "x";
    maker m;
    std::string path;
    EXPECT_EQ(numbered_name::make_new(folder, "", t, ".x", std::ref(m), path),
              files::new_file_status::ok);
    EXPECT_EQ(path, folder + "/" + numbered_name::name("", t, 99, ".x"));
    m.tried.clear();
    EXPECT_EQ(numbered_name::make_new(folder, "", t, ".x", std::ref(m), path),
              files::new_file_status::taken);
    EXPECT_TRUE(m.tried.empty()) << "no name past 99 is tried";

    int calls = 0;
    auto failing = [&](const std::string&) {
        ++calls;
        return files::new_file_status::failed;
    };
    EXPECT_EQ(numbered_name::make_new(folder, "", {2026, 1, 2, 3, 4, 6}, ".x", failing, path),
              files::new_file_status::failed);
    EXPECT_EQ(calls, 1);
}

} // namespace
