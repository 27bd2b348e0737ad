/*
 * Lets a test decide what each business code's command does while the real factory entry points
 * run. The installed maker builds a ScriptedFactory whose callback leads back to create, which
 * records the request and returns a command that follows the script stored for that code. Scripts
 * must be stored before the dispatch that needs them. A mutex guards the scripts and records, as
 * commands may be created on another thread than the test's.
 */
#pragma once
// A link whose dialect makes scripted command objects, on a pty of the test's own.
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BLE/BusinessType.h"
#include "LinkTestSupport.h"

#include <map>
#include <mutex>

namespace LinkTest {

class FactoryFixture : public LinkFixture {
protected:
    // One request for a command, with the clock's tick at that moment, so that tests can check
    // order and spacing.
    struct Made {
        int business;
        int channel;
        std::string text;
        uint32_t tick;
    };

    void SetUp() override {
        LinkFixture::SetUp();
        writeDict(R"([{"name":"SerialPortName","val":[{"bleType":0,"name":"EMU-WIRED"},)"
                  R"({"bleType":1,"name":"EMU-AT1"},{"bleType":2,"name":"EMU-AT2"}]}])");
        installScriptedMaker();
    }

    void installScriptedMaker() {
        // Both callbacks hold this, so neither may run after the fixture is gone.
        SerialPort::BleFactoryMaker::install([this](int type) {
            madeTypes_.push_back(type);
            return new ScriptedFactory([this](SerialPortTools& port, int business, int channel, const char* text) {
                return create(port, business, channel, text);
            });
        });
    }

    SerialPort::ATBase* create(SerialPortTools& port, int business, int channel, const char* text) {
        ScriptedCommand::Script script;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before the throw and the lookup, so failed requests are listed too; a null
            // text is stored as empty.
            made_.push_back({business, channel, text ? text : "", Platform::tickCount()});
            if (throwOnCreate_.count(business)) throw std::runtime_error("no command");
            auto it = scripts_.find(business);
            if (it == scripts_.end()) return nullptr;
            script = it->second;
        }
        // Set on the local copy, so every scripted command reports to this fixture's counter
        // whatever the script held.
        script.deleted = &deleted_;
        return new ScriptedCommand(port, channel, text, script);
    }

    void script(int business, ScriptedCommand::Script s) {
        std::lock_guard<std::mutex> lock(mutex_);
        scripts_[business] = std::move(s);
    }
    void answer(int business, const std::string& text) {
        ScriptedCommand::Script s;
        s.answer = text;
        script(business, s);
    }
    void throwOnCreate(int business) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the presence of the key is tested, and nothing here removes it.
        throwOnCreate_[business] = true;
    }
    std::vector<Made> made() {
        std::lock_guard<std::mutex> lock(mutex_);
        return made_;
    }

    // The cast is unchecked: it holds only while the current factory comes from the scripted
    // maker.
    ScriptedFactory& factory() { return static_cast<ScriptedFactory&>(*SerialPort::BleFactory::GetInstance()); }

    // The factory with its port open on the test's pty.
    ScriptedFactory& openFactory() {
        ScriptedFactory& f = factory();
        // A failed open is reported, but the test goes on with the factory.
        EXPECT_TRUE(f.openPort(pty_.path()));
        return f;
    }

    std::string dispatch(int business, int channel = 2, const char* text = nullptr, bool queued = false) {
        char* response = nullptr;
        factory().businessHandle(business, channel, response, text, queued);
        return take(response);
    }

    static std::string success(const std::string& body) { return R"({"code":200,"msg":"","body":")" + body + "\"}"; }

    PtyPair pty_;
    std::vector<int> madeTypes_;
    std::atomic<int> deleted_{0};

private:
    std::mutex mutex_;
    std::map<int, ScriptedCommand::Script> scripts_;
    std::map<int, bool> throwOnCreate_;
    std::vector<Made> made_;
};

} // namespace LinkTest
