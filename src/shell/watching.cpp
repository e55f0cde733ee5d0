// A recording watched like a video: the watcher that plays and moves in it,
// and the controls and overlay of a window watching it.
#include "shell/watching.h"

#include "draw/draw.h"
#include "draw/frame.h"
#include "draw/internal.h"
#include "draw/raster.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/router.h"
#include "platform/tape.h"
#include "shell/digest.h"
#include "shell/scores.h"
#include "shell/shell.h"
#include "world/state.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <string>

namespace replay {
namespace {

// The frames nobody sees are drawn here.
raster::nowhere unseen_target;

// Frames played unseen for as long as it lives.
class unseen_frames {
  public:
    explicit unseen_frames(bool& flag) : flag_(flag) {
        flag_ = true;
        display::set_unseen(true);
        draw::internal::redirect(&unseen_target);
    }
    ~unseen_frames() {
        draw::internal::flush();
        draw::internal::redirect(nullptr);
        display::set_unseen(false);
        flag_ = false;
    }
    unseen_frames(const unseen_frames&) = delete;
    unseen_frames& operator=(const unseen_frames&) = delete;

  private:
    bool& flag_;
};

template <class T> auto first_of_frame(const std::vector<T>& v, std::uint64_t frame) {
    return std::lower_bound(v.begin(), v.end(), frame,
                            [](const T& item, std::uint64_t f) { return item.frame < f; });
}

} // namespace

watcher::watcher(const recording& r) : r_(r), total_(r.frames_to_play()) {
    game::score_table = r.scores;
    keys::play();
    kept_.push_back(shell::kept_state::take());
}

watcher::~watcher() {
    keys::stop_playing();
}

bool watcher::diverge(std::uint32_t frame, const char* why) {
    if (!out_.diverged) {
        out_.diverged = frame;
        out_.why = why;
    }
    return false;
}

bool watcher::play_frame() {
    if (ended()) return false;
    // Within 32 bits by far (replay::most_frames), and counted in 64 all the same.
    const auto f = static_cast<std::uint32_t>(frame_ + 1);
    const std::uint64_t before = keys::queries();
    for (; next_key_ < r_.keys.size() && r_.keys[next_key_].frame == f; ++next_key_)
        keys::feed(
            {before + r_.keys[next_key_].query, r_.keys[next_key_].code, r_.keys[next_key_].down});
    // The file as the recorded game over found it. Playback runs in a folder
    // of its own, whose score file is the replay's alone.
    for (auto t = first_of_frame(r_.tables, f); t != r_.tables.end() && t->frame == f; ++t) {
        std::string error;
        if (!files::write_all(score_file::name, score_file::encode(t->scores), error))
            std::fprintf(stderr, "voltrane: %s\n", error.c_str());
    }
    const bool first = f > reached_;
    shell::frame_result result;
    try {
        result = shell::step();
    } catch (const keys::tape_ended&) {
        frame_ = f;
        if (first) out_.frames = reached_ = f;
        return diverge(f, "the game waited for a key the recording does not press");
    }
    frame_ = f;
    if (first) out_.frames = reached_ = f;
    if (after_frame_) after_frame_(f);
    if (keys::unplayed() > 0)
        return diverge(f, "the game asked for the keys fewer times than recorded");
    if (result == shell::frame_result::exit) {
        if (!(r_.exited && f == r_.last_frame))
            return diverge(f, "the game ended here, the recorded one did not");
        ended_ = true;
        return false;
    }
    const auto d = first_of_frame(r_.digests, f);
    const bool recorded = d != r_.digests.end() && d->frame == f;
    if (f % digest_every == 0 || recorded) {
        const std::uint64_t now = shell::game_digest();
        if (first) out_.digests.push_back({f, now});
        if (recorded) {
            if (now != d->digest) return diverge(f, "the game state differs from the recorded one");
            if (first) ++out_.digests_checked;
        }
    }
    if (f == total_) {
        if (r_.exited) return diverge(f, "the recorded game ended here, this one goes on");
        ended_ = true;
        return false;
    }
    if (first && f % keep_every == 0 && kept_.size() == f / keep_every)
        kept_.push_back(shell::kept_state::take());
    return true;
}

bool watcher::play_next() {
    return play_frame();
}

void watcher::skip(std::uint32_t frames) {
    if (frames == 0 || ended()) return;
    const unseen_frames unseen(unseen_);
    for (std::uint32_t i = 0; i < frames && play_frame(); ++i) {
    }
}

void watcher::stand_on(const shell::kept_state& k, std::uint32_t frame) {
    k.restore();
    frame_ = frame;
    ended_ = false;
    next_key_ = static_cast<std::size_t>(first_of_frame(r_.keys, frame_ + 1) - r_.keys.begin());
}

void watcher::go_to(std::uint64_t frame) {
    if (out_.diverged) return;
    const std::uint64_t target = std::clamp<std::uint64_t>(frame, 1, total_);
    const auto stand = static_cast<std::uint32_t>(target - 1); // the frame before it
    const std::size_t i = std::min<std::size_t>(stand / keep_every, kept_.size() - 1);
    const auto kept_at = static_cast<std::uint32_t>(i * keep_every);
    // Leaving the furthest frame reached: its state is where reading ahead
    // goes on from.
    if (frame_ == reached_ && (stand < frame_ || kept_at > frame_) && ahead_at_ != reached_) {
        ahead_ = shell::kept_state::take();
        ahead_at_ = reached_;
    }
    const bool ahead_is_nearer = ahead_ && ahead_at_ == reached_ && stand >= reached_ &&
                                 reached_ > frame_ && reached_ > kept_at;
    if (ahead_is_nearer)
        stand_on(*ahead_, reached_);
    else if (stand < frame_ || kept_at > frame_)
        stand_on(kept_[i], kept_at);
    skip(stand - frame_);
    play_frame();
}

void watcher::read_ahead(std::uint32_t frames, std::chrono::steady_clock::time_point until) {
    if (ended() || ahead_stopped_ || reached_ >= total_ || frames == 0) return;
    if (frame_ != reached_ && !(ahead_ && ahead_at_ == reached_)) return;
    const shell::kept_state here = shell::kept_state::take();
    const std::uint32_t shown = frame_;
    if (frame_ != reached_) stand_on(*ahead_, reached_);
    {
        const unseen_frames unseen(unseen_);
        for (std::uint32_t n = 0; n < frames && play_frame(); ++n)
            if (n % 8 == 7 && std::chrono::steady_clock::now() >= until) break;
    }
    if (out_.diverged) {
        // Not told yet: the viewer finds it on reaching that frame, as the
        // frame is played again the same way. Up to the one before, all is
        // checked.
        ahead_stopped_ = true;
        reached_ = *out_.diverged - 1;
        out_.frames = reached_;
        out_.diverged.reset();
        out_.why.clear();
        std::erase_if(out_.digests, [&](const digest_mark& d) { return d.frame > reached_; });
        ahead_.reset();
    } else {
        ahead_ = shell::kept_state::take();
        ahead_at_ = reached_;
    }
    // Back to the frame shown.
    stand_on(here, shown);
}

std::size_t watcher::kept_bytes() const {
    std::size_t n = 0;
    for (const auto& k : kept_)
        n += k.bytes();
    return n;
}

// ---- Watching in a window ----

namespace {

constexpr const char* speed_names[] = {"1/4x", "1/2x", "1x", "2x", "4x", "8x", "max"};
constexpr int normal_speed = 2;
constexpr int fastest = 6; // as fast as the machine goes
constexpr std::uint32_t ten_seconds = 600;

// The overlay: a band at the foot of the picture with what is watched, the
// progress bar and a line of help.
constexpr float band_top = 536;
constexpr float bar_left = 16, bar_right = 784, bar_top = 566, bar_height = 8;
// A click this near the bar counts as on it.
constexpr float bar_reach = 8;

struct session {
    watcher* w = nullptr;
    int speed = normal_speed;
    bool paused = false;
    // What the viewer asked for during a wait within a frame, done once the
    // frame is over.
    std::deque<router::watch_request> later;
};
session* watching_now = nullptr;

std::string clock_of(std::uint64_t frame) {
    const std::uint64_t tenths = frame / 6;
    char s[32];
    std::snprintf(s, sizeof s, "%" PRIu64 ":%02" PRIu64 ".%" PRIu64, tenths / 600, tenths / 10 % 60,
                  tenths % 10);
    return s;
}

void paint_overlay() {
    const session* s = watching_now;
    if (!s) return;
    const draw::settings_kept keep;
    draw::set_rotation(0);
    draw::set_origin(0, 0);
    draw::set_color(0, 0, 0);
    draw::set_alpha(0.6f);
    draw::rect(0, band_top, frame::width, frame::height - band_top);
    draw::set_alpha(1);
    draw::set_font(game::font2);

    const watcher& w = *s->w;
    const std::uint64_t total = w.last_frame();
    std::string line = "RECORDING   " + clock_of(w.frame()) + " / " + clock_of(total) +
                       "   frame " + std::to_string(w.frame()) + " / " + std::to_string(total) +
                       "   speed " + speed_names[s->speed];
    if (s->paused) line += "   PAUSED";
    draw::set_color(255, 255, 255);
    draw::text(line, bar_left, band_top + 6);

    const float span = bar_right - bar_left;
    const auto at = [&](std::uint64_t f) {
        return total == 0 ? 0.0f
                          : std::floor(span * static_cast<float>(f) / static_cast<float>(total));
    };
    draw::set_color(70, 70, 70);
    draw::rect(bar_left, bar_top, span, bar_height);
    draw::set_color(120, 120, 160); // reached, and quick to go back to
    draw::rect(bar_left, bar_top, at(w.result().frames), bar_height);
    draw::set_color(90, 220, 120);
    draw::rect(bar_left, bar_top, at(w.frame()), bar_height);

    draw::set_color(200, 200, 200);
    draw::text("P/Space pause   Right/. step   Up/Down speed   Left/Right 10 s   Home start   "
               "click bar: jump   Esc leave",
               bar_left, bar_top + bar_height + 6);
}

// Redraws the picture standing still with the overlay as it is now.
void show_overlay() {
    display::show_frame();
}

// Whether the click lands on the progress bar, and the frame there.
std::optional<std::uint64_t> frame_at(const watcher& w, int x, int y) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    if (fx < bar_left - bar_reach || fx > bar_right + bar_reach || fy < bar_top - bar_reach ||
        fy > bar_top + bar_height + bar_reach)
        return std::nullopt;
    const float part = std::clamp((fx - bar_left) / (bar_right - bar_left), 0.0f, 1.0f);
    return 1 +
           static_cast<std::uint64_t>(std::llround(part * static_cast<float>(w.last_frame() - 1)));
}

// Takes a request that changes only how the playback goes on; false for the
// others, which move in the recording.
bool take_setting(session& s, const router::watch_request& q) {
    switch (q.what) {
    case router::watch_ask::pause:
        s.paused = !s.paused;
        return true;
    case router::watch_ask::faster:
        s.speed = std::min(s.speed + 1, fastest);
        return true;
    case router::watch_ask::slower:
        s.speed = std::max(s.speed - 1, 0);
        return true;
    default:
        return false;
    }
}

void take_move(session& s, const router::watch_request& q) {
    watcher& w = *s.w;
    switch (q.what) {
    case router::watch_ask::right:
        if (s.paused)
            w.play_next();
        else
            w.go_to(std::uint64_t{w.frame()} + ten_seconds);
        break;
    case router::watch_ask::left:
        w.go_to(w.frame() > ten_seconds ? w.frame() - ten_seconds : 1);
        break;
    case router::watch_ask::start:
        w.go_to(1);
        break;
    case router::watch_ask::click:
        if (const auto f = frame_at(w, q.x, q.y)) w.go_to(*f);
        break;
    default:
        break;
    }
}

void take_requests(session& s) {
    bool changed = false;
    router::watch_request q;
    auto take = [&](const router::watch_request& r) {
        if (take_setting(s, r))
            changed = true;
        else
            take_move(s, r);
    };
    while (!s.later.empty() && !s.w->ended()) {
        q = s.later.front();
        s.later.pop_front();
        take(q);
    }
    while (!s.w->ended() && router::next_watch_request(q))
        take(q);
    if (changed && s.paused) show_overlay();
}

// A wait for a key in a frame shown (the game over screen): the recorded
// player looked at it for a while, and so does the viewer, at the speed
// watched, for as long as it is paused, or until they move elsewhere.
void shown_wait() {
    session* s = watching_now;
    if (!s || s->w->unseen_now()) return;
    if (s->speed == fastest) return;
    const int speed_at_start = s->speed;
    int left_ms = static_cast<int>(2000 * std::pow(2.0, normal_speed - speed_at_start));
    while (left_ms > 0 || s->paused) {
        keys::linger(10);
        if (!s->paused) left_ms -= 10;
        router::watch_request q;
        bool changed = false;
        while (router::next_watch_request(q)) {
            if (take_setting(*s, q)) {
                changed = true;
            } else {
                s->later.push_back(q);
                s->paused = false;
                return;
            }
        }
        if (changed) show_overlay();
        if (s->speed == fastest) return;
    }
}

using clock = std::chrono::steady_clock;

// The time left over between two frames shown, a good part of it, goes to
// reading ahead.
void read_ahead(watcher& w, int ms) {
    w.read_ahead(std::numeric_limits<std::uint32_t>::max(),
                 clock::now() + std::chrono::milliseconds(ms));
}

void play_on(session& s) {
    watcher& w = *s.w;
    switch (s.speed) {
    case 0:
    case 1:
        // Each frame stays on the screen four or two frames' time, reading
        // ahead included.
        if (w.play_next()) keys::linger(s.speed == 0 ? 45 : 12);
        break;
    case fastest: {
        // As many frames unseen as fit in one frame's time, then one shown.
        const auto until = clock::now() + std::chrono::milliseconds(14);
        while (!w.ended() && clock::now() < until)
            w.skip(4);
        w.play_next();
        break;
    }
    default:
        w.skip((1u << (s.speed - normal_speed)) - 1);
        w.play_next();
        break;
    }
    // Faster, the time between two frames shown goes to the frames unseen.
    if (s.speed <= normal_speed) read_ahead(w, 5);
}

} // namespace

playback watch(const recording& r) {
    watcher w(r);
    session s;
    s.w = &w;
    watching_now = &s;
    router::drop_watch_requests();
    frame::set_cover(&paint_overlay);
    keys::set_wait_hook(&shown_wait);
    struct done {
        ~done() {
            keys::set_wait_hook(nullptr);
            frame::set_cover(nullptr);
            watching_now = nullptr;
        }
    } leaving;
    playback out;
    try {
        while (!w.ended()) {
            take_requests(s);
            if (w.ended()) break;
            if (s.paused) {
                keys::linger(5);
                read_ahead(w, 10);
            } else
                play_on(s);
        }
        out = w.result();
    } catch (const keys::window_closed&) {
        out = w.result();
        out.stopped = true;
    }
    return out;
}

} // namespace replay
