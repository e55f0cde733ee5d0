#include "draw/hsv.h"

#include "draw/draw.h"
#include "draw/internal.h"

#include <cmath>

namespace {

draw::rgb rgb_of(const float* hsv) {
    float H = hsv[0], S = hsv[1], V = hsv[2];
    // Hue is brought into 0..360 (360 itself stays); saturation and value wrap
    // around rather than clamp.
    while (H < 0)
        H += 360;
    while (H > 360)
        H -= 360;
    while (S < 0)
        S += 1;
    while (S > 1)
        S -= 1;
    while (V < 0)
        V += 255;
    while (V > 255)
        V -= 255;

    const float h = H / 60;
    const float whole = std::floor(h);
    const int Hi = static_cast<int>(whole) % 6;
    const float f = h - whole;
    const float p = V * (1 - S);
    const float q = V * (1 - f * S);
    const float t = V * (1 - (1 - f) * S);

    float R, G, B;
    switch (Hi) {
    case 0:
        R = V, G = t, B = p;
        break;
    case 1:
        R = q, G = V, B = p;
        break;
    case 2:
        R = p, G = V, B = t;
        break;
    case 3:
        R = p, G = q, B = V;
        break;
    case 4:
        R = t, G = p, B = V;
        break;
    default:
        R = V, G = p, B = q;
        break;
    }
    return {static_cast<int>(R), static_cast<int>(G), static_cast<int>(B)};
}

} // namespace

void setHSV(float H, float S, float V) {
    // Worked out only once something is drawn in it: a trail segment or a
    // ship off screen is given its colour and never uses it.
    float* args = draw::internal::set_color_later(rgb_of);
    args[0] = H;
    args[1] = S;
    args[2] = V;
}
