#pragma once
#include <atomic>

namespace SerialPort {

// Connection state of the channels: 0 right ear, 1 left ear, 2 the dongle (always
// connected). 1 connected, 0 not. Channels outside 0-2 are ignored and read as 0.
class BleFactoryChannel {
public:
    static constexpr int channelCount = 3;
    static constexpr int dongleChannel = 2;

    static BleFactoryChannel& getInstance();
    // Back to the state of a new holder: {0, 0, 1}.
    static void releaseInstance();

    virtual int setChannel(int channel, int state);
    virtual int getChannel(int channel);
    // Both ears disconnected.
    virtual void reset();
    // Releases the upload poller once neither ear is connected.
    virtual void checkListen();

    BleFactoryChannel(const BleFactoryChannel&) = delete;
    BleFactoryChannel& operator=(const BleFactoryChannel&) = delete;

protected:
    BleFactoryChannel() = default;
    virtual ~BleFactoryChannel() = default;

private:
    std::atomic<int> states_[channelCount] = {{0}, {0}, {1}};
};

} // namespace SerialPort
