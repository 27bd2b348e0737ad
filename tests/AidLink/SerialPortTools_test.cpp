#include "AidLink/Ports/SerialPortTools.h"

#include "LinkTestSupport.h"
#include "Platform/SerialPort.h"

#include <mutex>

#include <thread>

namespace {

using namespace LinkTest;

class SerialPortToolsTest : public LinkFixture {
protected:
    static bool openAt(SerialPortTools& port, const std::string& path, int baud = 115200) {
        return port.open(path.c_str(), baud, 0, 8, 1, false);
    }

    // Reads through the port until count bytes have come (delivery through a pty is not
    // immediate).
    static std::string receive(SerialPortTools& port, size_t count) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            char* buffer = nullptr;
            const int n = port.receiveByte(buffer);
            if (n > 0) got.append(buffer, static_cast<size_t>(n));
            std::free(buffer);
            if (n < 0) break;
            if (n == 0) usleep(1000);
        }
        return got;
    }
};

TEST_F(SerialPortToolsTest, AClosedPortRefusesReadsAndWrites) {
    SerialPortTools port;
    EXPECT_FALSE(port.isOpen());
    char* buffer = nullptr;
    EXPECT_EQ(port.receiveByte(buffer), -1);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], '\0');
    std::free(buffer);
    EXPECT_EQ(port.sendByte("AT", 2), 0);
    port.close();
    port.close();
    EXPECT_FALSE(port.isOpen());
}

TEST_F(SerialPortToolsTest, OpeningAMissingDeviceFailsAndLogsTheInvalidHandle) {
    SerialPortTools port;
    EXPECT_FALSE(openAt(port, (root_ / "no-such-port").string()));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(countLog("SerialPort Com stat:-1", spdlog::level::info), 1u);
    // A file that is not a terminal cannot be configured, and is not kept open.
    std::ofstream(root_ / "plain") << "x";
    EXPECT_FALSE(openAt(port, (root_ / "plain").string()));
}

