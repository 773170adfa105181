/*
 * Wraps the operating-system calls the session store needs behind one set of functions, with a
 * Windows branch and a POSIX branch chosen at compile time. Writers return a std::error_code
 * instead of throwing: an empty code means success, otherwise the code carries GetLastError or
 * errno. Whole-file writes truncate and flush before closing, while appends do not flush. FileLock
 * keeps an OS handle or descriptor in one intptr_t, whose invalid value is INVALID_HANDLE_VALUE on
 * Windows and -1 on POSIX.
 */
#include "platform.h"

#include <algorithm>
#include <cstdlib>

#ifdef _WIN32
#include <shlobj.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace fs = std::filesystem;

namespace korvex::host::platform {

#ifdef _WIN32

namespace {
std::error_code lastError() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

std::error_code writeHandle(HANDLE h, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // WriteFile takes a DWORD length, so large buffers go out in pieces of at most 1 GiB (1u
        // << 30); a short write just advances done and loops.
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr)) return lastError();
        done += written;
    }
    return {};
}
}  // namespace

int64_t processId() {
    return static_cast<int64_t>(GetCurrentProcessId());
}

std::optional<fs::path> executablePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        // A return equal to the buffer size means the path was cut off, so the buffer doubles
        // (260, then 520, and so on) and the call repeats; zero is a failure.
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return std::nullopt;
        if (n < buf.size()) {
            buf.resize(n);
            return fs::path(buf);
        }
        buf.resize(buf.size() * 2);
    }
}

std::optional<fs::path> profileDir() {
    PWSTR path = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path))) {
        fs::path p(path);
        CoTaskMemFree(path);
        return p;
    }
    // Freed on failure too; freeing a null pointer does nothing.
    CoTaskMemFree(path);
    return std::nullopt;
}

std::error_code writeWholeFile(const fs::path& path, std::string_view bytes) {
    // Share mode 0 keeps other opens out while writing; CREATE_ALWAYS truncates an existing file.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastError();
    std::error_code ec = writeHandle(h, bytes);
    // The flush runs only after a clean write; the handle is closed on every path and the first
    // error is the one returned.
    if (!ec && !FlushFileBuffers(h)) ec = lastError();
    CloseHandle(h);
    return ec;
}

std::error_code appendToFile(const fs::path& path, std::string_view bytes) {
    // Readers and writers may share the file, and FILE_APPEND_DATA makes each write land at the
    // current end; no flush is done.
    HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastError();
    std::error_code ec = writeHandle(h, bytes);
    CloseHandle(h);
    return ec;
}

std::error_code createDirectories(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    return ec;
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(other.handle_) {
    // The moved-from object gets the invalid handle, so its destructor releases nothing.
    other.handle_ = reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);
}

FileLock::~FileLock() {
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    if (h != INVALID_HANDLE_VALUE) {
        OVERLAPPED ov{};
        // Unlocks the same whole range that tryLock locked, then closes the handle.
        UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &ov);
        CloseHandle(h);
    }
}

std::optional<FileLock> FileLock::tryLock(const fs::path& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    OVERLAPPED ov{};
    // FAIL_IMMEDIATELY turns a lock held elsewhere into an immediate failure instead of a wait;
    // the range is the largest length the API can express, so it covers the whole file.
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                    &ov)) {
        CloseHandle(h);
        return std::nullopt;
    }
    return FileLock(reinterpret_cast<intptr_t>(h));
}

#else  // POSIX

namespace {
std::error_code errnoCode() {
    return {errno, std::generic_category()};
}

std::error_code writeFd(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal before any byte is written retries the call; a partial count just advances
            // done.
            if (errno == EINTR) continue;
            return errnoCode();
        }
        done += static_cast<size_t>(n);
    }
    return {};
}
}  // namespace

int64_t processId() {
    return static_cast<int64_t>(::getpid());
}

std::optional<fs::path> executablePath() {
    std::error_code ec;
    // Relies on /proc; where it is absent the read fails and none is returned.
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (ec || p.empty()) return std::nullopt;
    return p;
}

std::optional<fs::path> profileDir() {
    // An empty HOME is skipped in favour of the password database entry.
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home);
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        return fs::path(pw->pw_dir);
    }
    return std::nullopt;
}

std::error_code writeWholeFile(const fs::path& path, std::string_view bytes) {
    // Mode 0600 applies only when the file is created; an existing file keeps its mode but is
    // truncated.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errnoCode();
    std::error_code ec = writeFd(fd, bytes);
    if (!ec && ::fsync(fd) != 0) ec = errnoCode();
    // A close error is reported only when nothing failed earlier, so the first failure wins.
    if (::close(fd) != 0 && !ec) ec = errnoCode();
    return ec;
}

std::error_code appendToFile(const fs::path& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return errnoCode();
    std::error_code ec = writeFd(fd, bytes);
    if (::close(fd) != 0 && !ec) ec = errnoCode();
    return ec;
}

std::error_code createDirectories(const fs::path& dir) {
    std::error_code ec;
    // Recursion stops at the first existing ancestor; the parent != dir test stops at roots whose
    // parent is themselves.
    if (fs::is_directory(dir, ec)) return {};
    const fs::path parent = dir.parent_path();
    if (!parent.empty() && parent != dir) {
        if (auto pec = createDirectories(parent)) return pec;
    }
    // EEXIST is tolerated because another process may create the directory meanwhile; the check
    // below then rejects a plain file at that path. New directories get 0700, narrowed further by
    // the umask.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return errnoCode();
    if (!fs::is_directory(dir, ec)) {
        return ec ? ec : std::make_error_code(std::errc::not_a_directory);
    }
    return {};
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(other.handle_) {
    other.handle_ = -1;
}

FileLock::~FileLock() {
    // -1 marks a moved-from object.
    if (handle_ >= 0) {
        ::flock(static_cast<int>(handle_), LOCK_UN);
        ::close(static_cast<int>(handle_));
    }
}

std::optional<FileLock> FileLock::tryLock(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    // A lock held elsewhere fails at once with EWOULDBLOCK; only an interrupted call retries.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        ::close(fd);
        return std::nullopt;
    }
    return FileLock(fd);
}

#endif

}  // namespace korvex::host::platform
