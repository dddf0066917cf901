#pragma once
// Renames and links the system refuses, for the tests of what a refusal in the middle of a landing
// leaves, and a watch on each one that goes through. Included by one test file of a program, this
// header defines that program's rename(), renameat2() and link(): the engine's calls (and the C++
// library's) reach them instead of the C library's, and they pass each on unless the rule a test
// set refuses it. Include it in one file per program only.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

namespace testenv {

// One call that gives a file a name: rename() (flags 0), renameat2() with its flags
// (RENAME_NOREPLACE, RENAME_EXCHANGE), or link().
struct NameStep {
  bool link = false;
  std::string from;
  std::string to;
  unsigned flags = 0;
};

// The error number Step is refused with, or 0 to let it through.
using RenameRule = std::function<int(const NameStep& Step)>;
// Sees each step let through once the system has made it, with its result (0, or the system's
// error number).
using RenameWatch = std::function<void(const NameStep& Step, int Error)>;

struct RenameHooks {
  RenameRule rule;
  RenameWatch watch;
};

inline RenameHooks& CurrentRenameHooks() {
  static RenameHooks hooks;
  return hooks;
}

// Refuses steps by Rule, and shows those let through to Watch, while it lives.
class ScopedRenameRule {
 public:
  explicit ScopedRenameRule(RenameRule Rule, RenameWatch Watch = nullptr) {
    CurrentRenameHooks() = {std::move(Rule), std::move(Watch)};
  }
  ~ScopedRenameRule() { CurrentRenameHooks() = {}; }
  ScopedRenameRule(const ScopedRenameRule&) = delete;
  ScopedRenameRule& operator=(const ScopedRenameRule&) = delete;
};

// Makes Step unless the rule refuses it (then -1 with errno set); a rule or watch that renames or
// links files itself is not asked about those.
template <typename Call>
int NameStepThroughHooks(const NameStep& Step, Call Make) {
  static bool inHook = false;
  RenameHooks& hooks = CurrentRenameHooks();
  if (inHook || (!hooks.rule && !hooks.watch)) return Make();
  inHook = true;
  const int refusal = hooks.rule ? hooks.rule(Step) : 0;
  int result = -1;
  int error = refusal;
  if (refusal == 0) {
    result = Make();
    error = result == 0 ? 0 : errno;
    if (hooks.watch) hooks.watch(Step, error);
  }
  inHook = false;
  if (result != 0) errno = error;
  return result;
}

}  // namespace testenv

extern "C" int rename(const char* From, const char* To) noexcept {
  return testenv::NameStepThroughHooks({false, From, To, 0},
                                       [&] { return ::renameat(AT_FDCWD, From, AT_FDCWD, To); });
}

extern "C" int renameat2(int FromFolder, const char* From, int ToFolder, const char* To,
                         unsigned Flags) noexcept {
  return testenv::NameStepThroughHooks({false, From, To, Flags}, [&] {
    return static_cast<int>(::syscall(SYS_renameat2, FromFolder, From, ToFolder, To, Flags));
  });
}

extern "C" int link(const char* From, const char* To) noexcept {
  return testenv::NameStepThroughHooks({true, From, To, 0}, [&] {
    return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, From, AT_FDCWD, To, 0));
  });
}