TEST_F(SerialPortToolsTest, OpensRaw8N1AtTheGivenSpeed) {
    for (int baud : {9600, 115200}) {
        PtyPair pty;
        SerialPortTools port;
        ASSERT_TRUE(openAt(port, pty.path(), baud));
        EXPECT_TRUE(port.isOpen());
        EXPECT_EQ(port.portName(), pty.path());
        const termios mode = pty.slaveMode();
        EXPECT_EQ(cfgetospeed(&mode), baud == 9600 ? B9600 : B115200);
        EXPECT_EQ(mode.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(mode.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(mode.c_iflag & (IXON | IXOFF | ICRNL | INLCR), 0u);
        EXPECT_EQ(mode.c_oflag & OPOST, 0u);
        port.close();
    }
}

// A pseudo-terminal keeps 8 data bits and no parity whatever it is asked; the stop bits
// and the refusals show.
TEST_F(SerialPortToolsTest, OtherLineSettings) {
    struct Case {
        char parity, dataBits, stopBits;
        bool twoStopBits;
        bool opens;
    };
    const Case cases[] = {
        {1, 7, 2, true, true},  {2, 5, 3, true, true},   {3, 6, 1, false, true},
        {9, 8, 0, false, true}, {0, 9, 1, false, false}, {0, 4, 1, false, false},
    };
    for (const Case& c : cases) {
        PtyPair pty;
        SerialPortTools port;
        ASSERT_EQ(port.open(pty.path().c_str(), 9600, c.parity, c.dataBits, c.stopBits, false), c.opens)
            << int(c.dataBits);
        if (!c.opens) continue;
        const termios mode = pty.slaveMode();
        EXPECT_EQ((mode.c_cflag & CSTOPB) != 0, c.twoStopBits) << int(c.stopBits);
        port.close();
    }
    PtyPair pty;
    SerialPortTools port;
    EXPECT_FALSE(port.open(pty.path().c_str(), 12345, 0, 8, 1, false));
    // A refused configuration does not keep the device: it opens at once afterwards.
    EXPECT_TRUE(port.open(pty.path().c_str(), 9600, 0, 8, 1, false));
    port.close();
}

TEST_F(SerialPortToolsTest, WritesAndLogsTheBytesInHex) {
    PtyPair pty;
    SerialPortTools port;
    ASSERT_TRUE(openAt(port, pty.path()));
    const std::string bytes = "AT+SCNT9\x01\x02\xff" + std::string("0123456789ab", 9);
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(port.sendByte(bytes.data(), 20), 20);
    EXPECT_EQ(pty.read(20), bytes);
    std::string hex;
    for (const LogLine& line : logLines()) {
        if (line.level == spdlog::level::debug && line.text.rfind("All Request:20:", 0) == 0)
            hex = line.text.substr(15);
    }
    EXPECT_EQ(hex.size(), 60u);
    EXPECT_EQ(hex.substr(0, 9), "41 54 2b ");
}

// Line errors, which a pseudo-terminal never raises, counted by an injected reader: each
// refuses the next write or read once, logged with its bit, and the port goes on after it.
TEST_F(SerialPortToolsTest, EachLineErrorRefusesTheNextWriteAndReadOnce) {
    using Counters = Platform::SerialPort::LineCounters;
    const struct {
        const char* label;
        int Counters::*counter;
        uint32_t flag;
    } cases[] = {
        {"receive overflow", &Counters::bufOverrun, Platform::SerialPort::errorRxOverflow},
        {"overrun", &Counters::overrun, Platform::SerialPort::errorOverrun},
        {"parity", &Counters::parity, Platform::SerialPort::errorParity},
        {"framing", &Counters::frame, Platform::SerialPort::errorFrame},
        {"break", &Counters::brk, Platform::SerialPort::errorBreak},
    };
    std::mutex mutex;
    Counters counters;
    Platform::SerialPort::installCounterReader([&](int, Counters& out) {
        std::lock_guard<std::mutex> lock(mutex);
        out = counters;
        return true;
    });
    PtyPair pty;
    SerialPortTools port;
    ASSERT_TRUE(openAt(port, pty.path()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string logged = "SerialPort Error:" + std::to_string(c.flag);
        const size_t before = countLog(logged, spdlog::level::err);
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++(counters.*c.counter);
        }
        EXPECT_EQ(port.sendByte("AT", 2), -1);
        EXPECT_EQ(port.sendByte("AT", 2), 2);
        EXPECT_EQ(pty.read(2), "AT");
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++(counters.*c.counter);
        }
        char* buffer = nullptr;
        EXPECT_EQ(port.receiveByte(buffer), -1);
        std::free(buffer);
        EXPECT_EQ(countLog(logged, spdlog::level::err), before + 2);
    }
    Platform::SerialPort::installCounterReader(nullptr);
}

TEST_F(SerialPortToolsTest, ReadsWhatIsQueuedWithATerminatingZero) {
    PtyPair pty;
    SerialPortTools port;
    ASSERT_TRUE(openAt(port, pty.path()));
    char* buffer = nullptr;
    EXPECT_EQ(port.receiveByte(buffer), 0);
    EXPECT_EQ(buffer[0], '\0');
    std::free(buffer);

    pty.write(std::string("OK\0+X", 5));
    ASSERT_TRUE(pty.waitQueued(5));
    EXPECT_EQ(port.receiveByte(buffer), 5);
    EXPECT_EQ(std::string(buffer, 6), std::string("OK\0+X\0", 6));
    std::free(buffer);
}

TEST_F(SerialPortToolsTest, ClearBuffersPausesAndThrowsAwayThePendingInput) {
    PtyPair pty;
    SerialPortTools port;
    ASSERT_TRUE(openAt(port, pty.path()));
    newSleeps();
    pty.write("late reply");
    ASSERT_TRUE(pty.waitQueued(10));
    port.clearBuffers();
    EXPECT_EQ(newSleeps(), (std::vector<uint32_t>{1000, 1000}));
    char* buffer = nullptr;
    EXPECT_EQ(port.receiveByte(buffer), 0);
    std::free(buffer);
}

TEST_F(SerialPortToolsTest, CopiesShareThePortAndFailOnceItIsClosed) {
    PtyPair pty;
    SerialPortTools owner;
    ASSERT_TRUE(openAt(owner, pty.path()));
    SerialPortTools copy = owner;
    EXPECT_EQ(copy.sendByte("AT", 2), 2);
    EXPECT_EQ(pty.read(2), "AT");

    owner.close();
    EXPECT_TRUE(copy.isOpen()); // the copy's own flag
    char* buffer = nullptr;
    EXPECT_EQ(copy.receiveByte(buffer), -1);
    std::free(buffer);
    EXPECT_EQ(copy.sendByte("AT", 2), 0);

    // The owner opens another port; the stale copy never reaches it.
    PtyPair other;
    ASSERT_TRUE(openAt(owner, other.path()));
    EXPECT_EQ(copy.sendByte("XX", 2), 0);
    EXPECT_EQ(owner.sendByte("OK", 2), 2);
    EXPECT_EQ(other.read(2), "OK");
    owner.close();
}

TEST_F(SerialPortToolsTest, APortIsOpenedByOneHolderAtATime) {
    PtyPair pty;
    SerialPortTools first, second;
    ASSERT_TRUE(openAt(first, pty.path()));
    EXPECT_FALSE(openAt(second, pty.path()));
    first.close();
    EXPECT_TRUE(openAt(second, pty.path()));
    second.close();
}

TEST_F(SerialPortToolsTest, AHungUpPortReportsAnError) {
    PtyPair pty;
    SerialPortTools port;
    ASSERT_TRUE(openAt(port, pty.path()));
    pty.closeMaster();
    char* buffer = nullptr;
    EXPECT_EQ(port.receiveByte(buffer), -1);
    std::free(buffer);
    EXPECT_EQ(port.sendByte("AT", 2), 0);
    EXPECT_EQ(countLog("SerialPort Error:0", spdlog::level::err), 1u);
    port.close();
}

// A write the port cannot take in time is a failed write, and a close from another
// thread ends a waiting write at once.
TEST_F(SerialPortToolsTest, ConcurrencyAWaitingWriteFailsWhenThePortCloses) {
    PtyPair pty;
    Platform::SerialPort::Settings settings;
    int descriptor = -1;
    auto port = Platform::SerialPort::open(pty.path(), settings, descriptor);
    ASSERT_NE(port, nullptr);
    const std::string block(1 << 20, 'x'); // far more than the terminal buffers
    auto result = port->write(block.data(), block.size(), 20);
    EXPECT_FALSE(result.complete);
    EXPECT_LT(result.written, block.size());

    std::thread closer([&] { port->close(); });
    result = port->write(block.data(), block.size(), 60000);
    closer.join();
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(port->isClosed());
    EXPECT_FALSE(port->queryErrors().ok);
    uint8_t byte = 0;
    EXPECT_EQ(port->readQueued(&byte, 1), -1);
}

// The receive loop's wait for bytes: nothing queued is no wake-up; bytes written later and a
// close from another thread both end it.
TEST_F(SerialPortToolsTest, ConcurrencyAWaitForBytesEndsWhenTheyComeOrThePortCloses) {
    PtyPair pty;
    Platform::SerialPort::Settings settings;
    int descriptor = -1;
    auto port = Platform::SerialPort::open(pty.path(), settings, descriptor);
    ASSERT_NE(port, nullptr);
    EXPECT_FALSE(port->waitReadable(0));
    EXPECT_FALSE(port->waitReadable(20));

    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pty.write("OK");
    });
    EXPECT_TRUE(port->waitReadable(60000));
    writer.join();
    ASSERT_TRUE(pty.waitQueued(2));
    uint8_t bytes[2] = {};
    EXPECT_EQ(port->readQueued(bytes, 2), 2);

    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        port->close();
    });
    EXPECT_TRUE(port->waitReadable(60000));
    closer.join();
    EXPECT_EQ(port->readQueued(bytes, 1), -1);
}

} // namespace
