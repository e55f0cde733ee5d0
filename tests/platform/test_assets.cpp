/*
 * Checks the embedded assets from lookup to screen: bytes are opened by name, decoded into images
 * or fonts, then drawn or measured. Both fixtures register the assets before a test body runs and
 * clear the screen to a dark blue, so a test can open and draw at once. Lookup and font tests run
 * on the plain display fixture, while the pixel test is parameterized and reads back what was
 * drawn. Draw state such as the clear colour and current font is global, so the order of the calls
 * matters.
 */
#include "draw/draw.h"
#include "draw/renderer_test.h"
#include "platform/assets.h"
#include "support/harness.h"

#include <gtest/gtest.h>

namespace {

using harness::pixel;
using harness::rgb;

class Assets : public harness::display_test {
  protected:
    void SetUp() override {
        harness::display_test::SetUp();
        asset_store::register_embedded();
        draw::reset_state();
        draw::set_clear_color(background.r, background.g, background.b);
        draw::clear();
    }
    const rgb background{0, 0, 90};
};

// The pictures as drawn, on each renderer.
class AssetPixels : public harness::renderer_test {
  protected:
    void SetUp() override {
        harness::renderer_test::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the calls below would run on a display that failed to open.
        if (HasFatalFailure()) return;
        asset_store::register_embedded();
        draw::set_clear_color(background.r, background.g, background.b);
        draw::clear();
    }
    // Not black on purpose: black in the pictures is transparent, so a black pixel wrongly drawn
    // would read (0, 0, 90) as (0, 0, 0) and fail.
    const rgb background{0, 0, 90};
};
VOLTRANE_ON_EVERY_RENDERER(AssetPixels);

TEST_F(Assets, AreRegisteredUnderTheirNamesAndOpenedAsIncbin) {
    for (const char* name : {"arrow.png", "Music.ogg", "grid_point.png", "ship_image.png",
                             "1900805.ttf", "arial.ttf"}) {
        const auto bytes = asset_store::open(std::string("incbin::") + name);
        EXPECT_GT(bytes.size(), 60u) << name;
        // The prefix is part of the key, so the bare name must find nothing; an unknown name gives
        // empty bytes too.
        EXPECT_TRUE(asset_store::open(name).empty()) << "plain name " << name;
    }
    EXPECT_TRUE(asset_store::open("incbin::scores.dat").empty());
    EXPECT_TRUE(asset_store::open("incbin::").empty());
}

TEST_P(AssetPixels, ImagesDecodeToTheirSizesAndPixels) {
    const image arrow = load_image(asset_store::open("incbin::arrow.png"));
    const image grid = load_image(asset_store::open("incbin::grid_point.png"));
    const image ship = load_image(asset_store::open("incbin::ship_image.png"));
    // Fatal, because the sizes and pixels below mean nothing without all three pictures.
    ASSERT_TRUE(arrow.data && grid.data && ship.data);
    EXPECT_EQ(arrow.width, 9);
    EXPECT_EQ(arrow.height, 9);
    EXPECT_EQ(grid.width, 11);
    EXPECT_EQ(grid.height, 11);
    EXPECT_EQ(ship.width, 29);
    EXPECT_EQ(ship.height, 18);

    // Drawn about their centres so that the top-left corners land on whole
    // pixels: (100, 100), (200, 100), (300, 100).
    draw::image(arrow, 104.5f, 104.5f);
    draw::image(grid, 205.5f, 105.5f);
    // A centre is the corner plus half the size: 300 + 29 / 2 = 314.5 across, but 100 + 18 / 2 =
    // 109 down, as the height is even.
    draw::image(ship, 314.5f, 109.0f);
    const rgb white{255, 255, 255}, light{192, 192, 192}, mid{128, 128, 128};
    // Screen positions; take off the picture's corner to find its own pixel, so (328, 108) is
    // column 28, row 8 of the ship.
    struct {
        int x, y;
        rgb want;
        const char* what;
    } cases[] = {
        {100, 104, white, "arrow: back of the middle row"},
        {108, 104, white, "arrow: tip, pointing right"},
        {102, 102, white, "arrow: row 2"},
        {103, 102, background, "arrow: beside row 2 (black is transparent)"},
        {104, 101, background, "arrow: row 1 is empty"},
        {104, 107, background, "arrow: row 7 is empty"},
        {205, 105, white, "grid: centre"},
        {205, 104, white, "grid: above the centre"},
        {203, 105, light, "grid: arm"},
        {204, 104, light, "grid: diagonal next to the centre"},
        {200, 105, mid, "grid: end of the left arm"},
        {205, 109, mid, "grid: lower arm, second last"},
        {203, 103, background, "grid: between the arms"},
        {328, 108, white, "ship: nose"},
        {328, 109, white, "ship: nose"},
        {328, 107, background, "ship: beside the nose"},
        {314, 108, white, "ship: diamond"},
        {306, 108, mid, "ship: body"},
        {304, 108, white, "ship: outline"},
        {300, 108, background, "ship: behind the tail"},
        {300, 100, white, "ship: tail corner"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pixel(c.x, c.y), c.want) << c.what;
}

TEST_F(Assets, BothFontsLoadAtTheirSizes) {
    for (int size : {32, 14}) {
        for (const char* name : {"incbin::1900805.ttf", "incbin::arial.ttf"}) {
            const font f = load_font(asset_store::open(name), size);
            ASSERT_TRUE(f.data) << name << " at " << size;
            // text_width measures with the current font, so this has to come before the checks
            // below.
            draw::set_font(f);
            // Every printable character has a width; digits are as wide as each other.
            for (char ch = 33; ch < 127; ++ch)
                EXPECT_GT(draw::text_width(std::string(1, ch)), 0) << name << " '" << ch << "'";
            EXPECT_EQ(draw::text_width("0"), draw::text_width("8")) << name;
            const int m = draw::text_width("M");
            // Integer division makes the bounds 10 < m < 34 at size 32 and 4 < m < 16 at size 14.
            EXPECT_GT(m, size / 3) << name;
            EXPECT_LT(m, size + 2) << name;
        }
    }
    draw::set_font({});
    // Real assets of the wrong kind must give null data, not a half-loaded result.
    EXPECT_FALSE(load_font(asset_store::open("incbin::arrow.png"), 14).data);
    EXPECT_FALSE(load_image(asset_store::open("incbin::arial.ttf")).data);
}

} // namespace
