#pragma once
#include <string>

namespace Host {

// A deliverable loaded at run time by its file name, never linked.
class DeliverableLoader {
public:
    // name: "FitCore" (looked up as libFitCore.so beside this program) or a path to a .so file.
    explicit DeliverableLoader(const std::string& name);
    ~DeliverableLoader();
    DeliverableLoader(const DeliverableLoader&) = delete;
    DeliverableLoader& operator=(const DeliverableLoader&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }
    void* symbol(const char* name) const;

    // The folder of the running program, with a trailing "/".
    static std::string programFolder();

private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace Host
