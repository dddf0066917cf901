#include "engine/filters/DecodeFilters.h"

#include <memory>
#include <new>
#include <vector>

#include "engine/filters/ASCII85Codec.h"
#include "engine/filters/DecodeStage.h"
#include "engine/filters/FlateCodec.h"
#include "engine/filters/HexCodec.h"
#include "engine/filters/TPDFLZWDecompressor.h"

namespace zenta {

namespace {

bool IsASCII85(std::string_view Name) { return Name == "ASCII85Decode" || Name == "A85"; }

TPDFFlateParms PredictorParms(const TPDFFilterParams& Parms) {
  TPDFFlateParms result;
  result.Predictor = Parms.Predictor;
  result.Colors = Parms.Colors;
  result.BitsPerComponent = Parms.BitsPerComponent;
  result.Columns = Parms.Columns;
  return result;
}

// The stages of a chain. The last one's output goes to Last, or is collected when Last is null;
// EndFollows[i] tells an ASCII85 step i whether its text holds its end marker.
class TStages {
 public:
  TStages(std::span<const TPDFFilterStep> Chain, const std::vector<bool>& EndFollows, TDecodeStage* Last,
          std::size_t PieceSize) {
    TDecodeStage* next = Last;
    const auto output = [&] { return next != nullptr ? TDecodeOutput(*next, PieceSize) : TDecodeOutput(); };
    const auto add = [&](std::unique_ptr<TFilterStage> Stage) {
      if (FCollected == nullptr && Last == nullptr) FCollected = Stage.get();
      next = Stage.get();
      FStages.push_back(std::move(Stage));
    };
    for (std::size_t i = Chain.size(); i-- > 0;) {
      const std::string& name = Chain[i].Name;
      const std::optional<TPDFFilterParams>& parms = Chain[i].Parms;
      if (name == "FlateDecode" || name == "Fl") {
        if (parms && parms->Predictor >= 2) add(NewPredictorStage(output(), PredictorParms(*parms)));
        add(NewInflateStage(output()));
      } else if (IsASCII85(name)) {
        add(NewASCII85DecodeStage(output(), EndFollows[i]));
      } else if (name == "ASCIIHexDecode") {
        add(NewASCIIHexDecodeStage(output()));
      } else if (name == "LZWDecode") {
        // After LZW only the TIFF and PNG predictors are undone.
        if (parms && (parms->Predictor == 2 || parms->Predictor >= 10))
          add(NewPredictorStage(output(), PredictorParms(*parms)));
        add(NewLZWDecodeStage(output(), !parms || parms->EarlyChange == 1));
      } else {
        add(std::make_unique<TPassStage>(output()));
      }
    }
  }

  void Run(std::string_view Data) {
    TDecodeStage& first = *FStages.back();
    first.Write(Data);
    first.Finish();
  }
  bool Cut() const {
    for (const auto& stage : FStages)
      if (stage->Cut()) return true;
    return false;
  }
  std::string TakeCollected() { return FCollected != nullptr ? FCollected->TakeOutput() : std::string(); }

 private:
  std::vector<std::unique_ptr<TFilterStage>> FStages;  // the last step's first
  TFilterStage* FCollected = nullptr;
};

// The end of a chain that only looks for the end marker of base-85 text.
class TASCII85EndStage final : public TDecodeStage {
 public:
  bool Found() const { return FFinder.Found(); }

 protected:
  void Decode(std::string_view Input) override {
    if (FFinder.Feed(Input)) Stop(false);  // what follows does not matter
  }

 private:
  TASCII85EndFinder FFinder;
};

// For each ASCII85 step, whether the text it is given holds its end marker: without one it decodes
// to nothing, which must be known before any of its bytes are handed on.
std::vector<bool> ASCII85Ends(std::string_view Data, std::span<const TPDFFilterStep> Chain,
                              std::size_t PieceSize) {
  std::vector<bool> ends(Chain.size(), true);
  for (std::size_t i = 0; i < Chain.size(); ++i) {
    if (!IsASCII85(Chain[i].Name)) continue;
    TASCII85EndStage finder;
    if (i == 0) {
      finder.Write(Data);
    } else {
      TStages before(Chain.first(i), ends, &finder, PieceSize);
      before.Run(Data);
    }
    ends[i] = finder.Found();
  }
  return ends;
}

}  // namespace

std::string DecodeFilterChain(std::string_view Data, std::span<const TPDFFilterStep> Chain) {
  if (Chain.empty()) return std::string(Data);
  try {
    TStages stages(Chain, ASCII85Ends(Data, Chain, kWholePiece), nullptr, kWholePiece);
    stages.Run(Data);
    return stages.TakeCollected();
  } catch (const std::bad_alloc&) {
    return {};
  }
}

bool DecodeFilterChainInPieces(std::string_view Data, std::span<const TPDFFilterStep> Chain,
                               std::size_t PieceSize, const std::function<void(std::string_view)>& Sink) {
  PieceSize = std::max<std::size_t>(PieceSize, 1);
  if (Chain.empty()) {
    for (std::size_t at = 0; at < Data.size(); at += PieceSize) Sink(Data.substr(at, PieceSize));
    return true;
  }
  try {
    TDecodeSinkStage sink(Sink);
    TStages stages(Chain, ASCII85Ends(Data, Chain, PieceSize), &sink, PieceSize);
    stages.Run(Data);
    return !stages.Cut();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::string ApplyDecodeFilter(std::string_view FilterName, const TPDFFilterParams* Parms, std::string Data) {
  TPDFFilterStep step{std::string(FilterName), std::nullopt};
  if (Parms != nullptr) step.Parms = *Parms;
  return DecodeFilterChain(Data, std::span(&step, 1));
}

}  // namespace zenta
