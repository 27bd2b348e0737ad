#pragma once
#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Standins {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text);

// One write of a reply, made `delay` after the previous piece (the first: after the command).
struct ReplyPiece {
    std::chrono::milliseconds delay{0};
    Bytes bytes;
};

// What the dongle answers to one command: pieces written in order, each in a single write.
// No pieces means no answer; a held reply waits until the test releases it.
class Reply {
public:
    Reply() = default;

    static Reply now(Bytes bytes);
    static Reply now(std::string_view text);
    static Reply delayed(std::chrono::milliseconds delay, Bytes bytes);
    static Reply split(std::vector<ReplyPiece> pieces);
    static Reply drop();

    // The same reply, kept back until DongleEmulator::releaseHeld.
    Reply held() const;

    bool isHeld() const { return held_; }
    bool isSilent() const { return pieces_.empty(); }
    const std::vector<ReplyPiece>& pieces() const { return pieces_; }
    // Puts bytes in front of the first piece's (a record sent in the same write).
    void prepend(const Bytes& bytes);

private:
    std::vector<ReplyPiece> pieces_;
    bool held_ = false;
};

} // namespace Standins
