#include "engine/filters/ASCII85Codec.h"

#include <cstdint>

namespace zenta {

namespace {

// The characters the decoder reads; every other one (whitespace included) is ignored.
bool Kept(char c) { return (c >= '!' && c <= 'u') || c == 'z' || c == '~'; }

class GroupDecoder {
 public:
  explicit GroupDecoder(TDecodeOutput& out) : out_(out) {}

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
    char group[4];
    for (int i = 0; i < bytes; ++i) group[i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    out_.Put(std::string_view(group, static_cast<std::size_t>(bytes)));
  }

  TDecodeOutput& out_;
  uint64_t value_ = 0;
  int count_ = 0;
};

class TASCII85DecodeStage final : public TFilterStage {
 public:
  TASCII85DecodeStage(TDecodeOutput Output, bool EndMarkerFollows) : TFilterStage(std::move(Output)) {
    if (!EndMarkerFollows) Stop(true);  // text without its end decodes to nothing
  }

 protected:
  void Decode(std::string_view Input) override {
    for (const char c : Input) {
      if (!Kept(c)) continue;
      if (FTilde) {
        FTilde = false;
        if (c == '>') {
          FGroup.Finish();
          Stop(false);
          return;
        }
        FGroup.AddDigit('~' - '!');  // a "~" that does not end the text counts as the digit 93
      }
      if (c == '~') {
        FTilde = true;
      } else if (c == 'z') {
        for (int i = 0; i < 5; ++i) FGroup.AddDigit(0);
      } else {
        FGroup.AddDigit(static_cast<unsigned>(c - '!'));
      }
      if (StopIfBlocked()) return;
    }
  }
  // The text was said to hold its end marker; it does not after all.
  void Close() override { Stop(true); }

 private:
  GroupDecoder FGroup{FOut};
  bool FTilde = false;
};

}  // namespace

bool TASCII85EndFinder::Feed(std::string_view Piece) {
  for (const char c : Piece) {
    if (FFound) break;
    if (!Kept(c)) continue;
    FFound = FTilde && c == '>';
    FTilde = c == '~';
  }
  return FFound;
}

std::string ASCII85Decode(std::string_view Data) {
  TASCII85EndFinder end;
  TASCII85DecodeStage stage(TDecodeOutput(), end.Feed(Data));
  stage.Write(Data);
  stage.Finish();
  return stage.TakeOutput();
}

std::unique_ptr<TFilterStage> NewASCII85DecodeStage(TDecodeOutput Output, bool EndMarkerFollows) {
  return std::make_unique<TASCII85DecodeStage>(std::move(Output), EndMarkerFollows);
}

}  // namespace zenta
