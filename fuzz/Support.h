#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// What every harness shares: a scratch folder of its own, whole-file reads and writes, and
// the check that turns a broken invariant into a crash libFuzzer keeps.
namespace fuzz {

// A fresh folder for this process, on the RAM disk when there is one; removed at exit.
const std::filesystem::path& ScratchDir();

std::string Slurp(const std::filesystem::path& path);
void Spit(const std::filesystem::path& path, std::string_view bytes);

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Prints the broken invariant and aborts, so the input is kept as a crash.
[[noreturn]] void Fail(const char* file, int line, std::string_view what);

}  // namespace fuzz

#define FUZZ_CHECK(condition, what) \
    ((condition) ? static_cast<void>(0) : ::fuzz::Fail(__FILE__, __LINE__, what))
