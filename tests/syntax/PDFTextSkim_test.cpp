// Skimming object text: where the skim answers, its answer is what the parser reads from the same
// text; the tolerant forms of the parser are left to it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/syntax/PDFIndirectObjectText.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFTextSkim.h"

namespace zenta {
namespace {

using TKind = TPDFSkimValue::TKind;

// These are the keys whose entries the skim reports; Entries holds one result per key in this
// order, whatever the body is.
constexpr std::string_view kKeys[] = {"Type", "Kids", "D"};

// The parser's reading of a value, in the skim's terms.
struct TRead {
  TKind Kind = TKind::kAbsent;
  std::string Name;
  int32_t ObjNum = 0;
  // Filled only for a non-empty array, from its first item; it stays kAbsent, and FirstObjNum
  // stays 0, otherwise.
  TKind FirstKind = TKind::kAbsent;
  int32_t FirstObjNum = 0;
};

// A nil value maps to kAbsent, and names, references, arrays and dictionaries each get their own
// kind. Every other object, such as a number or string, is kOther. For the first array item, only
// its kind and object number are kept.
TRead Parsed(const TPDFObject* Value) {
  TRead result;
  if (Value == nullptr) return result;
  if (const auto* name = PDFCast<TPDFName>(Value)) {
    result.Kind = TKind::kName;
    result.Name = name->Name();
  } else if (const auto* reference = PDFCast<TPDFIndRef>(Value)) {
    result.Kind = TKind::kReference;
    result.ObjNum = reference->ObjNum;
  } else if (const auto* array = PDFCast<TPDFArray>(Value)) {
    result.Kind = TKind::kArray;
    if (array->Count() > 0) {
      const TRead first = Parsed(array->GetItem(0));
      result.FirstKind = first.Kind;
      result.FirstObjNum = first.ObjNum;
    }
  } else if (PDFCast<TPDFDictionary>(Value) != nullptr) {
    result.Kind = TKind::kDictionary;
  } else {
    result.Kind = TKind::kOther;
  }
  return result;
}

// Compares only the fields that carry meaning for the parser's kind, so the skim's remaining
// fields may hold anything.
void ExpectSame(const TPDFSkimValue& Skimmed, const TRead& Read, const std::string& Where) {
  EXPECT_EQ(Skimmed.Kind, Read.Kind) << Where;
  if (Read.Kind == TKind::kName) {
    EXPECT_EQ(Skimmed.Name, Read.Name) << Where;
  }
  if (Read.Kind == TKind::kReference) {
    EXPECT_EQ(Skimmed.ObjNum, Read.ObjNum) << Where;
  }
  if (Read.Kind == TKind::kArray) {
    EXPECT_EQ(Skimmed.FirstKind, Read.FirstKind) << Where;
    if (Read.FirstKind == TKind::kReference) {
      EXPECT_EQ(Skimmed.FirstObjNum, Read.FirstObjNum) << Where;
    }
  }
}

struct TSkimCase {
  std::string Body;
  // Whether SkimObjectBody must give a result; when it does, the result is compared with the
  // parser's reading.
  bool Answers;
};

// Answered rows include leading zeros in an object number, R right after the generation, and a
// comment before R. Rows left to the parser include repeated keys, #-escaped names, negative or
// very large object numbers, a plus sign, unterminated text, a stream and 100 nested arrays.
TEST(PDFTextSkim, AnswersOnlyWhatTheParserReads) {
  const TSkimCase cases[] = {
      // Plain forms: answered.
      {"<< /Type /Page /Parent 3 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>\nendobj\n", true},
      {"<</Type/Pages/Kids[4 0 R 9 0 R]/Count 2>>endobj", true},
      {"<< /Kids [ ] /Count 0 >>", true},
      {"<< /Contents 5 0 R >>", true},
      {"<< /Type 7 0 R /Kids null >>", true},
      {"<< /Type /Annot /Rect [1.5 -2 .5 3.] /T (a (nested) \\) string) /H <0aFF> >>", true},
      {"<< /Resources << /Font << /F1 4 0 R /Type /Page >> >> /Type /Pages % a comment >>\n /Kids [] >>",
       true},
      {"<< /D [12 0 R /XYZ 72 700 null] >>", true},
      {"<< /D 14 0 R >>", true},
      {"[ 12 0 R /Fit ]", true},
      {"[ /XYZ 12 0 R ]", true},
      {"[]", true},
      {"[7 8.0 R /Fit]", false},
      {"[00012 0R]", true},
      {"[12 0 % c\n R /Fit]", true},
      {"/Page", true},
      {"12 0 R", true},
      {"(text)", true},
      {"true", true},
      {"<< /A 1 /B -2.5 /C false /X /Page#20Leaf /Type /Page >>", true},
      // Tolerant forms the parser reads its own way: left to it.
      {"<< /Type /Page /Kids [ 4 0 R >>", false},
      {"<< /Type /Page /Contents (unbalanced >>", false},
      {"<< /Type /Page /Type /Pages >>", false},
      {"<< /Ty#70e /Pages /Kids [] >>", false},
      {"<< /Type /Pag#65s >>", false},
      {"<< /Type /Page 12 /Kids [] >>", false},
      {"<< /Type /Page /Parent -3 0 R >>", false},
      {"<< /D [-3 0 R /Fit] >>", false},
      {"<< /D [123456789 0 R /Fit] >>", false},
      {"<< /Type /Page /Rotate +90 >>", false},
      {"<< /Type /Page /X R >>", false},
      {"<< /Type /Page /X <0a", false},
      {"<< /Type /Page", false},
      {"<< /Length 3 >>\nstream\nabc\nendstream\nendobj", false},
      {"<<>", false},
      {"", false},
      {"garbage", false},
      {std::string(100, '[') + std::string(100, ']'), false},
  };
  for (const TSkimCase& c : cases) {
    const std::optional<TPDFSkim> skim = SkimObjectBody(c.Body, kKeys);
    EXPECT_EQ(skim.has_value(), c.Answers) << c.Body;
    if (!skim) continue;
    TPDFStructure arena;
    // The same body goes through the full parser in a fresh arena, and its value is what the skim
    // must match.
    const TPDFObject* read = ParseIndirectObjectBody(c.Body, arena);
    ExpectSame(skim->Value, Parsed(read), c.Body);
    ASSERT_EQ(skim->Entries.size(), std::size(kKeys));
    const auto* dict = PDFCast<TPDFDictionary>(read);
    for (size_t i = 0; i < std::size(kKeys); ++i) {
      // When the body is not a dictionary, each key is expected to be absent.
      const TPDFObject* value = dict != nullptr ? dict->FindValueByKeyName(kKeys[i], false) : nullptr;
      ExpectSame(skim->Entries[i], Parsed(value), c.Body + " key " + std::string(kKeys[i]));
    }
  }
}

}  // namespace
}  // namespace zenta
