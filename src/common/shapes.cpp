#include "common/shapes.h"

#include "common/geometry.h"
#include "platform/draw.h"

#include <cmath>

namespace {
float plus(float base, double offset) {
    return static_cast<float>(base + offset);
}
} // namespace

void drawngon(float x, float y, float sidecount, float radius, float rotation, float r1, float g1,
              float b1, float r2, float g2, float b2, int light_direction) {
    const float rdif = r1 - r2;
    const float gdif = g1 - g2;
    const float bdif = b1 - b2;
    const int n = static_cast<int>(sidecount - 1);
    const float step = 360 / sidecount;
    for (int i = 0; i <= n; ++i) {
        const float a = static_cast<float>(i) * step + rotation;
        const float b = static_cast<float>(i + 1) * step + rotation;
        const float x1 = plus(x, dcos(a) * radius);
        const float y1 = plus(y, dsin(a) * radius);
        const float x2 = plus(x, dcos(b) * radius);
        const float y2 = plus(y, dsin(b) * radius);
        const float array[6] = {x1, y1, x2, y2, x, y};
        const float midx = (x1 + x2) / 2;
        const float midy = (y1 + y2) / 2;
        // The heading from the side back to the centre: its outward direction
        // turned round. The side takes the second colour when that heading runs
        // against the light, the first when it runs with it.
        const float angle = std::fabs(point_direction(midx, midy, x, y));
        float d = std::fabs(angle - static_cast<float>(light_direction));
        while (d > 180)
            d = std::fabs(360 - d);
        const float multiplier = d / 180;
        // The blend is worked out in double and only then cut to a whole number:
        // rounding the product to a float first would turn 15 - 15 * 0.8 into
        // exactly 3 and brighten a side that sits a hair under it.
        draw::set_color(static_cast<int>(r2 + static_cast<double>(rdif) * multiplier),
                        static_cast<int>(g2 + static_cast<double>(gdif) * multiplier),
                        static_cast<int>(b2 + static_cast<double>(bdif) * multiplier));
        draw::polygon(array);
    }
}

void draw_prism(float x, float y, float sides, float xradius, float yradius, float height,
                float rot) {
    const float angle = 360 / sides;
    const int n = static_cast<int>(sides - 1);
    for (int i = 0; i <= n; ++i) {
        const float a = static_cast<float>(i) * angle + rot;
        const float b = static_cast<float>(i + 1) * angle + rot;
        const float ax = plus(x, dcos(a) * xradius), ay = plus(y, dsin(a) * yradius);
        const float anx = plus(x, dcos(b) * xradius), any = plus(y, dsin(b) * yradius);
        const float by = ay + height, bny = any + height;
        draw::line(ax, ay, anx, any); // the first ring's side
        draw::line(ax, ay, anx, bny); // the side face's one diagonal
        draw::line(ax, by, anx, bny); // the second ring's side
    }
}
