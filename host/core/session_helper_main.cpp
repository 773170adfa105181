// Test helper: a second process that uses the session store of a runtime
// directory, for the cross-process lock tests.
//   korvex_session_helper DIR hold-until PATH  takes the lock, prints "locked",
//                                              holds it until PATH exists, exits
//   korvex_session_helper DIR wait-file PATH command NAME ARGS_JSON
//                                              waits until PATH exists, then
//                                              runs the host command and prints
//                                              {"ok":..,"value"|"error":..}
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "commands.h"

using namespace korvex::host;

namespace {

void waitForFile(const std::filesystem::path& path) {
    while (!std::filesystem::exists(path)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

// A test helper: an exception that escapes aborts it, and the test reports that.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
    if (argc < 4) return 2;
    const std::filesystem::path dir = argv[1];
    const std::string mode = argv[2];
    SessionStoreOptions options;
    // The store asks on every use: the copy is the point.
    options.runtimeDir = [dir] { return dir; };  // NOLINT(performance-no-automatic-move)
    SessionStore store(options);

    if (mode == "hold-until") {
        auto lock = store.acquireSessionLock(std::chrono::milliseconds(10000));
        if (!lock) return 1;
        std::printf("locked\n");
        std::fflush(stdout);
        waitForFile(argv[3]);
        return 0;
    }
    if (mode == "wait-file" && argc == 7 && std::string(argv[4]) == "command") {
        std::printf("ready\n");
        std::fflush(stdout);
        waitForFile(argv[3]);
        PendingQueues queues;
        HostCommands commands({argv[0]}, store, queues);
        CommandOutcome out = commands.dispatch(argv[5], Json::parse(argv[6]));
        Json result = Json::object();
        result["ok"] = out.ok;
        if (out.ok)
            result["value"] = out.value;
        else
            result["error"] = out.error;
        std::printf("%s\n", result.dump().c_str());
        return 0;
    }
    return 2;
}
