#include "Tools/Data/ConfigFile.h"

#include "Tools/Tools/Log.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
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

// The new file keeps the old one's permissions (mkstemp makes it private).
mode_t modeFor(const std::string& path) {
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
    return 0644;
}

std::string temporaryPrefix(const std::string& path) { return "." + nameOf(path) + "."; }

bool isTemporaryName(const std::string& entry, const std::string& prefix) {
    static constexpr size_t suffixLength = 6; // the "XXXXXX" of mkostemp
    return entry.size() == prefix.size() + suffixLength && entry.compare(0, prefix.size(), prefix) == 0;
}

// Under the lock: every writer holds it while its temporary exists, so a temporary seen now
// belongs to a writer that died before renaming it.
void removeStaleTemporaries(int folder, const std::string& path) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    const std::string prefix = temporaryPrefix(path);
    while (const dirent* entry = ::readdir(dir)) {
        if (isTemporaryName(entry->d_name, prefix)) ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

bool replaceIn(int folder, const std::string& path, const std::string& text) {
    removeStaleTemporaries(folder, path);
    std::string name = folderOf(path) + "/" + temporaryPrefix(path) + "XXXXXX";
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

ConfigFile::Read ConfigFile::read(const std::string& path, std::string& text) {
    text.clear();
    // Non-blocking, so that a FIFO in the file's place cannot hold the open.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return Read::Missing;
        LOG_WARN("{} cannot be opened and is not read", path);
        return Read::Refused;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        LOG_WARN("{} is not a regular file and is not read", path);
        return Read::Refused;
    }
    if (static_cast<unsigned long long>(info.st_size) > sizeLimitBytes) {
        LOG_WARN("{} is larger than {} bytes and is not read", path, sizeLimitBytes);
        return Read::Refused;
    }
    char chunk[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            LOG_WARN("{} cannot be read", path);
            text.clear();
            return Read::Refused;
        }
        if (n == 0) return Read::Done;
        // A file that grows while it is read is held to the same limit.
        if (text.size() + static_cast<size_t>(n) > sizeLimitBytes) {
            LOG_WARN("{} is larger than {} bytes and is not read", path, sizeLimitBytes);
            text.clear();
            return Read::Refused;
        }
        text.append(chunk, static_cast<size_t>(n));
    }
}

bool ConfigFile::update(const std::string& path, const Change& change) {
    FolderLock lock(folderOf(path));
    if (!lock.locked()) return false;
    std::string current;
    const Read read = ConfigFile::read(path, current);
    if (read == Read::Refused) return false;
    std::string next;
    if (!change(current, read == Read::Done, next)) return false;
    return replaceIn(lock.folder(), path, next);
}

bool ConfigFile::replace(const std::string& path, const std::string& text) {
    FolderLock lock(folderOf(path));
    if (!lock.locked()) return false;
    return replaceIn(lock.folder(), path, text);
}
