/*
 * Answers the second dialect's text commands from an in-memory picture of two links, a scan
 * listing and the settings. attach registers the rules with an emulator; a rule for a command with
 * a parameter turns the received bytes into text and passes it to a handler such as connect or
 * setting, which builds the Reply. Links, listing and settings share one non-recursive mutex, so
 * code that holds it must not call another method that locks. That is why connect, state and
 * disconnect take no lock themselves and leave it to the helpers they call.
 */
#include "Standins/Dongle/SecondDialectLinks.h"

#include "Standins/Dongle/DongleEmulator.h"

#include <cctype>
#include <cstdio>

namespace Standins {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t addressChars = 12;
// Each entry must be exactly seven characters long, because setting cuts the command name off at
// that fixed length.
constexpr const char* settingCommands[] = {"AT+COMI", "AT+COMA", "AT+COLA", "AT+COSU", "AT+SCNT"};

bool isAddress(const std::string& text) {
    if (text.size() != addressChars) return false;
    for (char c : text) {
        // The cast matters: isxdigit is undefined for a negative char. Upper and lower case digits
        // both pass.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool startsWith(const Bytes& bytes, const std::string& text) {
    // The size test has to come first, since this form of std::equal reads text.size() bytes
    // without knowing where bytes ends.
    return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
}

std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string hexByte(std::uint8_t value) {
    // Two digits and the terminating null: 10 becomes "0A".
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

} // namespace

// An aid's index in the array equals its channel digit, which aid() relies on.
SecondDialectLinks::SecondDialectLinks() : aids_{EmulatedAid(AidFamily::Kesta, 0), EmulatedAid(AidFamily::Kesta, 1)} {
    setScanDevices(
        {{"A1B2C3D4E5F6", 2, 2, 0x0A, -48, "HA Varnelo 1-R"}, {"A1B2C3D4E5F7", 2, 2, 0x0B, -55, "HA Varnelo 1-L"}});
    // The one setting with a value from the start; the others report an empty value until a
    // command sets them.
    settings_["AT+SCNT"] = "9";
}

// The ear digit at the given position as 0 or 1, or -1 when the command is too short or holds
// another character there.
int SecondDialectLinks::channelAt(const std::string& command, std::size_t at) {
    if (command.size() <= at) return -1;
    const char digit = command[at];
    return digit == '0' || digit == '1' ? digit - '0' : -1;
}

// Formats each device as a listing line, for example "OK+SCAN:A1B2C3D4E5F6:02:02:0A:-48:" and then
// the name. No lock is held here because setScanLines takes it.
void SecondDialectLinks::setScanDevices(std::vector<ScanDevice> devices) {
    std::vector<std::string> lines;
    for (const ScanDevice& device : devices) {
        lines.push_back("OK+SCAN:" + device.address + ":" + hexByte(device.bleType) + ":" + hexByte(device.chipType) +
                        ":" + hexByte(device.aidType) + ":" + std::to_string(device.signal) + ":" + device.name);
    }
    setScanLines(std::move(lines));
}

void SecondDialectLinks::setScanLines(std::vector<std::string> lines) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_ = std::move(lines);
}

std::string SecondDialectLinks::listing() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text = "OK+SCANS\r\n";
    for (const std::string& line : lines_)
        text += line + "\r\n";
    return text + "OK+SCANE\r\n";
}

std::string SecondDialectLinks::linkAddress(int channel) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller can use the address after the lock is gone. A channel other
    // than 0 or 1 reads like a link that is down.
    return channel == 0 || channel == 1 ? links_[static_cast<std::size_t>(channel)] : std::string();
}

void SecondDialectLinks::setLink(int channel, std::string address) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (channel == 0 || channel == 1) links_[static_cast<std::size_t>(channel)] = std::move(address);
}

Bytes SecondDialectLinks::lostRecord(int channel, const std::string& address) {
    return bytesOf("OK+LOST" + std::to_string(channel) + ":" + address);
}

Bytes SecondDialectLinks::dropLink(int channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (channel != 0 && channel != 1) return {};
    std::string& address = links_[static_cast<std::size_t>(channel)];
    if (address.empty()) return {};
    // The record must be built before the clear: address refers to the stored link itself, not to
    // a copy.
    const Bytes record = lostRecord(channel, address);
    address.clear();
    return record;
}

// Throws std::out_of_range for a channel other than 0 or 1; a negative one turns into a huge index
// and fails the same check.
EmulatedAid& SecondDialectLinks::aid(int channel) { return aids_.at(static_cast<std::size_t>(channel)); }

std::string SecondDialectLinks::settingValue(const std::string& command) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = settings_.find(command);
    return it == settings_.end() ? std::string() : it->second;
}

