#pragma once
#include <optional>
#include <string>

namespace Standins {

// Line settings of the slave side, as the program under test left them.
struct SlaveSettings {
    int baudRate = 0;  // 0 when the speed has no number
    int dataBits = 8;  // a pty keeps 8 data bits and no parity, whatever is asked
    char parity = 'N'; // 'N', 'E' or 'O'
    int stopBits = 1;
    bool raw = false; // no line editing, echo, signals, bit stripping or CR/LF translation
    bool hardwareFlowControl = false;
    bool softwareFlowControl = false;
};

// A pty pair: the master, kept raw and non-blocking, and a slave descriptor of our own, held
// open so that the master never sees a hang-up while the program under test has the port closed.
class PseudoTerminal {
public:
    PseudoTerminal(); // throws std::system_error
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int masterFd() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }
    SlaveSettings slaveSettings() const; // throws std::system_error

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

} // namespace Standins
