#include "WindowTestSupport.h"

#include <dlfcn.h>

using Platform::Window;
using Platform::WindowHandle;

namespace {

using CountFunction = int (*)();
using SendFunction = intptr_t (*)(WindowHandle, uint32_t, uintptr_t, intptr_t);

} // namespace

class WindowModule : public WindowTest::WindowFixture {};

TEST_F(WindowModule, AModuleLoadedAtRunTimeSeesTheSameWindows) {
    void* module = dlopen(WINDOW_PEER_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto count = reinterpret_cast<CountFunction>(dlsym(module, "peerCountTopLevelWindows"));
    auto send = reinterpret_cast<SendFunction>(dlsym(module, "peerSend"));
    ASSERT_TRUE(count && send);

    WindowHandle window = owner.create("Host", [](WindowHandle, uint32_t message, uintptr_t w, intptr_t l) {
        return message == 0xC00 ? static_cast<intptr_t>(w) + l : intptr_t{0};
    });
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(send(window, 0xC00, 1, 201), 202);
    dlclose(module);
}
