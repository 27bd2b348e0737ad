#pragma once
#include "Platform/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace WindowTest {

inline std::vector<Platform::WindowHandle> topLevelWindows() {
    std::vector<Platform::WindowHandle> found;
    Platform::Window::enumerate([&](Platform::WindowHandle window) {
        found.push_back(window);
        return true;
    });
    return found;
}

// Windows are process-wide: every test starts and ends with none, so orders are exact.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(topLevelWindows().empty()); }
    void TearDown() override {
        owner.stop();
        EXPECT_TRUE(topLevelWindows().empty()) << "a test left windows behind";
    }

    Platform::Window::MessageThread owner;
};

} // namespace WindowTest
