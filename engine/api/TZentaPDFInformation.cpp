// Units, origin, document information, permissions and saving of the selected document.
#include <array>
#include <string_view>
#include <system_error>

#include "engine/api/TZentaPDF.h"
#include "engine/document/SaveStamp.h"
#include "engine/document/TPDFDocument.h"
#include "engine/syntax/PDFDateText.h"

namespace zenta {
namespace {

// User units per point of the units 0 point, 1 millimetre, 2 inch.
constexpr std::array<double, 3> kUnitScales = {1.0, 25.4 / 72.0, 1.0 / 72.0};

// The information keys 1..8.
constexpr std::array<std::string_view, 9> kInformationKeys = {
    "", "Author", "Title", "Subject", "Keywords", "Creator", "Producer", "CreationDate", "ModDate"};

constexpr int32_t kVersionKey = 0;
constexpr int32_t kModDateKey = 8;

bool IsSettableVersion(const WideString& Value) {
  return Value.size() == 3 && Value[0] == u'1' && Value[1] == u'.' && Value[2] >= u'0' && Value[2] <= u'7';
}

}  // namespace

int32_t TZentaPDF::SetMeasurementUnits(int32_t MeasurementUnits) {
  // A code outside 0..2, such as 5, falls back to index 0, a scale of 1.0; the call returns 1
  // either way.
  const bool known = MeasurementUnits >= 0 && MeasurementUnits < static_cast<int32_t>(kUnitScales.size());
  FSelDoc->Scale = kUnitScales[known ? static_cast<size_t>(MeasurementUnits) : 0];
  return 1;
}

int32_t TZentaPDF::SetOrigin(int32_t Origin) {
  FSelDoc->Origin = Origin >= 0 && Origin <= 3 ? Origin : 0;
  return 1;
}

WideString TZentaPDF::GetInformation(int32_t Key) {
  FLastErrorCode = zecNone;
  if (Key == kVersionKey) {
    WideString version;
    for (const char c : SelDoc().Version()) {
      const auto byte = static_cast<unsigned char>(c);
      // Bytes above 126 read as U+FFFD; every other byte, control bytes included, maps to the code
      // unit of the same value.
      version += byte > 126 ? u'\uFFFD' : static_cast<char16_t>(byte);
    }
    return version;
  }
  // A key out of range gives an empty string and leaves the error code at zecNone.
  if (Key < 1 || Key >= static_cast<int32_t>(kInformationKeys.size())) return {};
  return SelDoc().GetInfo(kInformationKeys[static_cast<size_t>(Key)]);
}

int32_t TZentaPDF::SetInformation(int32_t Key, const WideString& NewValue) {
  FLastErrorCode = zecNone;
  if (Key < kVersionKey || Key >= static_cast<int32_t>(kInformationKeys.size())) {
    FLastErrorCode = zecInformationKey;
    return 0;
  }
  if (Key == kVersionKey) {
    // A version other than 1.0 to 1.7 is left unset, so the result below is 0 unless the document
    // already has that version.
    if (IsSettableVersion(NewValue)) SelDoc().SetVersion(Utf8FromWide(NewValue));
  } else {
    // Marks the date as set by the user, so SaveToFile does not replace it with its own.
    if (Key == kModDateKey) FSelDoc->UserModDate = true;
    SelDoc().SetInfo(kInformationKeys[static_cast<size_t>(Key)], NewValue);
  }
  // The result is 1 only when the value reads back unchanged.
  return GetInformation(Key) == NewValue ? 1 : 0;
}

int32_t TZentaPDF::EncodePermissions(int32_t CanPrint, int32_t CanCopy, int32_t CanChange,
                                     int32_t CanAddNotes, int32_t CanFillFields, int32_t CanCopyAccess,
                                     int32_t CanAssemble, int32_t CanPrintFull) {
  const int32_t allowances[] = {CanPrint,      CanCopy,       CanChange,   CanAddNotes,
                                CanFillFields, CanCopyAccess, CanAssemble, CanPrintFull};
  int32_t value = 0;
  for (int bit = 0; bit < 8; ++bit) {
    // Only an argument of exactly 1 sets its bit, from bit 0 for CanPrint up to bit 7 for
    // CanPrintFull.
    if (allowances[bit] == 1) value |= 1 << bit;
  }
  // For CanPrint and CanCopy alone, value is 3; 3 ^ 0xABCD has 0xCE in its low byte, which lands
  // in bits 16..23, giving 0xCE0003.
  return value + (((value ^ 0xABCD) & 0xFF) << 16);
}

int32_t TZentaPDF::SaveToFile(const WideString& FileName) {
  FLastErrorCode = zecNone;
  if (!FSelDoc->UserModDate) SelDoc().SetInfo(kModDateInfoKey, SaveModDate());
  if (SelDoc().SaveToFile(FileName)) return 1;
  FLastErrorCode = zecOutputNotWritten;
  // A nonzero system error from the save adds its message as the reason.
  if (const int error = SelDoc().SaveSystemError(); error != 0)
    FLastErrorCode.SetReason(std::generic_category().message(error));
  return 0;
}

}  // namespace zenta
