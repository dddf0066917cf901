/*
 * Moves decoded bytes between stages: Decode writes into a TDecodeOutput through Room and Commit,
 * or through Put. The output hands each filled piece to the next stage's Write, or grows one
 * collected string. Finish runs down the chain, with each filter stage closing, flushing its
 * partial piece, then finishing the next.
 */
#include "engine/filters/DecodeStage.h"

#include <algorithm>

#include "engine/filters/DecodeLimits.h"

namespace zenta {

void TDecodeStage::Write(std::string_view Input) {
  // A stage whose consumer has ended stops without being cut, rather than decoding bytes nobody
  // reads.
  if (!FEnded && NextEnded()) Stop(false);  // what this stage would give is not wanted
  if (!FEnded) Decode(Input);
}

TDecodeOutput::TDecodeOutput(TDecodeStage& Next, std::size_t PieceSize)
    : FNext(&Next), FPieceSize(std::max<std::size_t>(PieceSize, 1)), FLimit(GetMaxDecodedSize()) {}

TDecodeOutput::TDecodeOutput() : FLimit(GetMaxDecodedSize()) {}

char* TDecodeOutput::Room(std::size_t& Size, std::size_t Hint) {
  if (FNext != nullptr) {
    if (FBuffer.empty()) FBuffer.resize(FPieceSize);
    if (FUsed == FBuffer.size()) Flush();
  } else if (FUsed == FBuffer.size() && FBuffer.size() < FLimit) {
    // A collected string starts near what is expected and doubles, up to the ceiling.
    const std::size_t grown = FBuffer.empty() ? std::max<std::size_t>(Hint, 1024) : FBuffer.size() * 2;
    FBuffer.resize(std::min(grown, FLimit));
  }
  // Size is bounded by both the free buffer and what the ceiling still allows. Once FTotal reaches
  // FLimit it is 0, which ends Put.
  Size = std::min(FBuffer.size() - FUsed, FLimit - FTotal);
  return FBuffer.data() + FUsed;
}

void TDecodeOutput::Commit(std::size_t Written) {
  FUsed += Written;
  FTotal += Written;
  // A full piece goes on at once, so the next Room finds free space.
  if (FNext != nullptr && FUsed == FBuffer.size()) Flush();
}

void TDecodeOutput::Put(std::string_view Bytes) {
  while (!Bytes.empty()) {
    std::size_t size = 0;
    char* room = Room(size, Bytes.size());
    if (size == 0) return;
    size = std::min(size, Bytes.size());
    std::copy_n(Bytes.data(), size, room);
    Bytes.remove_prefix(size);
    Commit(size);
  }
}

void TDecodeOutput::Flush() {
  if (FNext == nullptr || FUsed == 0) return;
  const std::size_t used = FUsed;
  FUsed = 0;
  FNext->Write(std::string_view(FBuffer.data(), used));
}

std::string TDecodeOutput::Take() {
  FBuffer.resize(FUsed);
  FUsed = 0;
  return std::move(FBuffer);
}

void TFilterStage::Finish() {
  if (FFinished) return;
  FFinished = true;
  if (!Ended()) Close();
  FOut.Flush();
  if (TDecodeStage* next = FOut.Next()) next->Finish();
}

bool TFilterStage::StopIfBlocked() {
  if (FOut.Full()) {
    Stop(true);
  } else if (FOut.NextEnded()) {
    Stop(false);
  }
  return Ended();
}

TPassStage::TPassStage(TDecodeOutput Output) : TFilterStage(std::move(Output)) {
  // Data passed on undecoded is incomplete from the start.
  MarkCut();
  FOut.RemoveCeiling();
}

void TPassStage::Decode(std::string_view Input) { FOut.Put(Input); }

}  // namespace zenta
