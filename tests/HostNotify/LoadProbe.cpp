// One process's life as AidLink sees it: loads the AidLink stand-in module and runs the
// commands given, writing one result line per step to standard error.
//   probe <folder> <AidLink stand-in> <command>...
//   notify:<channel>   the stand-in reports a lost link on the channel
//   host:<file>        loads HostNotify by path, as the host does
//   register           registers a window through the HostNotify already loaded
//   parallel:<count>   that many threads report a lost link at once (channels 0, 1, 0, ...)
//   install:<file>     copies the file to ./lib/libHostNotify.so
//   loaded             names the HostNotify file loaded in the process, or "none"
#include "Platform/Window.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using LinkLost = void (*)(unsigned int);
using ListenHandle = int (*)(Platform::WindowHandle);

// The HostNotify module in the process, by its file name: its soname carries the version.
void* loadedHostNotify() {
    if (void* byName = dlopen("libHostNotify.so", RTLD_NOW | RTLD_NOLOAD)) return byName;
    std::string found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            const std::string file = name.substr(name.find_last_of('/') + 1);
            if (file != "libHostNotify.so" && file.rfind("libHostNotify.so.", 0) != 0) return 0;
            *static_cast<std::string*>(data) = name;
            return 1;
        },
        &found);
    return found.empty() ? nullptr : dlopen(found.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

std::string fileOf(void* module) {
    link_map* map = nullptr;
    if (!module || dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) return "none";
    return map->l_name;
}

void registerWindow(Platform::Window::MessageThread& owner) {
    void* module = loadedHostNotify();
    auto listen = module ? reinterpret_cast<ListenHandle>(dlsym(module, "listenHandle")) : nullptr;
    if (!listen) {
        std::fprintf(stderr, "register:none\n");
        return;
    }
    auto window = owner.create("Probe", [](Platform::WindowHandle, uint32_t message, uintptr_t w, intptr_t l) {
        std::fprintf(stderr, "received:%u,%ju,%jd\n", message, static_cast<uintmax_t>(w), static_cast<intmax_t>(l));
        return intptr_t{1};
    });
    std::fprintf(stderr, "listenHandle:%d\n", listen(window));
}

// All threads start together, so the first notification races for the loader.
void parallel(LinkLost linkLost, int threads) {
    std::mutex mutex;
    std::condition_variable start;
    bool go = false;
    std::vector<std::thread> reporters;
    for (int i = 0; i < threads; ++i) {
        reporters.emplace_back([&, i] {
            {
                std::unique_lock<std::mutex> lock(mutex);
                start.wait(lock, [&] { return go; });
            }
            linkLost(static_cast<unsigned int>(i % 2));
        });
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        go = true;
    }
    start.notify_all();
    for (auto& reporter : reporters)
        reporter.join();
}

bool run(const std::string& command, LinkLost linkLost, Platform::Window::MessageThread& owner) {
    const size_t colon = command.find(':');
    const std::string verb = command.substr(0, colon);
    const std::string argument = colon == std::string::npos ? "" : command.substr(colon + 1);
    if (verb == "notify") {
        linkLost(static_cast<unsigned int>(std::stoul(argument)));
    } else if (verb == "host") {
        void* module = dlopen(argument.c_str(), RTLD_NOW | RTLD_LOCAL);
        std::fprintf(stderr, "host:%s\n", module ? "loaded" : dlerror());
    } else if (verb == "register") {
        registerWindow(owner);
    } else if (verb == "parallel") {
        parallel(linkLost, std::stoi(argument));
    } else if (verb == "install") {
        std::filesystem::create_directories("lib");
        std::filesystem::copy_file(argument, "lib/libHostNotify.so", std::filesystem::copy_options::overwrite_existing);
    } else if (verb == "loaded") {
        std::fprintf(stderr, "loaded:%s\n", fileOf(loadedHostNotify()).c_str());
    } else {
        std::fprintf(stderr, "unknown command %s\n", command.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || chdir(argv[1]) != 0) return 2;
    void* peer = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    auto linkLost = peer ? reinterpret_cast<LinkLost>(dlsym(peer, "peerLinkLost")) : nullptr;
    if (!linkLost) {
        std::fprintf(stderr, "peer:%s\n", dlerror());
        return 2;
    }
    Platform::Window::MessageThread owner;
    for (int i = 3; i < argc; ++i) {
        if (!run(argv[i], linkLost, owner)) return 2;
    }
    owner.stop();
    return 0;
}
