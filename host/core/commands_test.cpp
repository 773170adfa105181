#include "commands.h"

#include <gtest/gtest.h>

namespace korvex::host {
namespace {

TEST(HostCommands, getLaunchArgs_returnsArgumentsProgramFirst) {
    HostCommands cmds({"/opt/korvex-finance", "--handoff=x", "链接"});
    CommandOutcome r = cmds.dispatch("get_launch_args", Json::object());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.dump(), R"(["/opt/korvex-finance","--handoff=x","链接"])");
}

TEST(HostCommands, unknownCommand_failsWithNotFound) {
    HostCommands cmds({"prog"});
    CommandOutcome r = cmds.dispatch("open_window", Json::object());
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Command open_window not found");
}

}  // namespace
}  // namespace korvex::host
