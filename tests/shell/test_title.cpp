#include "draw/draw.h"
#include "draw/frame.h"
#include "objects/chunk.h"
#include "platform/display.h"
#include "shell/title.h"
#include "support/harness.h"
#include "world/state.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using harness::pixel;
using harness::rgb;

class Title : public harness::game_test {
  protected:
    // One title frame with no debris, so every pixel checked is the drawing's own.
    void frame_without_debris() {
        chunk_list.clear();
        draw::clear();
        shell::draw_title_screen();
    }
    // The leftmost and rightmost columns in a band of rows whose blue channel
    // is above `blue` and well above its red: blue text at 0.7, not the grey
    // of the white lines at 0.2, however many of them cross.
    static std::pair<int, int> lit_span(int x0, int x1, int y0, int y1, int blue) {
        int lo = 10000, hi = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (const rgb p = pixel(x, y); p.b > blue && p.b - p.r > 80) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        return {lo, hi};
    }
};

void expect_near(rgb got, rgb want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1) << what << " got " << got << " want " << want;
    EXPECT_NEAR(got.g, want.g, 1) << what << " got " << got << " want " << want;
    EXPECT_NEAR(got.b, want.b, 1) << what << " got " << got << " want " << want;
}

TEST_F(Title, DrawsTheVeilFramePrismAndLinesAndLeavesItsStateToPlay) {
    const float angle = game::turn_angle;
    frame_without_debris();
    EXPECT_FLOAT_EQ(game::turn_angle, angle + 1);

    // The veil: the title's blue (50, 118, 255) at 51/255 over black.
    const rgb veil{50 * 51 / 255, 118 * 51 / 255, 255 * 51 / 255};
    expect_near(pixel(700, 60), veil, "veil");
    expect_near(pixel(300, 130), veil, "between two horizon lines");
    // White at 51/255 over the veil: the frame, a horizon line, a prism edge.
    const rgb line{veil.r + (255 - veil.r) * 51 / 255, veil.g + (255 - veil.g) * 51 / 255,
                   veil.b + (255 - veil.b) * 51 / 255};
    expect_near(pixel(0, 300), line, "left frame line");
    expect_near(pixel(799, 300), line, "right frame line");
    expect_near(pixel(400, 599), line, "bottom frame line");
    for (int y : {128, 129, 132, 137, 144, 153, 164, 177, 192, 209, 228})
        expect_near(pixel(60, y), line, ("horizon line at " + std::to_string(y)).c_str());
    // The top ring's first side at turn 0 runs from (628, 256) to (564, 283):
    // halfway along it, one pixel of the column is that line's.
    int on_side = 0;
    for (int y = 262; y < 278; ++y) {
        const rgb p = pixel(596, y);
        if (std::abs(p.r - line.r) <= 1 && std::abs(p.g - line.g) <= 1 &&
            std::abs(p.b - line.b) <= 1)
            ++on_side;
        else
            expect_near(p, veil, "beside the prism's side");
    }
    EXPECT_EQ(on_side, 1);

    // The texts are in the title's blue at 0.7; some pixel of the title is
    // fully covered.
    bool found = false;
    for (int y = 128; y < 160 && !found; ++y)
        for (int x = 128; x < 300 && !found; ++x) {
            const rgb p = pixel(x, y);
            const rgb below = (y == 128 || y == 129 || y == 132 || y == 137 || y == 144 || y == 153)
                                  ? line
                                  : veil;
            const rgb want{below.r + (50 - below.r) * 178 / 255,
                           below.g + (118 - below.g) * 178 / 255,
                           below.b + (255 - below.b) * 178 / 255};
            found = std::abs(p.r - want.r) <= 1 && std::abs(p.g - want.g) <= 1 &&
                    std::abs(p.b - want.b) <= 1;
        }
    EXPECT_TRUE(found) << "no pixel of the title in the title's colour";

    // What the first play frame inherits.
    EXPECT_EQ(draw::color().r, 50);
    EXPECT_EQ(draw::color().g, 118);
    EXPECT_EQ(draw::color().b, 255);
    EXPECT_FLOAT_EQ(draw::alpha(), 0.7f);
    EXPECT_EQ(draw::current_font().data, game::font2.data);
}

TEST_F(Title, TheHighlightedItemCarriesTheMarker) {
    draw::set_font(game::title_font);
    const int marker = draw::text_width("* START") - draw::text_width("START");
    ASSERT_GT(marker, 0);

    game::selection = 0;
    frame_without_debris();
    const auto start0 = lit_span(100, 420, 256, 290, 150);
    const auto quit0 = lit_span(100, 420, 360, 394, 150);
    game::selection = 1;
    frame_without_debris();
    const auto start1 = lit_span(100, 420, 256, 290, 150);
    const auto quit1 = lit_span(100, 420, 360, 394, 150);

    // Both rows start at x = 128; the highlighted word stands further right.
    EXPECT_NEAR(start0.second - start1.second, marker, 1);
    EXPECT_NEAR(quit1.second - quit0.second, marker, 1);
    EXPECT_NEAR(start0.first, start1.first, 3);
}

TEST_F(Title, ScoreRowsAreCentredOnFiveHundred) {
    game::score_table.fill(0);
    game::score_table[0] = 12345;
    game::score_table[19] = -7;
    frame_without_debris();
    for (int row : {0, 1, 19}) {
        const int y = 256 + 12 * row;
        // The digits' band of the row: rows are 12 apart, closer than the
        // font's line height.
        const auto span = lit_span(420, 580, y + 3, y + 12, 150);
        ASSERT_LE(span.first, span.second) << "row " << row << " is empty";
        EXPECT_NEAR((span.first + span.second) / 2.0, 500.0, 2.0) << "row " << row;
    }
    // The longer number is wider.
    const auto wide = lit_span(420, 580, 259, 268, 150);
    const auto narrow = lit_span(420, 580, 271, 280, 150);
    EXPECT_GT(wide.second - wide.first, narrow.second - narrow.first + 20);
}

TEST_F(Title, CentredTextHalvesItsWidthInWholePixels) {
    draw::set_font(game::title_font);
    // A text of odd width sits half a pixel right of exact centring, which on
    // the screen is one whole pixel.
    std::string s;
    for (const char* c : {"Final Score: 7", "Kill Rank: Good", "Score: 1", "Wi", "W"})
        if (draw::text_width(c) % 2 == 1) {
            s = c;
            break;
        }
    ASSERT_FALSE(s.empty()) << "no odd-width sample in this font";
    const int w = draw::text_width(s);
    draw::set_color(255, 255, 255);
    draw::set_alpha(1);

    draw::clear();
    drawtextcentered(400, 100, s);
    const auto centred = frame::read_pixels();
    draw::clear();
    draw::text(s, static_cast<float>(400 - w / 2), 100);
    const auto whole = frame::read_pixels();
    draw::clear();
    draw::text(s, 400 - w / 2.0f, 100);
    const auto exact = frame::read_pixels();
    EXPECT_TRUE(centred == whole);
    EXPECT_FALSE(centred == exact);
}

} // namespace
