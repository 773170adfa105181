#include "commands.h"

namespace korvex::host {

HostCommands::HostCommands(std::vector<std::string> launchArgs)
    : launchArgs_(std::move(launchArgs)) {}

CommandOutcome HostCommands::dispatch(std::string_view name, const Json& /*args*/) {
    if (name == "get_launch_args") {
        Json arr = Json::array();
        for (const auto& a : launchArgs_) arr.push_back(a);
        return CommandOutcome::success(std::move(arr));
    }
    return CommandOutcome::failure("Command " + std::string(name) + " not found");
}

}  // namespace korvex::host
