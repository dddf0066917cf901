#include "engine/filters/ASCII85Codec.h"

#include <cstdint>

namespace zenta {

namespace {

class GroupDecoder {
 public:
  explicit GroupDecoder(std::string& out) : out_(out) {}

  void AddDigit(unsigned digit) {
    value_ = value_ * 85 + digit;  // five digits below 94 stay far below 2^64
    if (++count_ == 5) {
      Emit(value_ > 0xFFFFFFFFu ? 0 : value_, 4);
      value_ = 0;
      count_ = 0;
    }
  }

  // A short final group is padded with the highest digit and gives one byte less than its size.
  void Finish() {
    if (count_ < 2) return;
    const int bytes = count_ - 1;
    while (count_ < 5) {
      value_ = value_ * 85 + 84;
      ++count_;
    }
    Emit(value_ >= 0xFFFFFFFFu ? 0 : value_, bytes);
  }

 private:
  void Emit(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<char>((value >> (24 - 8 * i)) & 0xFF));
  }

  std::string& out_;
  uint64_t value_ = 0;
  int count_ = 0;
};

}  // namespace

std::string ASCII85Decode(std::string_view Data) {
  std::string kept;
  kept.reserve(Data.size());
  for (const char c : Data)
    if ((c >= '!' && c <= 'u') || c == 'z' || c == '~') kept.push_back(c);
  const std::size_t end = kept.find("~>");
  if (end == std::string::npos) return {};
  kept.resize(end);

  std::string out;
  out.reserve(kept.size() / 5 * 4 + 4);
  GroupDecoder group(out);
  for (const char c : kept) {
    if (c == 'z') {
      for (int i = 0; i < 5; ++i) group.AddDigit(0);
    } else {
      group.AddDigit(static_cast<unsigned>(c - '!'));  // a stray "~" counts as the digit 93
    }
  }
  group.Finish();
  return out;
}

}  // namespace zenta
