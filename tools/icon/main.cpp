// Writes the game's icon as a PNG file of the given size, for the desktop's icon folders:
//   ninefold-icon SIZE FILE.png
#include <cstdio>
#include <string>

#include "app/Icon.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: ninefold-icon SIZE FILE.png\n", stderr);
        return 2;
    }
    int size = 0;
    std::size_t used = 0;
    try {
        size = std::stoi(argv[1], &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || argv[1][used] != '\0' || size < 1 || size > app::kLargestIcon) {
        std::fprintf(stderr, "ninefold-icon: SIZE must be a whole number from 1 to %d, got '%s'\n",
                     app::kLargestIcon, argv[1]);
        return 2;
    }
    if (engine::Status saved = engine::SavePng(app::DrawIcon(size), argv[2]); !saved) {
        std::fprintf(stderr, "ninefold-icon: %s\n", saved.error().c_str());
        return 1;
    }
    return 0;
}
