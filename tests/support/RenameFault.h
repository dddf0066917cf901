#pragma once
// Renames the system refuses, for the tests of what a refusal in the middle of a landing leaves.
// Included by one test file of a program, this header defines that program's rename(): the
// engine's calls (and the C++ library's) reach it instead of the C library's, and it passes each
// on unless the rule a test set refuses it. Include it in one file per program only.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

namespace testenv {

// The error number a rename of From to To is refused with, or 0 to let it through.
using RenameRule = std::function<int(const std::string& From, const std::string& To)>;

inline RenameRule& CurrentRenameRule() {
  static RenameRule rule;
  return rule;
}

// Refuses renames by Rule while it lives.
class ScopedRenameRule {
 public:
  explicit ScopedRenameRule(RenameRule Rule) { CurrentRenameRule() = std::move(Rule); }
  ~ScopedRenameRule() { CurrentRenameRule() = nullptr; }
  ScopedRenameRule(const ScopedRenameRule&) = delete;
  ScopedRenameRule& operator=(const ScopedRenameRule&) = delete;
};

}  // namespace testenv

extern "C" int rename(const char* From, const char* To) noexcept {
  if (const testenv::RenameRule& rule = testenv::CurrentRenameRule(); rule) {
    if (const int error = rule(From, To); error != 0) {
      errno = error;
      return -1;
    }
  }
  return ::renameat(AT_FDCWD, From, AT_FDCWD, To);
}
