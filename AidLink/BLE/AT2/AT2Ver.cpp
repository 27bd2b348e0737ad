/*
 * Supplies only the version query; the rest is inherited from ATVer.
 */
#include "AidLink/BLE/AT2/AT2Ver.h"

namespace SerialPort::AT2 {

AT2Ver::AT2Ver(SerialPortTools port) : ATVer(std::move(port)) {}

int AT2Ver::buildCmd() {
    setCmd("AT+VER?");
    return 0;
}

} // namespace SerialPort::AT2
