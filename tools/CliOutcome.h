#pragma once
// What a subcommand of folivane-cli reports: its result and error code (printed on standard
// output for scripts) and, for a failure, the file concerned and the reason in words (one line on
// standard error, for people).
#include <cstdint>
#include <string>
#include <utility>

namespace folivane_cli {

// Arguments the command line refuses before any work (a value out of range, a missing value).
inline constexpr int32_t kRefused = -1;

struct TOutcome {
  TOutcome(int32_t AResult, int32_t ACode, std::string AFile = {}, std::string AReason = {})
      : Result(AResult), Code(ACode), File(std::move(AFile)), Reason(std::move(AReason)) {}
  int32_t Result = 0;
  int32_t Code = 0;
  std::string File;              // the file the failure concerns; the subcommand's first file when empty
  std::string Reason;            // in words; the code's own words when empty
  bool ReasonNamesFile = false;  // Reason (a job's message) names the file itself
};

inline TOutcome Refused(std::string File, std::string Reason) {
  return {0, kRefused, std::move(File), std::move(Reason)};
}

// The engine's error code in words; empty for a code without words of its own.
std::string CodeReason(int32_t Code);

}  // namespace folivane_cli
