#include "shell/shell.h"

#include <cstdio>

int main() {
    std::string error;
    if (!shell::startup({}, error)) {
        std::fprintf(stderr, "voltrane: %s\n", error.c_str());
        return 1;
    }
    const int status = shell::main_loop();
    shell::shutdown();
    return status;
}
