/*
 * Holds an exclusive flock through one open descriptor, with fd_ at -1 when nothing is held.
 * Acquire polls for the lock, a move hands the descriptor on, and Release or the destructor gives
 * it up.
 */
#include "platform/store/ProfileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace kestrel {

ProfileLock::~ProfileLock() { Release(); }

// The source is set to -1 so that its destructor does not close the descriptor now owned here.
ProfileLock::ProfileLock(ProfileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

ProfileLock& ProfileLock::operator=(ProfileLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void ProfileLock::Release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

ProfileLock::Outcome ProfileLock::Acquire(const std::filesystem::path& dir, std::chrono::milliseconds wait,
                                          std::string& error) {
    // Drops a lock already held, which would otherwise conflict with the new descriptor on the
    // same file.
    Release();
    auto path = dir / "profile.lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return Outcome::Failed;
    }
    // flock belongs to the open file, not the process: a second store in this process conflicts too,
    // and the kernel drops it when the process dies however it dies.
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return Outcome::Acquired;
        }
        // A lock held elsewhere or an interrupting signal is worth another try; other errors end
        // the attempt.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error = std::strerror(errno);
            ::close(fd);
            return Outcome::Failed;
        }
        // Tested after an attempt, so a wait of zero still tries once.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return Outcome::InUse;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace kestrel
