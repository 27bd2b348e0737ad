#pragma once
// A program started beside the test that runs while its standard input stays open; its
// first line of standard output is kept (the dongle emulator prints its port entry there).
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

class BackgroundProgram {
public:
    explicit BackgroundProgram(const std::vector<std::string>& arguments) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return;
        if (pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (posix_spawn(&child_, argv[0], &actions, nullptr, argv.data(), environ) != 0) child_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        char c = 0;
        while (child_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
            firstLine_ += c;
        ::close(out[0]);
    }
    ~BackgroundProgram() {
        if (input_ >= 0) ::close(input_);
        if (child_ <= 0) return;
        for (int waited = 0; waited < 100; ++waited) {
            if (waitpid(child_, nullptr, WNOHANG) == child_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // Empty when the program did not start or printed nothing.
    const std::string& firstLine() const { return firstLine_; }

private:
    pid_t child_ = -1;
    int input_ = -1;
    std::string firstLine_;
};