// "AT+CONN<ch>:<address>": accepted at once, up a moment later.
Reply SecondDialectLinks::connect(const std::string& command) {
    const std::string head = "AT+CONN";
    const int channel = channelAt(command, head.size());
    // A bad ear digit is echoed with E: "AT+CONN5:..." gets "OK+CONN5E".
    if (channel < 0) return Reply::now("OK+CONN" + command.substr(head.size(), 1) + "E\r\n");
    const std::string digit = std::to_string(channel);
    // The address starts after the digit and the colon, at index 9. A shorter command yields an
    // empty address, which isAddress rejects below.
    const std::string address = command.size() > head.size() + 2 ? command.substr(head.size() + 2) : "";
    // For a bare "AT+CONN0" the index equals the string's size, where std::string yields a null
    // character, so the test fails cleanly and the answer is N.
    if (command[head.size() + 1] != ':' || !isAddress(address)) return Reply::now("OK+CONN" + digit + "N\r\n");
    // The link is stored before the S piece is written, so a state query in between already
    // reports it as up. An earlier address on this channel is replaced without a lost record.
    setLink(channel, address);
    return Reply::split({{0ms, bytesOf("OK+CONN" + digit + "A\r\n")},
                         {std::chrono::milliseconds(connectStepMs), bytesOf("OK+CONN" + digit + "S\r\n")}});
}

// "AT+CON?<ch>".
Reply SecondDialectLinks::state(const std::string& command) {
    const int channel = channelAt(command, std::string("AT+CON?").size());
    if (channel < 0) return Reply::drop();
    const std::string address = linkAddress(channel);
    const std::string digit = std::to_string(channel);
    return Reply::now(address.empty() ? "OK+CON" + digit + ":0\r\n" : "OK+CON" + digit + ":1:" + address + "\r\n");
}

// "AT+DISC<ch>": the echo, then the lost record, in one write and nothing after it.
Reply SecondDialectLinks::disconnect(const std::string& command) {
    const int channel = channelAt(command, std::string("AT+DISC").size());
    if (channel < 0) return Reply::drop();
    // With a link up the answer is "OK+DISC0\r\nOK+LOST0:A1B2C3D4E5F6", with no line end after the
    // address. With the link down, dropLink returns nothing and only the echo is sent.
    Bytes reply = bytesOf("OK+DISC" + std::to_string(channel) + "\r\n");
    const Bytes lost = dropLink(channel);
    reply.insert(reply.end(), lost.begin(), lost.end());
    return Reply::now(reply);
}

// A setting with a parameter is kept and echoed; without one its value is reported.
Reply SecondDialectLinks::setting(const std::string& command) {
    const std::string name = command.substr(0, 7);
    const std::string value = command.substr(7);
    std::lock_guard<std::mutex> lock(mutex_);
    // The index operator adds an empty entry for a setting never written, so the answer is then
    // "OK+Get:" with nothing after it. "AT+COMI1" instead stores "1" under "AT+COMI".
    if (value.empty()) return Reply::now("OK+Get:" + settings_[name] + "\r\n");
    settings_[name] = value;
    return Reply::now("OK+Set:" + value + "\r\n");
}

// The rules capture self by value, and that shared pointer is what keeps this object alive; self
// must therefore own this very object.
void SecondDialectLinks::attach(DongleEmulator& emulator, const std::shared_ptr<SecondDialectLinks>& self) {
    for (EmulatedAid& aid : aids_)
        aid.attach(emulator, AidCarrier::SecondDialect);
    auto rule = [&emulator, self](const char* prefix, Reply (SecondDialectLinks::*answer)(const std::string&)) {
        const std::string head = prefix;
        // At least one byte must follow the prefix, so a bare "AT+DISC" does not match this rule.
        emulator.onCompute([head](const Bytes& bytes) { return startsWith(bytes, head) && bytes.size() > head.size(); },
                           [self, answer](const Bytes& bytes) { return ((*self).*answer)(textOf(bytes)); });
    };
    rule("AT+CONN", &SecondDialectLinks::connect);
    rule("AT+CON?", &SecondDialectLinks::state);
    rule("AT+DISC", &SecondDialectLinks::disconnect);
    for (const char* command : settingCommands) {
        // Unlike the rules above, this one also matches the bare command, which is how a setting
        // is read.
        emulator.onCompute([command](const Bytes& bytes) { return startsWith(bytes, command); },
                           [self](const Bytes& bytes) { return self->setting(textOf(bytes)); });
    }
    emulator.onText("AT+VER?", Reply::now("OK+Get:" + std::string(version) + "\r\n"));
    // The scan command must match in full. The listing is built when the command arrives, so later
    // changes to the scan lines show up in the next scan.
    emulator.onCompute([](const Bytes& bytes) { return bytes == bytesOf("AT+SCAN"); },
                       [self](const Bytes&) { return Reply::now(self->listing()); });
}

} // namespace Standins
