#include "HostNotifyTestSupport.h"

#include "tests/support/StrictEnvelope.h"
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace HostNotifyTest {
namespace {

class TemporaryFolder : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "hostnotify-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        path_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_, previous_;
};

TemporaryFolder* folder = static_cast<TemporaryFolder*>(::testing::AddGlobalTestEnvironment(new TemporaryFolder));

std::vector<Platform::WindowHandle> topLevelWindows() {
    std::vector<Platform::WindowHandle> found;
    Platform::Window::enumerate([&](Platform::WindowHandle window) {
        found.push_back(window);
        return true;
    });
    return found;
}

std::vector<fs::path> levelFiles(const fs::path& folder, const std::string& level) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().filename().string().rfind(level + "_", 0) == 0) files.push_back(entry.path());
    }
    return files;
}

std::string readFrom(const fs::path& file, uintmax_t offset) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

int memberListen(Platform::WindowHandle window) { return ListenAPI().listenHandle(window); }
void memberMessage(unsigned int wParam, long lParam, char*& response) {
    ListenAPI().messageHandle(wParam, lParam, response);
}

} // namespace

const fs::path& root() { return folder->path(); }

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::string readLog(const fs::path& folder, const std::string& level) {
    std::string text;
    for (const auto& file : levelFiles(folder, level))
        text += readFrom(file, 0);
    return text;
}

LogMark::LogMark(fs::path folder) : folder_(std::move(folder)) {
    for (const char* level : {"debug", "info", "warn", "err"}) {
        for (const auto& file : levelFiles(folder_, level))
            sizes_[file.string()] = fs::file_size(file);
    }
}

std::string LogMark::since(const std::string& level) const {
    std::string text;
    for (const auto& file : levelFiles(folder_, level)) {
        auto known = sizes_.find(file.string());
        text += readFrom(file, known == sizes_.end() ? 0 : known->second);
    }
    return text;
}

Platform::WindowProcedure Recorder::procedure() {
    return [this](Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back({window, message, wParam, lParam, std::this_thread::get_id()});
        return intptr_t{1};
    };
}

std::vector<Received> Recorder::take() {
    std::vector<Received> taken;
    std::lock_guard<std::mutex> lock(mutex_);
    taken.swap(received_);
    return taken;
}

const std::vector<ExportForm>& exportForms() {
    static const std::vector<ExportForm> forms = {
        {"ListenAPI members", memberListen, memberMessage},
        {"C functions", ::listenHandle, ::messageHandle},
    };
    return forms;
}

std::string notify(const ExportForm& form, unsigned int wParam, long lParam) {
    char* response = nullptr;
    form.message(wParam, lParam, response);
    std::string text = response ? response : "<null>";
    expectStrictEnvelope(text);
    std::free(response);
    return text;
}

void Fixture::SetUp() {
    ASSERT_TRUE(topLevelWindows().empty());
    // A search among no windows forgets the window of an earlier test.
    ASSERT_EQ(::listenHandle(nullptr), 0);
}

void Fixture::TearDown() {
    owner.stop();
    EXPECT_TRUE(topLevelWindows().empty()) << "a test left windows behind";
}

} // namespace HostNotifyTest
