#pragma once
// What the harnesses share: the libraries' logging silenced (a fuzzer makes millions of
// calls), and the input split into a selector byte and a zero-terminated text.
#include "Tools/Tools/LogService.h"

#include <algorithm>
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

// A request text and the reply bytes behind its zero byte; without a zero byte the reply is
// empty, or the whole text when wholeWithoutZero.
struct Exchange {
    std::string request;
    std::string reply;
};

inline Exchange requestAndReply(const std::string& text, bool wholeWithoutZero = false) {
    const size_t zero = text.find('\0');
    Exchange exchange;
    exchange.request = text.substr(0, zero);
    if (zero != std::string::npos)
        exchange.reply = text.substr(zero + 1);
    else if (wholeWithoutZero)
        exchange.reply = text;
    return exchange;
}

// As the link does it: a command whose request fails its check is never sent.
template <typename Command>
bool accepted(Command& command) {
    char* refused = nullptr;
    const bool ok = command.checkParams(refused) == 0;
    release(refused);
    return ok;
}

// Hands bytes to receive in `pieces` reads of about equal size, as a reply cut between reads.
template <typename Receive>
void inPieces(const std::string& bytes, size_t pieces, Receive receive) {
    const size_t step = bytes.size() / pieces + 1;
    for (size_t at = 0; at < bytes.size(); at += step)
        receive(bytes.data() + at, static_cast<int>(std::min(step, bytes.size() - at)));
}

} // namespace Fuzz
