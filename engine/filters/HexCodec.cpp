#include "engine/filters/HexCodec.h"

namespace zenta {

namespace {

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The value of a letter or digit, or -1 for a letter beyond F (either case).
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte of two digits; a pair holding a letter beyond F gives 0.
char HexPair(char High, char Low) {
  const int high = HexValue(High);
  const int low = HexValue(Low);
  return (high < 0 || low < 0) ? '\0' : static_cast<char>(high * 16 + low);
}

class THexDecodeStage final : public TFilterStage {
 public:
  explicit THexDecodeStage(TDecodeOutput Output) : TFilterStage(std::move(Output)) {
    FOut.RemoveCeiling();  // half the size of its input at most
  }

 protected:
  void Decode(std::string_view Input) override {
    std::size_t at = 0;
    while (at < Input.size()) {
      std::size_t size = 0;
      char* room = FOut.Room(size, Input.size() / 2 + 1);
      std::size_t written = 0;
      for (; at < Input.size() && written < size; ++at) {
        const char c = Input[at];
        if (c == '>') break;
        if (!IsAsciiAlnum(c)) continue;
        if (FPending == 0) {
          FPending = c;
        } else {
          room[written++] = HexPair(FPending, c);
          FPending = 0;
        }
      }
      FOut.Commit(written);
      if (at < Input.size() && Input[at] == '>') {
        Close();  // ">" ends the data
        Stop(false);
        return;
      }
      if (StopIfBlocked()) return;
    }
  }
  // An odd digit at the end is completed with "0".
  void Close() override {
    if (FPending == 0) return;
    const char byte = HexPair(FPending, '0');
    FOut.Put(std::string_view(&byte, 1));
    FPending = 0;
  }

 private:
  char FPending = 0;  // the first digit of a pair, or 0
};

}  // namespace

std::string DecodeHexString(std::string_view Text) {
  if (Text.empty() || Text.front() != '<' || Text.back() != '>') return {};
  std::string out;
  out.reserve(Text.size() / 2);
  char pending = 0;
  for (const char c : Text.substr(1, Text.size() - 2)) {
    if (!IsAsciiAlnum(c)) continue;
    if (pending == 0) {
      pending = c;
    } else {
      out.push_back(HexPair(pending, c));
      pending = 0;
    }
  }
  if (pending != 0) out.push_back(HexPair(pending, '0'));
  return out;
}

std::unique_ptr<TFilterStage> NewASCIIHexDecodeStage(TDecodeOutput Output) {
  return std::make_unique<THexDecodeStage>(std::move(Output));
}

}  // namespace zenta
