#pragma once
// Headings and distances. Angles are degrees, 0 pointing right and 90 down the
// screen, so a growing angle turns clockwise on screen.

// Heading from (x1, y1) to (x2, y2), in (0, 360]: due right is 360, not 0.
float point_direction(float x1, float y1, float x2, float y2);
// The same heading given the differences x1 - x2 and y1 - y2 (worked out in
// double, as point_direction does): the heading against the vector (dx, dy).
float heading_against(double dx, double dy);

// Distance between the points, truncated to whole pixels.
int point_distance(float x1, float y1, float x2, float y2);

// Sine and cosine of an angle in degrees.
double dsin(double degrees);
double dcos(double degrees);
// Both of one angle at once, for half the work: the very bits dcos and dsin give.
struct cos_sin {
    double c, s;
};
cos_sin dcos_sin(double degrees);
