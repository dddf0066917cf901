#pragma once
// Helpers for the digest and cipher tests: hexadecimal text, repeatable random inputs, and
// running the openssl command line as an oracle.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace cryptotest {

inline std::string Hex(const std::string& Bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : Bytes) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 15]);
  }
  return hex;
}

inline std::string Unhex(const std::string& Hex) {
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string bytes;
  for (size_t i = 0; i + 1 < Hex.size(); i += 2)
    bytes.push_back(static_cast<char>(nibble(Hex[i]) << 4 | nibble(Hex[i + 1])));
  return bytes;
}

// Repeatable pseudo-random test data (a fixed seed per test keeps failures reproducible).
class TestBytes {
 public:
  explicit TestBytes(uint32_t Seed) : FEngine(Seed) {}
  std::string Next(size_t Count) {
    std::string bytes(Count, '\0');
    for (char& c : bytes) c = static_cast<char>(FEngine() & 0xFF);
    return bytes;
  }

 private:
  std::mt19937 FEngine;
};

// Runs openssl with Args, where "{in}" and "{out}" stand for files holding Input and receiving
// the output. Returns the output file's bytes; a failed run fails the test.
inline std::string OpenSSL(std::vector<std::string> Args, const std::string& Input) {
  testenv::ScratchDir dir;
  const auto in = dir / "in.bin";
  const auto out = dir / "out.bin";
  testenv::WriteFile(in, Input);
  std::vector<std::string> argv{"openssl"};
  for (auto& arg : Args) argv.push_back(arg == "{in}" ? in.string() : arg == "{out}" ? out.string() : arg);
  const auto result = testenv::RunCommand(argv);
  if (result.exitCode != 0) {
    ADD_FAILURE() << "openssl failed (" << result.exitCode << "): " << result.output;
    return {};
  }
  return testenv::ReadFile(out);
}

}  // namespace cryptotest
