#pragma once
// A one-page file holding fonts made by the engine: the arena's new-object event hands out object
// numbers and keeps the objects, which are written with the page by the engine's file writer.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/fonts/TPDFFont.h"
#include "engine/direct/TDizazPDFWriter.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/support/TestEnvironment.h"

namespace fonttest {

// Owns the arena the fonts are made in and numbers what they register from 5 on.
class FontPage {
 public:
  FontPage() {
    arena.OnNewIndObj = [this](void*, int32_t& objNum, int32_t& genNum, zenta::TPDFObject* obj) {
      objNum = next++;
      genNum = 0;
      registered.emplace_back(objNum, obj);
    };
    arena.OnIndObjLookup = [this](zenta::TPDFIndRef&, int32_t objNum, int32_t, zenta::TPDFObject*& obj) {
      for (const auto& [number, registeredObj] : registered) {
        if (number == objNum) obj = registeredObj;
      }
    };
  }
  // content: the page's content stream; fonts: resource name -> font.
  void Write(const std::filesystem::path& file, const std::string& content,
             const std::vector<const zenta::TPDFFont*>& fonts) {
    zenta::TMemoryStream out;
    zenta::TDizazPDFWriter writer(out);
    writer.New("1.4");
    // The file numbers its objects in this order: the arena's numbers, which the tests ask of it.
    std::vector<int32_t> numbers = {1, 2, 3, 4};
    for (const auto& [number, obj] : registered) numbers.push_back(number);
    writer.Plan(numbers);
    std::string fontDict;
    for (const zenta::TPDFFont* font : fonts)
      fontDict += "/" + font->FName + " " + font->IndRef()->Output() + " ";
    writer.AddObject(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    writer.AddObject(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    writer.AddObject(3, 0,
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Resources << /Font << " +
                         fontDict + ">> >> /Contents 4 0 R >>");
    writer.AddObject(
        4, 0, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    for (const auto& [number, obj] : registered) writer.AddObject(number, 0, obj->Output());
    zenta::TPDFStructure trailerArena;
    auto* trailer = zenta::PDFCast<zenta::TPDFDictionary>(trailerArena.Decode("<< /Root 1 0 R >>"));
    writer.AddTrailer(trailer, 0);
    testenv::WriteFile(file, out.DataString());
  }

  zenta::TPDFStructure arena;
  std::vector<std::pair<int32_t, zenta::TPDFObject*>> registered;

 private:
  int32_t next = 5;
};

// A literal PDF string of the bytes.
inline std::string PDFLiteral(const std::string& bytes) {
  std::string text = "(";
  for (char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') text += '\\';
    text += c;
  }
  return text + ")";
}

}  // namespace fonttest
