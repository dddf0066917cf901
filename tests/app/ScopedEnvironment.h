#pragma once
// An environment variable set for a scope and restored after it.
#include <cstdlib>
#include <string>

namespace folivane::testing {

class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* Name, const std::string& Value) : FName(Name) {
    if (const char* old = std::getenv(Name)) {
      FHad = true;
      FOld = old;
    }
    setenv(Name, Value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (FHad)
      setenv(FName, FOld.c_str(), 1);
    else
      unsetenv(FName);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* FName;
  std::string FOld;
  bool FHad = false;
};

}  // namespace folivane::testing
