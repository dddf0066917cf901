#pragma once
// Runs folivane-cli, built beside the test programs (<build>/tools next to <build>/tests), and
// parts what it printed: the failure line on standard error, printed first, and the "result" and
// "LastErrorCode" lines on standard output.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace clirun {

inline std::filesystem::path CliPath() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" /
         "folivane-cli";
}

struct CliRun {
  int exitCode = -1;
  std::string said;    // the failure line (empty on success)
  std::string report;  // "result N\nLastErrorCode N\n"
};

// Before: a command that runs the program (as "setpriv ... --"), when it is not run directly.
inline CliRun Run(const std::vector<std::string>& Arguments, const std::vector<std::string>& Before = {}) {
  std::vector<std::string> argv = Before;
  argv.push_back(CliPath().string());
  argv.insert(argv.end(), Arguments.begin(), Arguments.end());
  const testenv::CommandResult run = testenv::RunCommand(argv);
  const size_t at = run.output.rfind("result ");
  if (at == std::string::npos) return {run.exitCode, run.output, {}};
  return {run.exitCode, run.output.substr(0, at), run.output.substr(at)};
}

// A failure says one line naming the program; a success says nothing.
inline bool SaysOneLine(const CliRun& Run) {
  return Run.said.rfind("folivane-cli ", 0) == 0 && Run.said.find('\n') == Run.said.size() - 1;
}

}  // namespace clirun

#define REQUIRE_CLI()                                                                    \
  do {                                                                                   \
    if (!std::filesystem::exists(clirun::CliPath())) {                                   \
      if (testenv::UnderCI()) FAIL() << "folivane-cli not built: " << clirun::CliPath(); \
      GTEST_SKIP() << "folivane-cli not built";                                          \
    }                                                                                    \
  } while (false)
