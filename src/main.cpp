#include "platform/places.h"
#include "shell/run_modes.h"
#include "shell/shell.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace {

// The command line. Every option is one row of the table below: the usage
// line, the help text and the parser all come from it, so a new option is a
// row there and a case in apply().
enum class option_id { help, version, window, desktop, mute, record, replay };

struct option {
    option_id id;
    std::string_view name;  // "--help"
    std::string_view value; // the name of its value in the help ("FILE"); empty: takes none
    std::string_view text;  // one line of help
};

constexpr option options[] = {
    {option_id::help, "--help", "", "print this help and exit"},
    {option_id::version, "--version", "", "print the version and exit"},
    {option_id::window, "--window", "", "play in an 800 x 600 window"},
    {option_id::desktop, "--desktop", "", "play full-screen over the desktop, in its own mode"},
    {option_id::mute, "--mute", "", "start with the music muted (M mutes and unmutes)"},
    {option_id::record, "--record", "FILE", "record the game played into FILE"},
    {option_id::replay, "--replay", "FILE", "play the game recorded in FILE back"},
};

// What the command line asks for.
struct request {
    bool help = false;
    bool version = false;
    bool window = false, desktop = false;
    std::optional<std::string> record, replay;
    shell::startup_options startup;
};

constexpr std::string_view short_help = "-h";

constexpr int status_usage = 2; // a command line the game does not understand

std::string usage_line() {
    std::string line = "usage: voltrane";
    for (const option& o : options) {
        line += " [";
        line += o.name;
        if (!o.value.empty()) line.append(" ").append(o.value);
        line += "]";
    }
    return line;
}

void print_help() {
    std::printf("%s\n\n"
                "VOLTRANE, a single-player 2D arena shooter. It runs full-screen at 800 x 600,\n"
                "or in a window, and is played with the keyboard or a gamepad:\n"
                "  arrow keys, d-pad or left stick     steer and change speed; move in the menu\n"
                "  Space or Z, pad A or right trigger  fire; choose in the menu (pad Start too)\n"
                "  P, Pause or pad Start               pause and resume; a game also pauses\n"
                "                                      when its window loses the focus\n"
                "  Escape or pad Back                  leave a game (paused or not); on the\n"
                "                                      title screen, quit\n"
                "  M                                   mute and unmute the music\n"
                "  F11 or Alt+Enter                    switch between full-screen and a window\n"
                "  F12                                 save a screenshot\n"
                "After a game is lost, any other key or pad button returns to the title screen.\n"
                "Scores are kept in scores.dat in the current directory. Screenshots go to\n"
                "VOLTRANE in your pictures folder (~/Pictures/VOLTRANE). Every run is recorded\n"
                "into $XDG_STATE_HOME/voltrane (~/.local/state/voltrane), the last 5 kept:\n"
                "watch one again with --replay FILE, or attach it to a bug report.\n\n"
                "Options:\n",
                usage_line().c_str());
    for (const option& o : options) {
        std::string head(o.id == option_id::help ? std::string(short_help) + ", " : "");
        head += o.name;
        if (!o.value.empty()) head.append(" ").append(o.value);
        std::printf("  %-18s %.*s\n", head.c_str(), static_cast<int>(o.text.size()), o.text.data());
    }
}

// Applies one option and its value (empty when it takes none).
void apply(option_id id, std::string_view value, request& r) {
    switch (id) {
    case option_id::help:
        r.help = true;
        break;
    case option_id::version:
        r.version = true;
        break;
    case option_id::window:
        r.window = true;
        r.startup.screen = display::screen_mode::window;
        break;
    case option_id::desktop:
        r.desktop = true;
        r.startup.screen = display::screen_mode::desktop;
        break;
    case option_id::mute:
        r.startup.muted = true;
        break;
    case option_id::record:
        r.record = std::string(value);
        break;
    case option_id::replay:
        r.replay = std::string(value);
        break;
    }
}

// Reads the arguments into `r`. On a mistake returns the one line that says
// what was wrong.
std::optional<std::string> parse(std::span<char* const> args, request& r) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // "--name=value" and "--name value" are the same thing.
        const std::size_t eq = arg.find('=');
        // -h is what everyone tries first; it is --help, the only short form.
        const std::string_view name = arg == short_help       ? std::string_view("--help")
                                      : arg.starts_with("--") ? arg.substr(0, eq)
                                                              : arg;
        const option* found = nullptr;
        for (const option& o : options)
            if (o.name == name) found = &o;
        if (!found) {
            if (arg.starts_with("-")) return "unknown option '" + std::string(arg) + "'";
            return "unexpected argument '" + std::string(arg) + "'";
        }
        std::string_view value;
        if (found->value.empty()) {
            if (eq != std::string_view::npos)
                return "option '" + std::string(name) + "' takes no value";
        } else if (eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return "option '" + std::string(name) + "' needs a value (" +
                   std::string(found->value) + ")";
        }
        apply(found->id, value, r);
    }
    return std::nullopt;
}

// Standard output may be a closed pipe or a full disk; saying nothing and
// succeeding would hide that.
int finish_output() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "voltrane: cannot write to standard output: %s\n",
                     std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    request r;
    const std::span<char* const> args(argv + (argc > 0 ? 1 : 0),
                                      static_cast<std::size_t>(argc > 1 ? argc - 1 : 0));
    if (const auto mistake = parse(args, r)) {
        std::fprintf(stderr, "voltrane: %s; %s\n", mistake->c_str(), usage_line().c_str());
        return status_usage;
    }
    if (r.record && r.replay) {
        std::fprintf(stderr, "voltrane: --record and --replay do not go together; %s\n",
                     usage_line().c_str());
        return status_usage;
    }
    if (r.window && r.desktop) {
        std::fprintf(stderr, "voltrane: --window and --desktop do not go together; %s\n",
                     usage_line().c_str());
        return status_usage;
    }
    if (r.help) {
        print_help();
        return finish_output();
    }
    if (r.version) {
        std::printf("voltrane %s\n", VOLTRANE_VERSION);
        return finish_output();
    }

    if (r.replay) return run_modes::watch_replay(*r.replay, r.startup);
    if (r.record) return run_modes::record_game(*r.record, places::state_folder(), r.startup);
    return run_modes::play_and_keep(places::state_folder(), r.startup);
}
