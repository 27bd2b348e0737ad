#pragma once
// Runs a program to its end with a given standard input, keeping its standard output and
// standard error apart.
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class ProgramRun {
public:
    ProgramRun(const std::vector<std::string>& arguments, const std::string& input = "") {
        // A program that ends before reading all its input must not end the test.
        std::signal(SIGPIPE, SIG_IGN);
        int in[2], out[2], err[2];
        if (pipe(in) != 0) return;
        if (pipe(out) != 0) {
            closeBoth(in);
            return;
        }
        if (pipe(err) != 0) {
            closeBoth(in);
            closeBoth(out);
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
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
        pid_t child = -1;
        const bool spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        if (spawned) exchange(in[1], out[0], err[0], input);
        if (in[1] >= 0) ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        if (!spawned) return;
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The exit status; -1 when the program did not start or did not exit normally.
    int exitStatus() const { return exitStatus_; }
    const std::string& standardOutput() const { return output_; }
    const std::string& standardError() const { return error_; }

private:
    static void closeBoth(int fds[2]) {
        ::close(fds[0]);
        ::close(fds[1]);
    }

    void exchange(int& in, int out, int err, const std::string& input) {
        size_t written = 0;
        if (input.empty()) {
            ::close(in);
            in = -1;
        }
        bool outOpen = true, errOpen = true;
        char buffer[4096];
        while (outOpen || errOpen) {
            pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {in, POLLOUT, 0}};
            if (!outOpen) fds[0].fd = -1;
            if (!errOpen) fds[1].fd = -1;
            if (poll(fds, 3, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[2].revents != 0) {
                const ssize_t sent = ::write(in, input.data() + written, input.size() - written);
                if (sent > 0) written += static_cast<size_t>(sent);
                if (sent < 0 || written == input.size()) {
                    ::close(in);
                    in = -1;
                }
            }
            if (fds[0].revents != 0) outOpen = drain(out, buffer, sizeof buffer, output_);
            if (fds[1].revents != 0) errOpen = drain(err, buffer, sizeof buffer, error_);
        }
    }

    static bool drain(int fd, char* buffer, size_t size, std::string& into) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got > 0) into.append(buffer, static_cast<size_t>(got));
        return got > 0 || (got < 0 && errno == EINTR);
    }

    int exitStatus_ = -1;
    std::string output_, error_;
};
