#pragma once
#include <functional>

namespace SerialPort {

class BleFactory;

// Makes the dialect factory of a connection type: 0 wired, 1 first dongle dialect,
// 2 second dongle dialect; null for any other type.
class BleFactoryMaker {
public:
    using Maker = std::function<BleFactory*(int type)>;

    static BleFactory* make(int type);
    // Replaces the dialect factories (tests); nullptr restores them.
    static void install(Maker maker);
};

} // namespace SerialPort
