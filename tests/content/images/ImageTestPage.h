#pragma once
// A document arena for image objects, the one-page file that shows them to the real readers, and
// the pixel comparison of a rendered page with a picture decoded by the picture's own tools.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/images/TPDFImage.h"
#include "engine/direct/TDizazPDFWriter.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFNumberText.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/support/TestEnvironment.h"

namespace imagetest {

// ImageMagick itself: /usr/local/bin/convert may be a stand-in that changes some calls.
inline const std::string kConvert = "/usr/bin/convert";

// An arena whose new indirect objects are numbered from 5 up, the way a document numbers them,
// and kept in that order for writing.
struct ImageDocument {
  ImageDocument() {
    arena.OnNewIndObj = [this](void*, int32_t& objNum, int32_t& genNum, zenta::TPDFObject* obj) {
      objNum = static_cast<int32_t>(5 + objects.size());
      genNum = 0;
      obj->Own(objNum, genNum);
      objects.push_back(obj);
    };
  }
  zenta::TPDFStructure arena;
  std::vector<zenta::TPDFObject*> objects;
};

// A page of width x height points whose content is `content`, with each image under its name.
inline void WritePage(const std::filesystem::path& file, const ImageDocument& doc, double width,
                      double height, const std::string& content,
                      const std::vector<const zenta::TPDFImage*>& images) {
  zenta::TMemoryStream out;
  zenta::TDizazPDFWriter writer(out);
  writer.New("1.5");
  std::string xobjects;
  for (const zenta::TPDFImage* image : images)
    xobjects += "/" + image->FName + " " + image->FIndRef->Output() + " ";
  writer.AddObject(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, 0,
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + zenta::FormatPDFNumber(width, 4) + " " +
                       zenta::FormatPDFNumber(height, 4) + "] /Resources << /XObject << " + xobjects +
                       ">> >> /Contents 4 0 R >>");
  writer.AddObject(
      4, 0, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  for (const zenta::TPDFObject* object : doc.objects) {
    writer.AddObject(object->IndObjNum(), object->IndGenNum(), object->Output());
  }
  zenta::TPDFStructure trailerArena;
  auto* trailer = zenta::PDFCast<zenta::TPDFDictionary>(trailerArena.Decode("<< /Root 1 0 R >>"));
  writer.AddTrailer(trailer, 0);
  testenv::WriteFile(file, out.DataString());
}

// The content that fills the page (width x height points) with the image.
inline std::string FillPage(const zenta::TPDFImage& image, int width, int height) {
  return std::to_string(width) + " 0 0 " + std::to_string(height) + " 0 0 cm /" + image.FName + " Do";
}

// A binary PNM picture (P5 grey or P6 colour): samples row by row.
struct Pnm {
  int width = 0, height = 0, channels = 0;
  std::vector<unsigned char> samples;
};

inline Pnm ReadPnm(const std::string& bytes) {
  Pnm pnm;
  if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) return pnm;
  pnm.channels = bytes[1] == '5' ? 1 : 3;
  size_t pos = 2;
  int header[3] = {0, 0, 0};
  for (int& value : header) {
    while (pos < bytes.size() &&
           (std::isspace(static_cast<unsigned char>(bytes[pos])) || bytes[pos] == '#')) {
      if (bytes[pos] == '#') pos = bytes.find('\n', pos);
      if (pos == std::string::npos) return {};
      ++pos;
    }
    while (pos < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[pos])))
      value = value * 10 + (bytes[pos++] - '0');
  }
  ++pos;
  pnm.width = header[0];
  pnm.height = header[1];
  const size_t count =
      static_cast<size_t>(pnm.width) * static_cast<size_t>(pnm.height) * static_cast<size_t>(pnm.channels);
  if (header[2] != 255 || bytes.size() < pos + count) return {};
  pnm.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                     bytes.begin() + static_cast<std::ptrdiff_t>(pos + count));
  return pnm;
}

// What a tool writes to its standard output as a PNM picture.
inline Pnm ToolPnm(const std::vector<std::string>& argv) {
  const testenv::CommandResult result = testenv::RunCommand(argv);
  EXPECT_EQ(result.exitCode, 0) << argv[0];
  return ReadPnm(result.output);
}

// MuPDF's drawing of page 1 at 72 dpi: it maps a picture drawn at its pixel size exactly onto the
// pixels, where poppler blends the rows at hard edges.
inline Pnm RenderPageExactly(const std::filesystem::path& file) {
  const auto out = file.parent_path() / "mupdf.pnm";
  const auto result = testenv::RunCommand(
      {"mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o", out.string(), file.string()});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  return ReadPnm(testenv::ReadFile(out));
}

// pdftoppm of page 1 at 72 dpi (one pixel per point), grey or colour.
inline Pnm RenderPage(const std::filesystem::path& file, bool gray) {
  std::vector<std::string> argv = {"pdftoppm", "-r", "72", "-singlefile"};
  if (gray) argv.push_back("-gray");
  argv.push_back(file.string());
  return ToolPnm(argv);
}

// Two pictures of the same size agree within a decoder's rounding: the mean difference of the
// samples is below MeanLimit.
inline ::testing::AssertionResult SimilarPictures(const Pnm& rendered, const Pnm& reference,
                                                  double MeanLimit) {
  if (rendered.samples.empty() || reference.samples.empty())
    return ::testing::AssertionFailure() << "no picture";
  if (rendered.width != reference.width || rendered.height != reference.height ||
      rendered.channels != reference.channels) {
    return ::testing::AssertionFailure()
           << "size " << rendered.width << "x" << rendered.height << "x" << rendered.channels << " against "
           << reference.width << "x" << reference.height << "x" << reference.channels;
  }
  double total = 0;
  for (size_t k = 0; k < rendered.samples.size(); ++k)
    total += std::abs(int{rendered.samples[k]} - int{reference.samples[k]});
  const double mean = total / static_cast<double>(rendered.samples.size());
  if (mean > MeanLimit) return ::testing::AssertionFailure() << "mean sample difference " << mean;
  return ::testing::AssertionSuccess();
}

}  // namespace imagetest
