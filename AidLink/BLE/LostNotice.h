#pragma once

namespace SerialPort {

// Tells the host that an ear lost its link (HostNotify: the channel and 201). The host's
// window handles the message synchronously and may call back into the link, so a notice
// posted while this thread holds a link lock is delivered when its last Hold ends.
class LostNotice {
public:
    static constexpr long kLinkLost = 201;

    static void post(int channel);

    // Held around every link lock, outside it (constructed before the lock is taken).
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };
};

} // namespace SerialPort
