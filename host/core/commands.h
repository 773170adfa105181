// Host commands: the contract between the host and the client page.
//
// A command takes one JSON object of camel-case arguments and answers JSON, or
// fails with a plain message text:
//   get_launch_args                 -> the process's arguments, program path first
//   read_session_credential         -> session view or null
//   write_session_credential        -> null
//   clear_session_credential        -> null
//   take_pending_sso_results        -> queued SSO result queries, oldest first
//   take_pending_launcher_handoffs  -> queued hand-off tickets, oldest first
// Unknown names fail with "Command <name> not found". Arguments are checked
// before the store is touched. The dispatcher is safe to call from several
// threads at once; it holds no lock of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host_json.h"
#include "links.h"
#include "session_store.h"

namespace korvex::host {

// The members' moves are noexcept; clang-tidy does not see through the
// invariant check inside nlohmann's move and reports one.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct CommandOutcome {
    bool ok = false;
    Json value;         // the result when ok
    std::string error;  // the failure text otherwise

    static CommandOutcome success(Json v) { return {true, std::move(v), {}}; }
    static CommandOutcome failure(std::string e) { return {false, nullptr, std::move(e)}; }
};

// The arguments of write_session_credential; a failure text names the
// argument and the command.
struct ParsedWriteRequest {
    std::optional<SessionWriteRequest> request;
    std::string error;
};
ParsedWriteRequest parseWriteRequest(const Json& args);

class HostCommands {
  public:
    // launchArgs: the process's command-line arguments, program path first.
    HostCommands(std::vector<std::string> launchArgs, const SessionStore& store,
                 PendingQueues& queues);

    CommandOutcome dispatch(std::string_view name, const Json& args) const;

  private:
    std::vector<std::string> launchArgs_;
    const SessionStore& store_;
    PendingQueues& queues_;
};

}  // namespace korvex::host
