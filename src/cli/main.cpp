// subrook-cli: the two jobs of the window, scriptable; everything is in the cli library.

#include "cli/cli.h"

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    subrook::cli::Console console{std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
    return subrook::cli::run(std::vector<std::string>(argv, argv + argc), console);
}
