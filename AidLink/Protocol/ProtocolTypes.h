#pragma once

namespace protocol {

// The operations named by the request's "protocolType".
struct ProtocolTypes {
    static constexpr int read = 0;
    static constexpr int control = 1;
    static constexpr int upload = 2;   // Orvo and Kesta
    static constexpr int fullRead = 3; // Zuna
    static constexpr int write = 4;
    static constexpr int fullWrite = 5;   // Zuna
    static constexpr int splitWrite = 6;  // Zuna
    static constexpr int lock = 7;        // Zuna
    static constexpr int zunaControl = 8; // Zuna
};

} // namespace protocol
