#include "Standins/Dongle/DongleEmulator.h"
#include "Standins/Dongle/DongleTables.h"

#include "SlavePort.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace StandinsTest {
namespace {

using Standins::DongleEmulator;

struct DialectCase {
    const char* name;
    void (*load)(DongleEmulator&);
    speed_t speed;
};

class BuiltInTable : public ::testing::TestWithParam<DialectCase> {};

TEST_P(BuiltInTable, AnswersTheProbe) {
    DongleEmulator emulator;
    GetParam().load(emulator);
    SlavePort port(emulator.devicePath(), GetParam().speed);
    port.write("AT");
    EXPECT_EQ(port.readText(4), "OK\r\n");
}

INSTANTIATE_TEST_SUITE_P(DongleEmulator, BuiltInTable,
                         ::testing::Values(DialectCase{"First", Standins::loadFirstDialect, B9600},
                                           DialectCase{"Second", Standins::loadSecondDialect, B115200}),
                         [](const ::testing::TestParamInfo<DialectCase>& info) {
                             return std::string(info.param.name);
                         });

// The program run as a separate process, as the host program's demo does.
class EmulatorProgram {
public:
    explicit EmulatorProgram(std::vector<std::string> args) {
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        args.insert(args.begin(), DONGLE_EMULATOR_PROGRAM);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, DONGLE_EMULATOR_PROGRAM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        if (rc != 0) pid_ = -1;
    }
    ~EmulatorProgram() {
        closeStdin();
        ::close(stdout_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0; }

    std::string readLine() const {
        std::string line;
        char c = 0;
        while (::read(stdout_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    void closeStdin() {
        if (stdin_ >= 0) ::close(stdin_);
        stdin_ = -1;
    }

    // The exit status, or -1 when the program is still running after `patience`.
    int waitForExit() {
        const auto end = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
};

TEST(DongleEmulatorProgram, PrintsItsPortAndAnswersUntilStdinCloses) {
    EmulatorProgram program({"--dialect", "1", "--name", "Probe Dongle"});
    ASSERT_TRUE(program.started());
    const std::string entry = program.readLine();
    const std::size_t equals = entry.rfind('=');
    ASSERT_NE(equals, std::string::npos) << entry;
    EXPECT_EQ(entry.rfind("Probe Dongle (pts/", 0), 0u) << entry;
    const std::string path = entry.substr(equals + 1);
    EXPECT_EQ(entry.substr(0, equals), "Probe Dongle (" + path.substr(5) + ")");

    {
        SlavePort port(path);
        port.write("AT");
        EXPECT_EQ(port.readText(4), "OK\r\n");
    }
    program.closeStdin();
    EXPECT_EQ(program.waitForExit(), 0);
}

TEST(DongleEmulatorProgram, RefusesUnknownArguments) {
    EmulatorProgram program({"--dialect", "3"});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.waitForExit(), 2);
}

} // namespace
} // namespace StandinsTest
