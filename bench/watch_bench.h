#pragma once
// What watching a recording costs: playing it through unseen, the memory of
// the states kept on the way, and the time a jump takes to show its frame.
int watch_bench(const char* recording_path);
