#include "engine/content/fonts/CIDFontTexts.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

namespace zenta {

namespace {

std::string Decimal(int64_t Value) {
  char Buffer[24];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  return std::string(Buffer, Result.ptr);
}

std::string Hex4(uint32_t Value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string Text(4, '0');
  for (int i = 3; i >= 0; --i, Value >>= 4) Text[static_cast<size_t>(i)] = kDigits[Value & 15];
  return Text;
}

}  // namespace

std::string CIDWidthsText(std::span<const uint16_t> Codes, std::span<const int> Widths) {
  // One pass that keeps the current list ("first [w w ..."), the pending range of equal widths
  // ("first last w") and which of the two may still grow.
  std::string Out, Cur, Pend;
  int64_t RangeStart = 0;
  int64_t LastWidth = -1;
  bool InList = false;
  bool InRange = false;
  const size_t Count = std::min(Codes.size(), Widths.size());
  if (Count == 0) return "[ ]";
  const size_t Last = Count - 1;
  auto StartGroup = [&](size_t j) {
    RangeStart = Codes[j];
    Pend.clear();
    Cur = Decimal(Codes[j]) + " [" + Decimal(Widths[j]);
    InList = true;
    InRange = j != Last && Widths[j] == Widths[j + 1];
  };
  for (size_t j = 0; j < Count; ++j) {
    if (!InList && !InRange) {
      StartGroup(j);
      InRange = true;
    } else {
      if (!InRange && j != Last && Widths[j] == Widths[j + 1] && Widths[j] != LastWidth) InList = false;
      if (Codes[j] == Codes[j - 1] + 1 && InList) {
        Cur += " " + Decimal(Widths[j]);
      } else {
        InList = false;
      }
      if (Widths[j] == LastWidth && InList && InRange) {
        Pend = Decimal(RangeStart) + " " + Decimal(Codes[j]) + " " + Decimal(Widths[j]) + " ";
      } else {
        InRange = false;
      }
      if (!Pend.empty() && !InRange) {
        Out += Pend + " ";
        StartGroup(j);
      } else if (!InList && !InRange) {
        Out += Cur + "] ";
        StartGroup(j);
      }
    }
    LastWidth = Widths[j];
  }
  Out += Pend.empty() ? Cur + "]" : Pend;
  return "[ " + Out + "]";
}

std::string IdentityToUnicodeText(std::span<const uint16_t> Codes, std::span<const TCIDCharacter> Others) {
  struct TRange {
    uint32_t Start, End, Target;
    bool Identity;
  };
  std::vector<TRange> Entries;
  for (uint16_t Code : Codes) Entries.push_back({Code, Code, Code, true});
  for (const TCIDCharacter& Other : Others)
    Entries.push_back({Other.Code, Other.Code, Other.Character, false});
  std::stable_sort(Entries.begin(), Entries.end(),
                   [](const TRange& A, const TRange& B) { return A.Start < B.Start; });
  std::vector<TRange> Ranges;
  for (const TRange& Entry : Entries) {
    if (!Ranges.empty() && Entry.Identity && Ranges.back().Identity) {
      TRange& Previous = Ranges.back();
      if (Previous.End + 1 == Entry.Start &&
          Entry.Target == Previous.Target + (Previous.End - Previous.Start) + 1 &&
          (Previous.End >> 8) == (Entry.Start >> 8)) {
        Previous.End = Entry.Start;
        continue;
      }
    }
    Ranges.push_back(Entry);
  }
  // A target beyond the basic plane is written as its surrogate pair.
  auto Target = [](const TRange& Range) {
    if (Range.Target <= 0xFFFF) return Hex4(Range.Target);
    const uint32_t Offset = Range.Target - 0x10000;
    return Hex4(0xD800 + (Offset >> 10)) + Hex4(0xDC00 + (Offset & 0x3FF));
  };
  std::string Text = "%!PS-Adobe-3.0 Resource-CMap\r";
  for (std::string_view Line :
       {"/CIDInit /ProcSet findresource begin", "12 dict begin", "", "begincmap",
        "/CIDSystemInfo 3 dict dup begin", "/Registry (Adobe) def", "/Ordering (Identity) def",
        "/Supplement 0 def", "end def", "", "/CMapName /Identity-H def", "/CMapType 2 def", "", "WMode 0 def",
        "", "1 begincodespacerange", "<0000> <FFFF>", "endcodespacerange"}) {
    Text.append(Line).append("\n");
  }
  constexpr size_t kBlock = 100;
  for (size_t First = 0; First < Ranges.size(); First += kBlock) {
    const size_t End = std::min(Ranges.size(), First + kBlock);
    Text += Decimal(static_cast<int64_t>(End - First)) + " beginbfrange\n";
    for (size_t i = First; i < End; ++i) {
      Text += "<" + Hex4(Ranges[i].Start) + "> <" + Hex4(Ranges[i].End) + "> <" + Target(Ranges[i]) + ">\n";
    }
    Text += "endbfrange\n";
  }
  Text += "\nendcmap\nCMapName currentdict /CMap\ndefineresource pop\nend\nend";
  return Text;
}

}  // namespace zenta
