#pragma once
// Renames the system refuses, for the tests of what a refusal in the middle of a landing leaves.
// Included by one test file of a program, this header defines that program's rename() and
// renameat2(): the engine's calls (and the C++ library's) reach them instead of the C library's,
// and they pass each on unless the rule a test set refuses it. Include it in one file per program
// only.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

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

namespace testenv {

// The rule's error number for a rename of From to To (0: let through), set in errno.
inline int RenameRefusal(const char* From, const char* To) {
  const RenameRule& rule = CurrentRenameRule();
  const int error = rule ? rule(From, To) : 0;
  if (error != 0) errno = error;
  return error;
}

}  // namespace testenv

extern "C" int rename(const char* From, const char* To) noexcept {
  if (testenv::RenameRefusal(From, To) != 0) return -1;
  return ::renameat(AT_FDCWD, From, AT_FDCWD, To);
}

extern "C" int renameat2(int FromFolder, const char* From, int ToFolder, const char* To,
                         unsigned Flags) noexcept {
  if (testenv::RenameRefusal(From, To) != 0) return -1;
  return static_cast<int>(::syscall(SYS_renameat2, FromFolder, From, ToFolder, To, Flags));
}
