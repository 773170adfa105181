// Host commands: the contract between the host and the client page.
//
// A command takes one JSON object of camel-case arguments and answers JSON, or
// fails with a plain message text. Unknown names fail with
// "Command <name> not found". The dispatcher is safe to call from several
// threads at once; it holds no lock of its own.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace korvex::host {

using Json = nlohmann::ordered_json;

struct CommandOutcome {
    bool ok = false;
    Json value;         // the result when ok
    std::string error;  // the failure text otherwise

    static CommandOutcome success(Json v) { return {true, std::move(v), {}}; }
    static CommandOutcome failure(std::string e) { return {false, nullptr, std::move(e)}; }
};

class HostCommands {
public:
    // launchArgs: the process's command-line arguments, program path first.
    explicit HostCommands(std::vector<std::string> launchArgs);

    CommandOutcome dispatch(std::string_view name, const Json& args);

private:
    std::vector<std::string> launchArgs_;
};

}  // namespace korvex::host
