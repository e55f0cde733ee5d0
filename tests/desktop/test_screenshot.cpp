// F12 keepsakes: the picture on the screen saved as a PNG file into the
// player's pictures folder, and how that folder is found.
#include "draw/draw.h"
#include "draw/frame.h"
#include "platform/assets.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/places.h"
#include "platform/screenshot.h"
#include "platform/sdl_internal.h"
#include "platform/tape.h"
#include "shell/pause_screen.h"
#include "support/events.h"
#include "support/harness.h"
#include "support/window_paths.h"

#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---- Where the pictures go ----

struct user_dirs_case {
    const char* what;
    const char* text;
    const char* want; // with the home folder /home/ann
};

TEST(PicturesFolder, ReadFromTheUserDirsFile) {
    const user_dirs_case cases[] = {
        {"the desktop's own line", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures"},
        {"a translated name among others, comments and blanks",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n",
         "/home/ann/Bilder"},
        {"an absolute path, trailing slash dropped", "XDG_PICTURES_DIR=\"/srv/shots/\"",
         "/srv/shots"},
        {"the last line counts", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n",
         "/home/ann/B"},
        {"$HOME alone: the home folder", "XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ann"},
        {"a relative path is no folder", "XDG_PICTURES_DIR=\"Pictures\"\n", ""},
        {"nothing else is expanded", "XDG_PICTURES_DIR=\"$HOMEX/Pictures\"\n", ""},
        {"no closing quote", "XDG_PICTURES_DIR=\"$HOME/Pictures\n", ""},
        {"a commented line", "# XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""},
        {"another folder only", "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(places::pictures_from_user_dirs(c.text, "/home/ann"), c.want) << c.what;
}

// Sets environment variables for the length of a test, and puts back what was there.
class environment {
  public:
    void set(const char* name, const std::string& value) {
        keep(name);
        ::setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        keep(name);
        ::unsetenv(name);
    }
    ~environment() {
        for (auto it = old_.rbegin(); it != old_.rend(); ++it) {
            if (it->had)
                ::setenv(it->name, it->value.c_str(), 1);
            else
                ::unsetenv(it->name);
        }
    }

  private:
    struct saved {
        const char* name;
        bool had;
        std::string value;
    };
    void keep(const char* name) {
        const char* v = std::getenv(name);
        old_.push_back({name, v != nullptr, v ? v : ""});
    }
    std::vector<saved> old_;
};

TEST(PicturesFolder, FileThenEnvironmentThenPicturesInTheHomeFolder) {
    harness::scratch_directory dir;
    const std::string home = dir.path().string();
    environment env;
    env.set("HOME", home);
    env.unset("XDG_CONFIG_HOME");
    env.unset("XDG_PICTURES_DIR");
    EXPECT_EQ(places::pictures_folder(), home + "/Pictures");
    env.set("XDG_PICTURES_DIR", "/elsewhere/pics");
    EXPECT_EQ(places::pictures_folder(), "/elsewhere/pics");
    fs::create_directories(dir.path() / ".config");
    std::ofstream(dir.path() / ".config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
    EXPECT_EQ(places::pictures_folder(), home + "/Fotos");
    env.set("XDG_CONFIG_HOME", home + "/cfg"); // no file there
    EXPECT_EQ(places::pictures_folder(), "/elsewhere/pics");
}

TEST(StateFolder, XdgStateHomeOrLocalStateInTheHomeFolder) {
    environment env;
    env.set("HOME", "/home/ann");
    env.unset("XDG_STATE_HOME");
    EXPECT_EQ(places::state_folder(), "/home/ann/.local/state/voltrane");
    env.set("XDG_STATE_HOME", "/var/tmp/st/");
    EXPECT_EQ(places::state_folder(), "/var/tmp/st/voltrane");
    env.set("XDG_STATE_HOME", "relative/st"); // ignored, as the base directories rule says
    EXPECT_EQ(places::state_folder(), "/home/ann/.local/state/voltrane");
}

// ---- Taking them ----

// The PNG file's pixels as 0xRRGGBB, row by row; empty when it cannot be read.
std::vector<std::uint32_t> png_pixels(const std::string& path, int& w, int& h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
    img.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return {};
    w = static_cast<int>(img.width);
    h = static_cast<int>(img.height);
    std::vector<std::uint32_t> px(rgb.size() / 3);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) |
                rgb[3 * i + 2];
    return px;
}

using harness::push_key;

// F12 pressed and let go, taken in by a query of the game's keys.
void press_f12() {
    push_key(SDL_KEYDOWN, SDLK_F12);
    push_key(SDL_KEYUP, SDLK_F12);
    EXPECT_FALSE(keys::down(key::space));
}

std::vector<std::string> pictures_in(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class Screenshot : public harness::display_test {
  protected:
    void SetUp() override {
        harness::display_test::SetUp();
        env.set("HOME", home.path().string());
        env.unset("XDG_CONFIG_HOME");
        env.unset("XDG_PICTURES_DIR");
        keys::flush();
    }
    harness::scratch_directory home;
    environment env;
    fs::path folder() const { return home.path() / "Pictures/VOLTRANE"; }

    // A picture with something in every corner and blends over a background.
    static void draw_scene(int shift) {
        draw::reset_state();
        draw::set_clear_color(10, 20, 30);
        draw::clear();
        draw::set_color(200, 80, 40);
        draw::rect(static_cast<float>(-20 + shift), -20, 160, 90);
        draw::set_alpha(0.5f);
        draw::set_color(40, 220, 90);
        const float tri[] = {300, 100, 790, 590, 100, 599};
        draw::polygon(tri);
        draw::set_alpha(1);
        draw::line(0, 599, 799, 0);
    }
};

TEST_F(Screenshot, SavesTheFinishedFrameAsItIsShown) {
    draw_scene(0);
    press_f12(); // in the middle of the frame: saved once it is finished
    EXPECT_TRUE(pictures_in(folder()).empty()) << "saved before the frame was finished";
    draw::set_color(255, 255, 0);
    draw::rect(700, 500, 50, 50); // still part of this frame
    const std::vector<std::uint32_t> shown = frame::read_pixels();
    display::present();
    const auto names = pictures_in(folder());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(screenshot::last_saved(), (folder() / names[0]).string());
    int w = 0, h = 0;
    const auto saved = png_pixels(screenshot::last_saved(), w, h);
    ASSERT_EQ(w, frame::width);
    ASSERT_EQ(h, frame::height);
    EXPECT_TRUE(saved == shown) << "the file's pixels are not the frame's";

    // While the game waits with the frame shown (game over, pause), the
    // picture is taken at once; the frames drawn afterwards are untouched by it.
    press_f12();
    ASSERT_EQ(pictures_in(folder()).size(), 2u);
    const auto again = png_pixels(screenshot::last_saved(), w, h);
    EXPECT_TRUE(again == shown);
    draw_scene(7);
    const auto next_frame = frame::read_pixels();
    display::present();
    draw_scene(7);
    EXPECT_TRUE(frame::read_pixels() == next_frame);
}

// The real pause: the picture with "Paused" over it is what the player sees,
// and F12 saves it at once, not when play goes on.
TEST_F(Screenshot, F12WhilePausedSavesThePausedPictureAtOnce) {
    const font title = load_font(asset_store::open("incbin::1900805.ttf"), 32);
    draw_scene(0);
    pause_screen::keep_frame();
    display::present();
    pause_screen::show(title);
    static std::vector<std::uint32_t> shown;
    static std::size_t saved_while_paused = 0;
    static const fs::path* pictures = nullptr;
    shown = frame::read_pixels();
    const fs::path where = folder();
    pictures = &where;
    saved_while_paused = 0;
    static int calls = 0;
    calls = 0;
    keys::set_pause_hook([] {
        switch (calls++) {
        case 0:
            push_key(SDL_KEYDOWN, SDLK_F12);
            push_key(SDL_KEYUP, SDLK_F12);
            break;
        case 1:
            saved_while_paused = pictures_in(*pictures).size();
            push_key(SDL_KEYDOWN, SDLK_p);
            push_key(SDL_KEYUP, SDLK_p);
            break;
        default:
            push_key(SDL_KEYDOWN, SDLK_p); // a pause that does not end: end it
            break;
        }
    });
    EXPECT_EQ(keys::wait_while_paused(), keys::pause_event::resume);
    keys::set_pause_hook(nullptr);
    pause_screen::release();
    EXPECT_EQ(saved_while_paused, 1u) << "F12 was held back until play went on";
    ASSERT_EQ(pictures_in(folder()).size(), 1u);
    int w = 0, h = 0;
    const auto saved = png_pixels(screenshot::last_saved(), w, h);
    EXPECT_TRUE(saved == shown) << "the file is not the paused picture";
    EXPECT_NE(saved, std::vector<std::uint32_t>()) << "nothing could be read back";
}

TEST_F(Screenshot, NamesSortInOrderAndNeverClash) {
    draw_scene(0);
    display::present();
    std::vector<std::string> saved;
    for (int i = 0; i < 4; ++i) { // within a second or two: the numbers tell them apart
        press_f12();
        saved.push_back(fs::path(screenshot::last_saved()).filename());
    }
    const auto names = pictures_in(folder());
    EXPECT_EQ(names, saved) << "four presses, four files, in the order taken";
    for (const std::string& n : names)
        EXPECT_FALSE(n.starts_with(".")) << "left behind: " << n;
}

TEST_F(Screenshot, AFolderThatCannotBeMadeCostsOneLineAndNothingElse) {
    // A file where the folder should be stops even root from making it.
    fs::create_directories(home.path() / "Pictures");
    std::ofstream(folder()) << "not a folder";
    draw_scene(0);
    display::present();
    testing::internal::CaptureStderr();
    press_f12();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("the screenshot could not be saved"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_regular_file(folder()));
}

TEST_F(Screenshot, F12IsNoKeyOfTheGame) {
    std::vector<keys::change> seen;
    static std::vector<keys::change>* out = nullptr;
    out = &seen;
    keys::record([](const keys::change& c) { out->push_back(c); });
    draw_scene(0);
    display::present();
    // It ends no wait: only the Space after it does.
    keys::set_wait_hook([] {
        push_key(SDL_KEYDOWN, SDLK_F12);
        push_key(SDL_KEYUP, SDLK_F12);
        push_key(SDL_KEYDOWN, SDLK_SPACE);
    });
    keys::wait_for_key();
    keys::set_wait_hook(nullptr);
    keys::record(nullptr);
    EXPECT_TRUE(keys::down(key::space));
    ASSERT_EQ(seen.size(), 1u) << "F12 reached the keys' tape";
    EXPECT_EQ(seen[0].code, static_cast<int>(key::space));
    EXPECT_EQ(pictures_in(folder()).size(), 1u);
}

// On a window, on each path a window without a GPU has: the frame drawn
// straight into the window's own surface, and the frame shown through the
// texture of SDL's software renderer (SDL's dummy driver). The file holds
// the picture shown, taken mid-frame and while waiting, and also while paused.
class ScreenshotOnAWindow : public Screenshot, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        ASSERT_NO_FATAL_FAILURE(harness::open_window_on(GetParam()));
        env.set("HOME", home.path().string());
        env.unset("XDG_CONFIG_HOME");
        env.unset("XDG_PICTURES_DIR");
        keys::flush();
    }
};

TEST_P(ScreenshotOnAWindow, SavesThePictureShown) {
    draw_scene(0);
    press_f12(); // in the middle of the frame: saved once it is finished
    EXPECT_TRUE(pictures_in(folder()).empty()) << "saved before the frame was finished";
    draw::set_color(255, 255, 0);
    draw::rect(700, 500, 50, 50);
    const std::vector<std::uint32_t> drawn = frame::read_pixels();
    display::present();
    EXPECT_TRUE(display::internal::shown_frame() == drawn) << "not shown as drawn";
    ASSERT_EQ(pictures_in(folder()).size(), 1u);
    int w = 0, h = 0;
    EXPECT_TRUE(png_pixels(screenshot::last_saved(), w, h) == drawn);
    press_f12(); // waiting: at once
    ASSERT_EQ(pictures_in(folder()).size(), 2u);
    EXPECT_TRUE(png_pixels(screenshot::last_saved(), w, h) == drawn);

    // Paused: the picture with "Paused" over it, at once.
    const font title = load_font(asset_store::open("incbin::1900805.ttf"), 32);
    pause_screen::keep_frame();
    pause_screen::show(title);
    const std::vector<std::uint32_t> paused = frame::read_pixels();
    EXPECT_FALSE(paused == drawn) << "no pause picture";
    EXPECT_TRUE(display::internal::shown_frame() == paused) << "the pause is not shown";
    press_f12();
    ASSERT_EQ(pictures_in(folder()).size(), 3u);
    EXPECT_TRUE(png_pixels(screenshot::last_saved(), w, h) == paused);
    pause_screen::release();
}

INSTANTIATE_TEST_SUITE_P(Paths, ScreenshotOnAWindow, ::testing::Values("surface", "software"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
