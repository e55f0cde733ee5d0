#pragma once
// Sine, cosine and arc tangent of the game's own, in radians.
//
// The game's state goes through these (every heading, every step along one,
// every turned picture), and the C libraries do not agree on their last bit:
// glibc's and the browser build's libm give different results for some
// arguments, and a recorded game would then play back another way there.
// These are written in plain double arithmetic (+, -, *, / and bit handling,
// no call into a maths library), so the same source gives the same bits on
// every machine that rounds doubles the IEEE way and fuses no multiply-add.
// Each result lies within one unit in the last place of the true value.
//
// Every finite argument is handled; infinities and NaN give NaN, and
// atan2's zeros and infinities follow the usual C rules (atan2(-0, +0) is
// -0, atan2(+0, -0) is pi, atan2(y, +inf) is a zero of y's sign, ...).
namespace trig {

double sin(double x);
double cos(double x);
// Both of x at once, the argument reduced once: the bits sin and cos give.
void sin_cos(double x, double& s, double& c);
// The angle of the point (x, y) from the +x axis, in [-pi, pi].
double atan2(double y, double x);

} // namespace trig
