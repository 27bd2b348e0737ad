#include "AidLink/BLE/BleFactoryChannel.h"

#include "AidLink/Listen/ListenUpload.h"

namespace SerialPort {

namespace {

bool isChannel(int channel) { return channel >= 0 && channel < BleFactoryChannel::channelCount; }

} // namespace

// The holder outlives every factory, so a reader never meets a deleted one; a released
// holder starts over instead.
BleFactoryChannel& BleFactoryChannel::getInstance() {
    static BleFactoryChannel instance;
    return instance;
}

void BleFactoryChannel::releaseInstance() {
    BleFactoryChannel& holder = getInstance();
    holder.reset();
    holder.states_[2].store(1);
}

int BleFactoryChannel::setChannel(int channel, int state) {
    if (isChannel(channel)) states_[channel].store(state);
    return channel;
}

int BleFactoryChannel::getChannel(int channel) { return isChannel(channel) ? states_[channel].load() : 0; }

void BleFactoryChannel::reset() {
    states_[0].store(0);
    states_[1].store(0);
}

void BleFactoryChannel::checkListen() {
    if (getChannel(0) == 0 && getChannel(1) == 0) ListenUpload::CloseListen();
}

} // namespace SerialPort
