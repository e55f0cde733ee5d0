#pragma once
// Shapes built from the drawing layer's primitives: a shaded regular polygon
// (the glyphs) and a twisted wire-frame prism (the title screen).

// A filled regular polygon as a fan of triangles about (x, y), corner 0 at
// `rotation` degrees. Each triangle takes a flat colour between the second
// colour (its side faces into the light) and the first (it faces away),
// blended by the angle between the side and `light_direction`, the heading the
// light travels in. Leaves the last triangle's colour current; the caller sets
// rotation 0 first.
void drawngon(float x, float y, float sidecount, float radius, float rotation, float r1, float g1,
              float b1, float r2, float g2, float b2, int light_direction);

// The wire frame of a prism whose ends are squashed regular polygons: the ring
// about (x, y) and the same ring `height` pixels lower. Each side face shows one
// diagonal, all leaning the same way. Uses the current colour, alpha and rotation.
void draw_prism(float x, float y, float sides, float xradius, float yradius, float height,
                float rot);
