#pragma once

#include <string>

namespace testing_support {

// A board cell's object name, "00" … "80".
inline std::string CellName(int index) {
    return std::string(1, static_cast<char>('0' + index / 10)) +
           static_cast<char>('0' + index % 10);
}

}  // namespace testing_support
