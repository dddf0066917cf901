#pragma once
// The font services of the platform: which installed face realizes a family with a weight and
// a slant. Fonts ask them through the interface, so that tests can put their own faces behind
// it; TFontServices answers through fontconfig and keeps every face it read for the process.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/content/fonts/TFontFace.h"

namespace zenta {

struct TFontRequest {
  std::string Family;  // UTF-8
  bool Bold = false;
  bool Italic = false;
};

class IFontServices {
 public:
  virtual ~IFontServices() = default;
  // The best face for the request, or nullptr when there is none.
  virtual std::shared_ptr<const TFontFace> Realize(const TFontRequest& Request) = 0;
  // The first face, in the services' order for the request, that holds every character of
  // Text; else the one holding the most; nullptr when there is no face.
  virtual std::shared_ptr<const TFontFace> RealizeCovering(const TFontRequest& Request,
                                                           std::u32string_view Text) = 0;
};

class TFontServices : public IFontServices {
 public:
  // The services of the process, over the system's fonts.
  static TFontServices& Instance();
  // Services over the system's fonts and the fonts of ExtraFontDirs.
  explicit TFontServices(const std::vector<std::filesystem::path>& ExtraFontDirs = {});
  ~TFontServices() override;
  TFontServices(const TFontServices&) = delete;
  TFontServices& operator=(const TFontServices&) = delete;

  std::shared_ptr<const TFontFace> Realize(const TFontRequest& Request) override;
  std::shared_ptr<const TFontFace> RealizeCovering(const TFontRequest& Request,
                                                   std::u32string_view Text) override;
  // The file of an installed Type 1 font program of the request's very family (any name
  // fontconfig lists for it, case aside), weight and slant, with its AFM file beside it (the
  // first in fontconfig's order); empty when there is none.
  std::string Type1Program(const TFontRequest& Request);

 private:
  struct TCandidate {
    std::string File;
    uint32_t Index = 0;
    size_t Covered = 0;
  };
  // The sfnt faces fontconfig gives for the request, best first; with Text, each with the
  // number of its characters the face holds. Called with FLock held.
  std::vector<TCandidate> Candidates(const TFontRequest& Request, std::u32string_view Text);
  // The face of a file, read once. Called with FLock held.
  std::shared_ptr<const TFontFace> Face(const std::string& File, uint32_t Index);

  std::mutex FLock;
  void* FConfig = nullptr;  // FcConfig
  std::map<std::pair<std::string, uint32_t>, std::shared_ptr<const TFontFace>> FFaces;
  std::map<std::tuple<std::string, bool, bool>, std::shared_ptr<const TFontFace>> FRealized;
};

}  // namespace zenta
