// Runs the set-password step as faldmark-web --set-password does: with a
// file named as the one argument, else asking on the terminal.
#include <iostream>
#include <optional>
#include <string>

#include "web/auth/setpassword.h"

int main(int argc, char** argv) {
    std::optional<std::string> file;
    if (argc > 1) file = argv[1];
    return webauth::RunSetPassword(file, std::cout, std::cerr);
}
