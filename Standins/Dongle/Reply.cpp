#include "Standins/Dongle/Reply.h"

#include <utility>

namespace Standins {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Reply Reply::now(Bytes bytes) { return delayed(std::chrono::milliseconds(0), std::move(bytes)); }

Reply Reply::now(std::string_view text) { return now(bytesOf(text)); }

Reply Reply::delayed(std::chrono::milliseconds delay, Bytes bytes) {
    return split({ReplyPiece{delay, std::move(bytes)}});
}

Reply Reply::split(std::vector<ReplyPiece> pieces) {
    Reply reply;
    reply.pieces_ = std::move(pieces);
    return reply;
}

Reply Reply::drop() { return Reply(); }

Reply Reply::held() const {
    Reply reply = *this;
    reply.held_ = true;
    return reply;
}

void Reply::prepend(const Bytes& bytes) {
    if (bytes.empty()) return;
    if (pieces_.empty()) {
        pieces_.push_back(ReplyPiece{std::chrono::milliseconds(0), bytes});
        return;
    }
    Bytes& first = pieces_.front().bytes;
    first.insert(first.begin(), bytes.begin(), bytes.end());
}

} // namespace Standins
