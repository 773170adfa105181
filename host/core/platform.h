// Operating-system services used by the session store: process identity,
// the user's profile folder, whole-file writes and appends with error codes,
// and the exclusive non-waiting file lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace korvex::host::platform {

int64_t processId();

// Full path of the running executable; none when it cannot be determined.
std::optional<std::filesystem::path> executablePath();

// The user's profile folder (Windows: the Profile known folder; elsewhere
// $HOME, else the password database); none when unknown.
std::optional<std::filesystem::path> profileDir();

// Creates or replaces path with bytes (flushed to disk). Owner-only access
// on POSIX: the files hold credentials.
std::error_code writeWholeFile(const std::filesystem::path& path, std::string_view bytes);

// Appends bytes to path, creating it when missing.
std::error_code appendToFile(const std::filesystem::path& path, std::string_view bytes);

// Creates dir with all missing parents (owner-only on POSIX for new ones).
std::error_code createDirectories(const std::filesystem::path& dir);

// An exclusive lock on a whole file, held while the object lives. The lock
// is tied to the open file, so it excludes other threads of this process as
// well as other processes (flock on POSIX, LockFileEx on Windows).
class FileLock {
  public:
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    ~FileLock();

    // Opens path for reading and writing (created empty when missing, never
    // truncated) and takes the lock without waiting. None when the lock is
    // held elsewhere or the file cannot be opened.
    static std::optional<FileLock> tryLock(const std::filesystem::path& path);

  private:
    explicit FileLock(intptr_t handle) : handle_(handle) {}
    intptr_t handle_;
};

}  // namespace korvex::host::platform
