#pragma once
// Keeps a second game process off a profile that one is already using. SQLite alone would keep the
// file sound, but each process caches the profile, so two writers would silently undo each other.
#include <chrono>
#include <filesystem>
#include <string>

namespace kestrel {

class ProfileLock {
public:
    enum class Outcome { Acquired, InUse, Failed };

    ProfileLock() = default;
    ~ProfileLock();
    ProfileLock(ProfileLock&& other) noexcept;
    ProfileLock& operator=(ProfileLock&& other) noexcept;
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    /// Takes the lock file "profile.lock" in dir, retrying until wait has passed. The lock dies with
    /// the process, so a crash never leaves the profile locked. Failed: the file cannot be created
    /// (read-only directory and the like); error says why.
    Outcome Acquire(const std::filesystem::path& dir, std::chrono::milliseconds wait, std::string& error);
    bool held() const { return fd_ >= 0; }
    void Release();

private:
    int fd_ = -1;
};

} // namespace kestrel
