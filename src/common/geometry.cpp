#include "common/geometry.h"

#include <cmath>
#include <numbers>

float point_direction(float x1, float y1, float x2, float y2) {
    // The vector from the second point back to the first, reversed by adding 180.
    const double dx = static_cast<double>(x1) - x2;
    const double dy = static_cast<double>(y1) - y2;
    return static_cast<float>(std::atan2(dy, dx) * 180.0 / std::numbers::pi + 180.0);
}

int point_distance(float x1, float y1, float x2, float y2) {
    const double dx = static_cast<double>(x1) - x2;
    const double dy = static_cast<double>(y1) - y2;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

double dsin(double degrees) {
    return std::sin(degrees * std::numbers::pi / 180.0);
}
double dcos(double degrees) {
    return std::cos(degrees * std::numbers::pi / 180.0);
}
