#pragma once
// File names numbered by the local date and time: they sort as the files were made.
#include "platform/files.h"

#include <functional>
#include <string>

namespace numbered_name {

// A local time, to the second.
struct moment {
    int year, month, day, hour, minute, second;
};
moment now();

// `prefix` + "2026-12-16_14-05-09": what the names of one second share.
std::string stem(const std::string& prefix, const moment& t);
// The stem + "_NN" + `suffix`, the `n`th name of that second (from 1):
// "game_2026-12-16_14-05-09_01.vrec". Two files made in one second get 01,
// 02, ...: their names still sort in order.
std::string name(const std::string& prefix, const moment& t, int n, const std::string& suffix);

// Makes a new file in `folder` named for the second `t`, numbered on from the
// highest name of that second already there (files::highest_number), so that
// the names keep their order even after older files have been removed. `make`
// is tried on each path in turn until it makes the file (ok: `path` is where)
// or fails (failed: `make` has said why); taken when the 99 names of that
// second are all taken.
files::new_file_status
make_new(const std::string& folder, const std::string& prefix, const moment& t,
         const std::string& suffix,
         const std::function<files::new_file_status(const std::string&)>& make, std::string& path);

} // namespace numbered_name
