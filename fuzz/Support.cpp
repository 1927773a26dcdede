/*
 * Gives the harnesses a per-process scratch folder, whole-file reads and writes, and a failure
 * exit that prints before aborting.
 */
#include "fuzz/Support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fuzz {
namespace {

namespace fs = std::filesystem;

struct Scratch {
    Scratch() {
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        path = base / ("ninefold-fuzz-" + std::to_string(::getpid()));
        // Process ids get reused, so a folder left by an earlier process is cleared first. Errors
        // here are ignored, but failing to create the folder throws.
        fs::remove_all(path, ec);
        fs::create_directories(path);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

}  // namespace

const fs::path& ScratchDir() {
    // Created on the first call and removed when statics are destroyed. An abort skips that step.
    static Scratch scratch;
    return scratch.path;
}

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void Spit(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Fail(const char* file, int line, std::string_view what) {
    // The precision bounds the print, because a string_view need not end in a null.
    std::fprintf(stderr, "%s:%d: invariant broken: %.*s\n", file, line,
                 static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace fuzz
