// Loads arbitrary bytes as a whole document, parses every object of it, saves it and loads the
// saved file again: nothing may crash, hang or overrun, the object table must stay consistent
// (each listed object found again under its own number, each written back under its own numbers),
// a save after parsing writes what a save before it wrote (for a protected file: the same objects
// once decrypted, since every save encrypts with fresh initialisation vectors), and what a save
// writes must pass the saved-file check (it loads without repair, with the source's pages and
// document information, as a fresh load of the input reads them).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/filters/DecodeLimits.h"
#include "engine/syntax/TPDFObject.h"
#include "fuzz/SavedFileCheck.h"

namespace {

// What a saved file holds: every object, decrypted, as the file lists them.
std::string ObjectsOf(const std::string& File) {
  zenta::TPDFDocument doc;
  if (doc.LoadFromString(File, u"") != zenta::TVRXLoadResult::lrOkay) return {};
  std::string all;
  std::string text;
  for (int i = 0; i < doc.GetObjCount(); ++i) {
    doc.IndObj(i)->Obj();  // decrypted on first access
    doc.IndObj(i)->Output(text);
    all += text;
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zenta::SetMaxDecodedSize(std::size_t{1} << 20);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zenta::TPDFDocument doc;
  if (doc.LoadFromString(bytes, u"") != zenta::TVRXLoadResult::lrOkay) return 0;
  const std::string unread = doc.SaveToString();
  std::string text;
  for (int i = 0; i < doc.GetObjCount(); ++i) {
    zenta::TPDFIndObj* indirect = doc.IndObj(i);
    if (doc.FindObj(indirect->ObjNum()) != indirect) std::abort();
    indirect->Obj();
    indirect->Output(text);
    const std::string header =
        std::to_string(indirect->ObjNum()) + " " + std::to_string(indirect->GenNum()) + " obj\n";
    if (text.compare(0, header.size(), header) != 0) std::abort();
  }
  // A save of objects parsed aside writes what a save of parsed objects writes.
  const std::string saved = doc.SaveToString();
  if (saved.empty()) std::abort();
  if (saved != unread && (!doc.IsEncrypted() || ObjectsOf(saved) != ObjectsOf(unread))) std::abort();
  // The facts from a load of its own: reading the pages of this one would parse what the saves
  // above must find unread.
  zenta::TPDFDocument source;
  if (source.LoadFromString(bytes, u"") != zenta::TVRXLoadResult::lrOkay) std::abort();
  zenta::fuzzcheck::CheckSavedFile(saved, zenta::fuzzcheck::FactsOf(source));
  return 0;
}
