#pragma once
// What recording every game costs the busy play frame, headless.
int keepsake_bench(int frames);
