// File names numbered by the local date and time: they sort as the files were made.
#include "platform/numbered_name.h"

#include <cstdio>
#include <ctime>

namespace numbered_name {
namespace {

// A third digit would break the sorting by name: as text, "_100" comes before "_99".
constexpr int most_in_one_second = 99; // two digits

} // namespace

moment now() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&now, &t);
    // tm_year counts from 1900 and tm_mon from 0, so December 2026 arrives as 126 and 11 and
    // leaves as 2026 and 12.
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

std::string stem(const std::string& prefix, const moment& t) {
    char name[64];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d_%02d-%02d-%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return prefix + name;
}

std::string name(const std::string& prefix, const moment& t, int n, const std::string& suffix) {
    char number[8];
    std::snprintf(number, sizeof number, "_%02d", n);
    return stem(prefix, t) + number + suffix;
}

files::new_file_status
make_new(const std::string& folder, const std::string& prefix, const moment& t,
         const std::string& suffix,
         const std::function<files::new_file_status(const std::string&)>& make, std::string& path) {
    // With 03 the highest number found, the first try is 04; with 99 the loop never runs and
    // `path` stays as it was. A `taken` from `make` moves on to the next number, while ok and
    // failed both end the search.
    for (int n = files::highest_number(folder, stem(prefix, t), suffix) + 1;
         n <= most_in_one_second; ++n) {
        path = folder + "/" + name(prefix, t, n, suffix);
        const files::new_file_status made = make(path);
        if (made != files::new_file_status::taken) return made;
    }
    return files::new_file_status::taken;
}

} // namespace numbered_name
