#include "platform/audio.h"
#include "platform/keys.h"
#include "platform/tape.h"
#include "support/events.h"
#include "support/harness.h"

#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <vector>

namespace {

using Keys = harness::display_test;

TEST_F(Keys, PressAndReleaseAreSeenByTheNextQuery) {
    EXPECT_FALSE(keys::down(key::left));
    inject::press(key::left);
    EXPECT_TRUE(keys::down(key::left));
    EXPECT_TRUE(keys::down(key::left)); // stays down while held
    EXPECT_FALSE(keys::down(key::right));
    inject::release(key::left);
    EXPECT_FALSE(keys::down(key::left));
}

TEST_F(Keys, FlushForgetsHeldKeysAndAutoRepeatIsNoPress) {
    inject::press(key::space);
    ASSERT_TRUE(keys::down(key::space));
    keys::flush();
    EXPECT_FALSE(keys::down(key::space)); // held through the flush: up
    inject::repeat(key::space);           // the system's auto-repeat
    EXPECT_FALSE(keys::down(key::space));
    inject::release(key::space);
    inject::press(key::space); // a real new press
    EXPECT_TRUE(keys::down(key::space));

    // A press still waiting in the queue when the flush comes is forgotten too.
    inject::press(key::z);
    keys::flush();
    EXPECT_FALSE(keys::down(key::z));
}

// What a scripted wait delivers once the wait has flushed; a hook takes no
// captures, so the case at hand is kept here.
int wait_script = 0;
bool wait_hook_ran = false;

int key_events_waiting() {
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP);
}

TEST_F(Keys, WaitForKeyFlushesThenReturnsOnANewPress) {
    // Each case holds Up from before the wait; the wait must forget it and
    // end on the last event its script delivers, a new press.
    struct {
        const char* what;
        bool taken_in;              // the Up press already seen by a query before the wait
        std::optional<key> ends_on; // none: a key the game does not use
    } cases[] = {
        {"auto-repeat of the held key, its release, another key", false, std::nullopt},
        {"auto-repeat of the held key, its release, another key (seen)", true, std::nullopt},
        {"auto-repeat of the held key, then it is pressed anew", false, key::up},
        {"auto-repeats of another key, then that key", true, key::space},
    };
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const auto& c = cases[i];
        keys::flush();
        inject::press(key::up);
        if (c.taken_in) {
            ASSERT_TRUE(keys::down(key::up));
        }
        wait_script = i;
        wait_hook_ran = false;
        keys::set_wait_hook([] {
            wait_hook_ran = true;
            switch (wait_script) {
            case 0:
            case 1:
                inject::repeat(key::up);
                inject::release(key::up);
                inject::press_other();
                break;
            case 2:
                inject::repeat(key::up);
                inject::repeat(key::up);
                inject::release(key::up);
                inject::press(key::up);
                break;
            default:
                inject::repeat(key::space);
                inject::repeat(key::space);
                inject::press(key::space);
                break;
            }
        });
        keys::wait_for_key();
        keys::set_wait_hook(nullptr);
        EXPECT_TRUE(wait_hook_ran) << c.what << ": returned before waiting";
        EXPECT_EQ(key_events_waiting(), 0) << c.what << ": returned before the new press";
        if (c.ends_on) {
            EXPECT_TRUE(keys::down(*c.ends_on)) << c.what;
        }
        if (c.ends_on != key::up) {
            EXPECT_FALSE(keys::down(key::up)) << c.what;
        }
    }
}

std::vector<keys::change> m_taped;

TEST_F(Keys, MSwitchesTheMusicOffAndOnAndIsNoKeyOfTheGame) {
    audio::set_muted(false);
    m_taped.clear();
    keys::record([](const keys::change& c) { m_taped.push_back(c); });
    inject::press(key::left);
    harness::push_key(SDL_KEYDOWN, SDLK_m);
    EXPECT_TRUE(keys::down(key::left));
    EXPECT_TRUE(audio::muted());
    harness::push_key(SDL_KEYDOWN, SDLK_m, 1); // held: the system's auto-repeat switches nothing
    harness::push_key(SDL_KEYUP, SDLK_m);
    EXPECT_TRUE(keys::down(key::left));
    EXPECT_TRUE(audio::muted());
    harness::push_key(SDL_KEYDOWN, SDLK_m);
    keys::flush(); // taken in by a flush as well
    EXPECT_FALSE(audio::muted());
    harness::push_key(SDL_KEYUP, SDLK_m);

    // It does not end a wait; the press after it does.
    keys::set_wait_hook([] {
        harness::push_key(SDL_KEYDOWN, SDLK_m);
        inject::press(key::down);
    });
    keys::wait_for_key();
    keys::set_wait_hook(nullptr);
    EXPECT_TRUE(audio::muted());
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP), 0)
        << "the wait ended on M";
    // The game saw Left go down and Down end the wait, and nothing of M.
    ASSERT_EQ(m_taped.size(), 2u);
    EXPECT_EQ(m_taped[0].code, static_cast<int>(key::left));
    EXPECT_EQ(m_taped[1].code, static_cast<int>(key::down));

    // Someone watching a recording may switch it too.
    keys::record(nullptr);
    keys::play();
    harness::push_key(SDL_KEYDOWN, SDLK_m);
    EXPECT_FALSE(keys::down(key::left));
    EXPECT_FALSE(audio::muted());
    keys::stop_playing();
    audio::set_muted(false);
}

TEST_F(Keys, ClosingTheWindowIsReportedFromAnyQuery) {
    inject::close_window();
    EXPECT_THROW(keys::down(key::escape), keys::window_closed);
    inject::close_window();
    EXPECT_THROW(keys::flush(), keys::window_closed);
    keys::set_wait_hook([] { inject::close_window(); });
    EXPECT_THROW(keys::wait_for_key(), keys::window_closed);
    keys::set_wait_hook(nullptr);
}

} // namespace
