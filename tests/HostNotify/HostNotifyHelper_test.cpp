// AidLink's way to HostNotify: the service library's loader, in a module opened at run
// time, reaching the HostNotify that the host loaded.
#include "HostNotifyTestSupport.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace fs = std::filesystem;
using Platform::WindowHandle;
using namespace HostNotifyTest;

namespace {

using LinkLost = void (*)(unsigned int);

const std::string notFound = "Link library[HostNotify.dll] not found";
const std::string methodNotFound = "Link library[HostNotify.dll] method[messageHandle] not found";

// The AidLink stand-in, opened once for the process as AidLink would be.
LinkLost aidLinkPeer() {
    static void* module = dlopen(AIDLINK_PEER_PATH, RTLD_NOW | RTLD_LOCAL);
    return module ? reinterpret_cast<LinkLost>(dlsym(module, "peerLinkLost")) : nullptr;
}

class AidLinkNotification : public Fixture {};

struct ProbeRun {
    int exitCode = -1;
    std::string output;
    fs::path folder;
};

// Runs the probe in a fresh folder of its own (with a copy of the AidLink stand-in, so
// nothing beside that copy can satisfy a load by bare name).
ProbeRun runProbe(const std::string& name, const std::vector<std::string>& commands) {
    ProbeRun run;
    run.folder = root() / name;
    fs::remove_all(run.folder);
    fs::create_directories(run.folder);
    const fs::path peer = run.folder / "libAidLinkPeer.so";
    fs::copy_file(AIDLINK_PEER_PATH, peer);
    const fs::path output = run.folder / "probe.txt";

    std::vector<std::string> arguments = {LOAD_PROBE_PATH, run.folder.string(), peer.string()};
    arguments.insert(arguments.end(), commands.begin(), commands.end());
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The library folder must not be on the loader's path of the child.
    std::vector<char*> envp;
    for (char** variable = environ; *variable; ++variable) {
        if (std::string(*variable).rfind("LD_LIBRARY_PATH=", 0) != 0) envp.push_back(*variable);
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, LOAD_PROBE_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

} // namespace

TEST_F(AidLinkNotification, ReachesTheWindowThatTheHostRegistered) {
    LinkLost reportLinkLost = aidLinkPeer();
    ASSERT_NE(reportLinkLost, nullptr) << dlerror();
    WindowHandle window = owner.create("Host", recorder.procedure());
    ASSERT_EQ(::listenHandle(window), 0);
    LogMark mark;

    // A second copy of HostNotify would know no window: only the shared module reaches it.
    reportLinkLost(0);
    std::thread uploadThread([&] { reportLinkLost(1); });
    uploadThread.join();

    auto received = recorder.take();
    ASSERT_EQ(received.size(), 2u);
    for (unsigned int channel = 0; channel < 2; ++channel) {
        EXPECT_EQ(received[channel].window, window);
        EXPECT_EQ(received[channel].message, notificationMessage);
        EXPECT_EQ(received[channel].wParam, channel);
        EXPECT_EQ(received[channel].lParam, linkLost);
    }
    const std::string warnings = mark.since("warn");
    EXPECT_EQ(count(warnings, "Send Message Error"), 0u);
    EXPECT_EQ(count(warnings, "Link library["), 0u);
}

TEST(HostNotifyLoading, FallsBackToTheLibFolder) {
    ProbeRun run =
        runProbe("lib-folder", {"install:" HOSTNOTIFY_LIBRARY_PATH, "notify:1", "loaded", "register", "notify:0"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "loaded:./lib/libHostNotify.so\nlistenHandle:0\nreceived:3072,0,201\n");
    // The first notification came before any window was registered.
    EXPECT_EQ(count(readLog(run.folder / "log", "warn"), "Send Message Error:Unable to find Message Window Handle"),
              1u);
    EXPECT_EQ(count(readLog(run.folder / "log", "info"), ",3072,0,201\r\n"), 1u);
}

TEST(HostNotifyLoading, ALibraryFoundNowhereIsNotLookedForAgain) {
    ProbeRun run = runProbe("nowhere", {"notify:0", "install:" HOSTNOTIFY_LIBRARY_PATH, "notify:1", "loaded"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "loaded:none\n");
    EXPECT_EQ(count(readLog(run.folder / "log", "warn"), notFound + "\r\n"), 2u);
}

TEST(HostNotifyLoading, ALibraryWithoutTheExportIsReportedAtEveryNotification) {
    ProbeRun run = runProbe("without-export", {"install:" WITHOUT_EXPORT_PATH, "notify:0", "notify:1", "loaded"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "loaded:./lib/libHostNotify.so\n");
    const std::string warnings = readLog(run.folder / "log", "warn");
    EXPECT_EQ(count(warnings, methodNotFound + "\r\n"), 2u);
    EXPECT_EQ(count(warnings, notFound), 0u);
}

TEST(HostNotifyLoading, ThreadsReportingTheFirstLostLinkTogetherShareOneLoad) {
    ProbeRun run = runProbe("parallel", {"host:" HOSTNOTIFY_LIBRARY_PATH, "register", "parallel:8", "loaded"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(count(run.output, "host:loaded\nlistenHandle:0\n"), 1u) << run.output;
    EXPECT_EQ(count(run.output, "received:3072,0,201\n"), 4u) << run.output;
    EXPECT_EQ(count(run.output, "received:3072,1,201\n"), 4u) << run.output;
    EXPECT_EQ(count(run.output, "loaded:" HOSTNOTIFY_LIBRARY_PATH "\n"), 1u) << run.output;
    EXPECT_EQ(count(readLog(run.folder / "log", "warn"), "Link library["), 0u);
}
