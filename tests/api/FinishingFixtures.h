#pragma once
// Source files for the finishing road and what the real tools say about the results.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfObjectView.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace zenta::apitest::finishing {

namespace fs = std::filesystem;

struct SourceFile {
  std::string name;
  fs::path file;
  int pages = 0;
  std::string label;        // page k shows "<label> p<k>"
  std::vector<int> rotate;  // /Rotate of each page
  std::string PageLabel(int page) const { return label + " p" + std::to_string(page); }
  bool rotated(int page) const { return rotate[static_cast<size_t>(page - 1)] % 360 != 0; }
};

// One page per content text: a Helvetica label in a media box off (0, 0) with an inset crop box,
// the content ending inside a q with a cm; the catalog holding an XMP packet when Xmp is set.
inline std::string HandMadeFile(const std::string& label, int pages, bool Xmp) {
  testpdf::TestPdf pdf;
  std::string kids;
  const int first = 10;
  for (int k = 0; k < pages; ++k) kids += std::to_string(first + 2 * k) + " 0 R ";
  pdf.Object(1, std::string("<< /Type /Catalog /Pages 2 0 R") + (Xmp ? " /Metadata 4 0 R" : "") + " >>");
  pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                    " /MediaBox [100 200 712 992] /CropBox [150 250 662 942]"
                    " /Resources << /Font << /F1 3 0 R >> >> >>");
  pdf.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  if (Xmp) {
    const std::string packet =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Old title</rdf:li></rdf:Alt></dc:title>"
        "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    pdf.Object(4, "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(packet.size()) +
                      " >>\nstream\n" + packet + "\nendstream");
  }
  for (int k = 0; k < pages; ++k) {
    const std::string content = "BT /F1 14 Tf 200 850 Td (" + label + " p" + std::to_string(k + 1) +
                                ") Tj ET\nq 0.5 0 0 0.5 300 300 cm\n";
    pdf.Object(first + 2 * k,
               "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(first + 2 * k + 1) + " 0 R >>");
    pdf.Object(first + 2 * k + 1,
               "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
  }
  pdf.StartXRef(
      pdf.ClassicSection(pdf.InUseRows(), "/Size " + std::to_string(first + 2 * pages) + " /Root 1 0 R"));
  return pdf.bytes;
}

inline std::vector<SourceFile> MakeFinishingSources(const fs::path& folder) {
  std::vector<SourceFile> sources;
  const auto add = [&](const std::string& name, const fs::path& file, int pages, const std::string& label) {
    sources.push_back({name, file, pages, label, pdforacle::Rotations(file)});
  };
  pdffixture::PdfOptions plain;
  plain.name = "Plain";
  plain.pages = 3;
  plain.compress = true;
  pdffixture::WritePdf(plain, folder / "writer.pdf");
  add("writer", folder / "writer.pdf", 3, "Plain");
  pdffixture::MakeVariant(folder / "writer.pdf", pdffixture::Variant::ObjectStreams, folder / "objstm.pdf");
  add("object streams", folder / "objstm.pdf", 3, "Plain");
  pdffixture::MakeVariant(folder / "writer.pdf", pdffixture::Variant::Cairo, folder / "cairo.pdf");
  add("cairo", folder / "cairo.pdf", 3, "Plain");
  pdffixture::GhostscriptPages("GS", 2, folder / "gs.pdf");
  add("ghostscript", folder / "gs.pdf", 2, "GS");
  pdffixture::PdfOptions deep;
  deep.name = "Deep";
  deep.pages = 5;
  deep.deepTree = true;
  deep.mixedSizes = true;
  pdffixture::WritePdf(deep, folder / "deep.pdf");
  add("deep tree", folder / "deep.pdf", 5, "Deep");
  testenv::WriteFile(folder / "boxes.pdf", HandMadeFile("Boxed", 2, false));
  add("boxes off zero, open q", folder / "boxes.pdf", 2, "Boxed");
  testenv::WriteFile(folder / "xmp.pdf", HandMadeFile("Xmp", 1, true));
  add("xmp packet", folder / "xmp.pdf", 1, "Xmp");
  return sources;
}

// Pages whose crop box, as the file states it (inherited), reaches beyond the media box: poppler
// then shows the whole media box along that axis, where the standard (and MuPDF, and this engine)
// takes the overlap of the two.
inline std::set<int> OverhangingCropBoxes(const fs::path& file) {
  pdforacle::QpdfObjectView view(file, {"qpdf", "pages"});
  std::set<int> pages;
  const auto inherited = [&](const pdforacle::QpdfObjectView::Json* node, const std::string& key) {
    for (int depth = 0; node != nullptr && depth < 64; ++depth) {
      if (const auto* value = view.Get(node, key)) return value;
      node = view.Get(node, "/Parent");
    }
    return static_cast<const pdforacle::QpdfObjectView::Json*>(nullptr);
  };
  const auto number = [&](const pdforacle::QpdfObjectView::Json* box, size_t i) {
    return std::stod(view.Resolve(&box->items[i])->text);
  };
  int index = 0;
  for (const std::string& page : view.PageObjects()) {
    ++index;
    const auto* media = inherited(view.Object(page), "/MediaBox");
    const auto* crop = inherited(view.Object(page), "/CropBox");
    if (media == nullptr || crop == nullptr || media->items.size() != 4 || crop->items.size() != 4) continue;
    if (number(crop, 0) < number(media, 0) || number(crop, 1) < number(media, 1) ||
        number(crop, 2) > number(media, 2) || number(crop, 3) > number(media, 3))
      pages.insert(index);
  }
  return pages;
}

// MuPDF's text of each page (it reads turned text as lines, which poppler breaks up).
inline std::vector<std::string> MuPdfPageTexts(const fs::path& file) {
  const std::string all =
      pdforacle::RunExpecting({"mutool", "draw", "-q", "-F", "txt", "-o", "-", file.string()}, {0}).out;
  std::vector<std::string> pages;
  size_t start = 0;
  for (size_t feed; (feed = all.find('\f', start)) != std::string::npos; start = feed + 1)
    pages.push_back(all.substr(start, feed - start));
  return pages;
}

// A black square JPEG of Side pixels, made by Ghostscript.
inline std::string BlackJpeg(const fs::path& folder, int Side) {
  const fs::path out = folder / "black.jpg";
  const std::string size = std::to_string(Side);
  pdforacle::RunExpecting(
      {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=jpeggray", "-r72", "-g" + size + "x" + size,
       "-o", out.string(), "-c", "0 setgray clippath fill showpage"},
      {0});
  return testenv::ReadFile(out);
}

// For each page in order, the references (as "N G R") of the page's resources of Category whose
// names start with Prefix; each page's set.
inline std::vector<std::set<std::string>> AddedResources(const fs::path& file, const std::string& category,
                                                         const std::string& prefix) {
  pdforacle::QpdfObjectView view(file, {"qpdf", "pages"});
  std::vector<std::set<std::string>> pages;
  for (const std::string& page : view.PageObjects()) {
    std::set<std::string> refs;
    // /Resources on the page or inherited from the nearest node above it.
    const pdforacle::QpdfObjectView::Json* node = view.Object(page);
    const pdforacle::QpdfObjectView::Json* resources = nullptr;
    for (int depth = 0; node != nullptr && resources == nullptr && depth < 64; ++depth) {
      resources = view.Get(node, "/Resources");
      node = view.Get(node, "/Parent");
    }
    const auto* dict = view.Get(resources, "/" + category);
    if (dict != nullptr) {
      for (const auto& [name, value] : dict->members) {
        if (name.rfind("/" + prefix, 0) == 0) refs.insert(value.text);
      }
    }
    pages.push_back(refs);
  }
  return pages;
}

// How many distinct objects of Category named with Prefix all pages together name; -1 when a page
// names none or more than one.
inline int OneAddedResourceForAllPages(const fs::path& file, const std::string& category,
                                       const std::string& prefix) {
  std::set<std::string> all;
  for (const auto& page : AddedResources(file, category, prefix)) {
    if (page.size() != 1) return -1;
    all.insert(page.begin(), page.end());
  }
  return static_cast<int>(all.size());
}

// Every pixel of After equals Before's, except in the square Left, Top, Side (pixels) where it is
// Before darkened to Keep (0..1) of itself; a band of two pixels around the square's edge is free
// (renderers round a picture's edges outwards by a pixel).
inline ::testing::AssertionResult OnlySquareChanged(const pdforacle::Raster& before,
                                                    const pdforacle::Raster& after, int left, int top,
                                                    int side, double keep) {
  if (before.width != after.width || before.height != after.height)
    return ::testing::AssertionFailure() << "sizes differ";
  int changedInside = 0;
  for (int y = 0; y < before.height; ++y) {
    for (int x = 0; x < before.width; ++x) {
      const bool nearEdge = x >= left - 2 && x <= left + side + 1 && y >= top - 2 && y <= top + side + 1;
      const bool inside = x > left + 1 && x < left + side - 2 && y > top + 1 && y < top + side - 2;
      const int a = before.gray[static_cast<size_t>(y * before.width + x)];
      const int b = after.gray[static_cast<size_t>(y * after.width + x)];
      if (inside) {
        if (std::abs(b - a * keep) > 4)
          return ::testing::AssertionFailure() << "inside at " << x << "," << y << ": " << b << " for " << a;
        ++changedInside;
      } else if (!nearEdge && a != b) {
        return ::testing::AssertionFailure() << "outside at " << x << "," << y << ": " << b << " for " << a;
      }
    }
  }
  if (changedInside == 0) return ::testing::AssertionFailure() << "the square is off the page";
  return ::testing::AssertionSuccess();
}

}  // namespace zenta::apitest::finishing
