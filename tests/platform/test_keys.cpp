#include "platform/keys.h"
#include "support/harness.h"

#include <gtest/gtest.h>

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

TEST_F(Keys, WaitForKeyFlushesThenReturnsOnANewPress) {
    inject::press(key::up); // pressed before the wait: forgotten by its flush
    keys::set_wait_hook([] {
        inject::repeat(key::up); // auto-repeat does not end the wait
        inject::release(key::up);
        inject::press_other(); // any key does
    });
    keys::wait_for_key();
    keys::set_wait_hook(nullptr);
    EXPECT_FALSE(keys::down(key::up));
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
