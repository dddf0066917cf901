#pragma once
// Decoding fed in pieces. Each filter of a stream is a stage: it takes its input in pieces cut
// anywhere and hands its output to the next stage in pieces of bounded size, so a chain of filters
// holds one piece (and its decoder's own state) per stage, however large the data decodes. The
// whole-string decoders are the same stages with the last one's output collected.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zenta {

// The size of the pieces between the stages of a whole decode.
inline constexpr std::size_t kWholePiece = std::size_t{1} << 16;

class TDecodeStage {
 public:
  TDecodeStage() = default;
  virtual ~TDecodeStage() = default;
  TDecodeStage(const TDecodeStage&) = delete;
  TDecodeStage& operator=(const TDecodeStage&) = delete;

  // The next piece of input; ignored once the stage has ended. The piece need not outlive the call.
  void Write(std::string_view Input);
  // The input is over: the stage hands on what it still holds and finishes the stages after it.
  virtual void Finish() {}
  // True once the stage takes no more input: its data ended or is damaged, its output reached the
  // decoded-size ceiling, or the stage after it ended.
  bool Ended() const { return FEnded; }
  // True when its output is less than the whole of what its data encodes: damage, data cut short,
  // the ceiling, or data this stage only passes on without decoding.
  bool Cut() const { return FCut; }

 protected:
  virtual void Decode(std::string_view Input) = 0;
  // True once whoever takes this stage's output takes nothing more.
  virtual bool NextEnded() const { return false; }
  // No more input is taken; Cut says whether the output falls short of the data.
  void Stop(bool Cut) {
    FEnded = true;
    FCut = FCut || Cut;
  }
  void MarkCut() { FCut = true; }

 private:
  bool FEnded = false;
  bool FCut = false;
};

// The output of a stage: either pieces of at most a given size handed to the next stage, or, for
// the last stage of a whole decode, one collected string. At most the decoded-size ceiling
// (GetMaxDecodedSize() when the output is made) passes through it.
class TDecodeOutput {
 public:
  // Pieces of at most PieceSize bytes (at least 1) go to Next.
  TDecodeOutput(TDecodeStage& Next, std::size_t PieceSize);
  // Everything is collected into one string (see Take).
  TDecodeOutput();

  // Room to write into directly (then Commit what was written); Size is 0 only when the ceiling
  // is reached. Hint: how much output to expect, for the first block of a collected string.
  char* Room(std::size_t& Size, std::size_t Hint = 0);
  void Commit(std::size_t Written);
  // Copies Bytes, as much as the ceiling lets through.
  void Put(std::string_view Bytes);
  // True once the ceiling is reached.
  bool Full() const { return FTotal >= FLimit; }
  // Output that never exceeds its stage's input needs no ceiling of its own.
  void RemoveCeiling() { FLimit = static_cast<std::size_t>(-1); }
  TDecodeStage* Next() const { return FNext; }
  bool NextEnded() const { return FNext != nullptr && FNext->Ended(); }
  // Hands what was written so far to the next stage.
  void Flush();
  // The collected string.
  std::string Take();

 private:
  TDecodeStage* FNext = nullptr;
  std::size_t FPieceSize = 0;
  std::size_t FLimit;
  std::size_t FTotal = 0;  // bytes committed in all
  std::string FBuffer;     // the piece being filled, or the collected bytes
  std::size_t FUsed = 0;   // of FBuffer
};

// A stage of a filter: it decodes into its output and, when finished, finishes the next stage.
class TFilterStage : public TDecodeStage {
 public:
  explicit TFilterStage(TDecodeOutput Output) : FOut(std::move(Output)) {}
  void Finish() final;
  // The collected output of the last stage of a whole decode.
  std::string TakeOutput() { return FOut.Take(); }

 protected:
  // The input is over: decode what is held back (a partial group, a pending digit).
  virtual void Close() {}
  bool NextEnded() const final { return FOut.NextEnded(); }
  // True, after stopping the stage, when its output is full (cut) or the next stage ended.
  bool StopIfBlocked();

  TDecodeOutput FOut;

 private:
  bool FFinished = false;
};

// The end of a chain read in pieces: every piece goes to a function.
class TDecodeSinkStage final : public TDecodeStage {
 public:
  explicit TDecodeSinkStage(std::function<void(std::string_view)> Sink) : FSink(std::move(Sink)) {}

 protected:
  void Decode(std::string_view Input) override {
    if (!Input.empty()) FSink(Input);
  }

 private:
  std::function<void(std::string_view)> FSink;
};

// Hands its input on unchanged: a filter the engine does not decode, so always reported Cut.
class TPassStage final : public TFilterStage {
 public:
  explicit TPassStage(TDecodeOutput Output);

 protected:
  void Decode(std::string_view Input) override;
};

}  // namespace zenta
