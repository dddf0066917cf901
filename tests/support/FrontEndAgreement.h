#pragma once
// The same bytes through both front-ends: the direct-access reader (positioned reads) and the
// document loader (whole source), object by object. Both read through one file index and one
// object parser, so an object that both read must read the same; the differential tests, the
// corpus sweep and a fuzz target check that. Header-only and engine-only, so that the fuzz
// target can use it without the test support library.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/direct/TDizazPDFInfo.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta::frontends {

struct TDisagreement {
  int32_t Number = 0;
  std::string Reader;  // "(none)" when the reader read nothing
  std::string Loader;
};

struct TComparison {
  bool ReaderOpened = false;
  bool LoaderOpened = false;
  bool ReaderRepaired = false;
  bool LoaderRepaired = false;
  int Compared = 0;  // objects both read
  // Every number either front-end holds, with what each read ("(none)": nothing or null).
  std::vector<TDisagreement> Objects;
  std::vector<TDisagreement> Disagreements;  // objects both read, read differently
};

inline std::string ObjectText(TPDFObject* Object) {
  return Object == nullptr || PDFCast<TPDFNull>(Object) != nullptr ? "(none)" : Object->Output();
}

// Opens Bytes both ways and compares up to MaxObjects objects.
inline TComparison CompareFrontEnds(const std::string& Bytes, size_t MaxObjects = 1u << 20) {
  TComparison result;
  TMemoryStream input(Bytes);
  TDizazPDFReader reader(input);
  TPDFDocument document;
  // Both decrypt a protected file that opens with the empty password.
  std::optional<TDizazPDFInfo> security;
  if (reader.ErrorCode() == TDizazPDFErrorCode::ecNone) security.emplace(reader, "", false);
  result.ReaderOpened = reader.ErrorCode() == TDizazPDFErrorCode::ecNone;
  result.LoaderOpened = document.LoadFromString(Bytes, u"") == TVRXLoadResult::lrOkay;
  if (!result.ReaderOpened || !result.LoaderOpened) return result;
  result.ReaderRepaired = reader.Repaired();
  result.LoaderRepaired = document.Repaired();

  std::vector<int32_t> numbers = reader.UsedObjectNumbers();
  for (int i = 0; i < document.GetObjCount(); ++i) numbers.push_back(document.IndObj(i)->ObjNum());
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  if (numbers.size() > MaxObjects) numbers.resize(MaxObjects);

  auto scratch = std::make_unique<TPDFStructure>();
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i % 100 == 99) scratch = std::make_unique<TPDFStructure>();
    const int32_t number = numbers[i];
    TPDFIndObj* held = document.FindObj(number);
    TDisagreement both{number, ObjectText(reader.GetObject(number, scratch.get())),
                       ObjectText(held == nullptr ? nullptr : held->Obj())};
    if (both.Reader != "(none)" && both.Loader != "(none)") {
      ++result.Compared;
      if (both.Reader != both.Loader) result.Disagreements.push_back(both);
    }
    result.Objects.push_back(std::move(both));
  }
  return result;
}

}  // namespace zenta::frontends
