#include "Tools/Data/ConfigFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool closeNow() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Held on the folder rather than the file: the file itself is replaced by every write.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
        : folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (folder_.get() < 0) return;
        int rc;
        do {
            rc = ::flock(folder_.get(), LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        locked_ = rc == 0;
    }
    ~FolderLock() {
        if (locked_) ::flock(folder_.get(), LOCK_UN);
    }
    bool locked() const { return locked_; }
    int folder() const { return folder_.get(); }

private:
    Descriptor folder_;
    bool locked_ = false;
};

bool writeAll(int fd, const std::string& text) {
    const char* at = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// false when the file cannot be read; exists false (and true returned) when there is none.
bool readAll(const std::string& path, std::string& text, bool& exists) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        exists = false;
        return errno == ENOENT;
    }
    exists = true;
    char chunk[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(chunk, static_cast<size_t>(n));
    }
}

// The new file keeps the old one's permissions (mkstemp makes it private).
mode_t modeFor(const std::string& path) {
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
    return 0644;
}

bool replaceIn(int folder, const std::string& path, const std::string& text) {
    std::string name = folderOf(path) + "/." + nameOf(path) + ".XXXXXX";
    std::vector<char> temporary(name.begin(), name.end());
    temporary.push_back('\0');
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) return false;
    const bool written =
        ::fchmod(fd.get(), modeFor(path)) == 0 && writeAll(fd.get(), text) && ::fsync(fd.get()) == 0 && fd.closeNow();
    if (!written || std::rename(temporary.data(), path.c_str()) != 0) {
        ::unlink(temporary.data());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (folder >= 0) ::fsync(folder);
    return true;
}

} // namespace

bool ConfigFile::update(const std::string& path, const Change& change) {
    FolderLock lock(folderOf(path));
    if (!lock.locked()) return false;
    std::string current;
    bool exists = false;
    if (!readAll(path, current, exists)) return false;
    std::string next;
    if (!change(current, exists, next)) return false;
    return replaceIn(lock.folder(), path, next);
}

bool ConfigFile::replace(const std::string& path, const std::string& text) {
    FolderLock lock(folderOf(path));
    if (!lock.locked()) return false;
    return replaceIn(lock.folder(), path, text);
}
