#pragma once
// Sets the drawing colour from hue (degrees), saturation (0..1) and value
// (0..255). The alpha is left as it is.
void setHSV(float H, float S, float V);
