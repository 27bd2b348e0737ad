#pragma once
#include <memory>
#include <string>

namespace Host {

// A loopback script server for the demo: answers GET /varnelo/sql/<name>.sql on
// 127.0.0.1:18082 with one fixed script.
class DemoScriptServer {
public:
    DemoScriptServer(const std::string& name, const std::string& script);
    ~DemoScriptServer();
    DemoScriptServer(const DemoScriptServer&) = delete;
    DemoScriptServer& operator=(const DemoScriptServer&) = delete;

    bool running() const { return running_; }
    const std::string& error() const { return error_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool running_ = false;
    std::string error_;
};

} // namespace Host
