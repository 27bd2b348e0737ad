#pragma once
// What the HostNotify tests share. The process runs in a temporary folder, so that
// ./log/ of every library in it lands there.
#include "HostNotify/Listen/ListenAPI.h"
#include "Platform/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace HostNotifyTest {

constexpr uint32_t notificationMessage = 0xC00;
constexpr long linkLost = 201;

// The temporary folder that is the current directory of the test process.
const std::filesystem::path& root();

size_t count(const std::string& text, const std::string& part);

// The whole content of the log files of one level under a folder.
std::string readLog(const std::filesystem::path& folder, const std::string& level);

// What the log files of one level ("debug", "info", "warn", "err") under a folder gained
// since the mark was taken.
class LogMark {
public:
    explicit LogMark(std::filesystem::path folder = "log");
    std::string since(const std::string& level) const;

private:
    std::filesystem::path folder_;
    std::map<std::string, uintmax_t> sizes_;
};

struct Received {
    Platform::WindowHandle window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    std::thread::id thread;
};

// A window procedure that records every message, from whichever thread handles it.
class Recorder {
public:
    Platform::WindowProcedure procedure();
    std::vector<Received> take();

private:
    std::mutex mutex_;
    std::vector<Received> received_;
};

// The member and the plain C form of the two exports.
struct ExportForm {
    const char* name;
    int (*listen)(Platform::WindowHandle);
    void (*message)(unsigned int, long, char*&);
};
const std::vector<ExportForm>& exportForms();
inline void PrintTo(const ExportForm& form, std::ostream* out) { *out << form.name; }

// Calls messageHandle of the form and returns (and frees) its response; "<null>" for none.
std::string notify(const ExportForm& form, unsigned int wParam, long lParam);

// Windows are process-wide: every test starts with none and no remembered window, and
// ends with none.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Platform::Window::MessageThread owner;
    Recorder recorder;
};

} // namespace HostNotifyTest
