#pragma once
#include <cstdlib>

namespace SerialPort {

// A response buffer for an internal call whose answer is not passed on; freed with it.
class ScratchResponse {
public:
    ScratchResponse() = default;
    ~ScratchResponse() { std::free(text); }
    ScratchResponse(const ScratchResponse&) = delete;
    ScratchResponse& operator=(const ScratchResponse&) = delete;

    char* text = nullptr;
};

} // namespace SerialPort
