// The scratch folder a playback, a test or a benchmark runs in: entered while
// it lives, then left and removed with everything written into it.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(ScratchFolder, IsEnteredWhileItLivesAndRemovedWithItsContentsAfter) {
    const fs::path before = fs::current_path();
    fs::path made;
    {
        // Destroyed in reverse order, so second goes first, while the folder it was entered from
        // still exists; first then leads back to the starting folder.
        files::scratch_folder first, second;
        std::string error;
        ASSERT_TRUE(first.enter("voltrane-scratch-test-", error)) << error;
        made = first.path();
        EXPECT_EQ(fs::current_path(), made);
        EXPECT_EQ(made.parent_path(), fs::temp_directory_path());
        EXPECT_TRUE(made.filename().string().starts_with("voltrane-scratch-test-"));
        EXPECT_TRUE(fs::is_empty(made));
        // Relative names land in the scratch folder because it is now the working folder. The file
        // inside a subfolder means removal has to be recursive.
        std::ofstream("scores.dat") << "left by a game over";
        fs::create_directory("inner");
        std::ofstream("inner/more") << "x";

        ASSERT_TRUE(second.enter("voltrane-scratch-test-", error)) << error;
        EXPECT_NE(second.path(), made) << "each is fresh";
        EXPECT_TRUE(fs::is_empty(second.path()));
    }
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_FALSE(fs::exists(made));
}

TEST(ScratchFolder, OneThatCannotBeMadeSaysWhyAndLeavesTheWorkingFolderAlone) {
    const fs::path before = fs::current_path();
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer getenv returned. An empty optional
    // means the variable was unset, which differs from set but empty.
    const std::optional<std::string> kept = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TMPDIR", "/nonexistent/voltrane-scratch", 1);
    {
        files::scratch_folder s;
        std::string error;
        EXPECT_FALSE(s.enter("voltrane-scratch-test-", error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(s.path().empty());
        // Checked while s is alive, and again after its destructor has run, since destroying a
        // folder that was never entered must not move the process either.
        EXPECT_EQ(fs::current_path(), before);
    }
    if (kept)
        ::setenv("TMPDIR", kept->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(fs::current_path(), before);
}

} // namespace
