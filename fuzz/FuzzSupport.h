#pragma once
// What the harnesses share: the libraries' logging silenced (a fuzzer makes millions of
// calls), and the input split into a selector byte and a zero-terminated text.
#include "Tools/Tools/LogService.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace Fuzz {

inline void silenceLogs() { LogService::getInstance().getLogger()->set_level(spdlog::level::off); }

struct Input {
    uint8_t selector = 0;
    std::string text;
};

inline Input split(const uint8_t* data, size_t size) {
    Input input;
    if (size == 0) return input;
    input.selector = data[0];
    input.text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    return input;
}

inline void release(char*& response) {
    std::free(response);
    response = nullptr;
}

} // namespace Fuzz
