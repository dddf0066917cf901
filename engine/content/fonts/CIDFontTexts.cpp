/*
 * Builds the text of a CID font's /W array and of an Identity-H ToUnicode CMap. CIDWidthsText
 * makes one pass over codes and widths, closing a list group or a range group whenever the other
 * form must take over. ToUnicodeRangeBlocks sorts its entries by code, merges runs into bfranges
 * and writes them in blocks. IdentityToUnicodeText maps each code to itself plus the Others, then
 * wraps those blocks in the CMap resource's fixed header and trailer.
 */
#include "engine/content/fonts/CIDFontTexts.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

namespace zenta {

namespace {

std::string Decimal(int64_t Value) {
  char Buffer[24];
  // 24 characters hold any int64 in decimal, sign included.
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  return std::string(Buffer, Result.ptr);
}

std::string Hex4(uint32_t Value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string Text(4, '0');
  // Only the low 16 bits are written, as four uppercase hex digits.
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
  // With no codes or no widths the array is empty. Only the pairs up to the shorter span's length
  // are used.
  if (Count == 0) return "[ ]";
  const size_t Last = Count - 1;
  // Opens a list at j. The range form is armed only when the next width equals this one.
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
      // Before a run of equal widths that differs from the previous width, the open list is
      // closed, so the run can start its own group and be written as a range.
      if (!InRange && j != Last && Widths[j] == Widths[j + 1] && Widths[j] != LastWidth) InList = false;
      // A list grows only over consecutive codes; a gap closes it.
      if (Codes[j] == Codes[j - 1] + 1 && InList) {
        Cur += " " + Decimal(Widths[j]);
      } else {
        InList = false;
      }
      // While widths stay equal, Pend is rewritten to "start last width". Example: codes 1, 2, 3
      // all of width 500 end with Pend "1 3 500 ", and the result is "[ 1 3 500 ]".
      if (Widths[j] == LastWidth && InList && InRange) {
        Pend = Decimal(RangeStart) + " " + Decimal(Codes[j]) + " " + Decimal(Widths[j]) + " ";
      } else {
        InRange = false;
      }
      // A range that stops growing is written out, and a new group starts at this code.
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
  // The last group is written as its range if one is pending, otherwise as its list.
  Out += Pend.empty() ? Cur + "]" : Pend;
  return "[ " + Out + "]";
}

std::string ToUnicodeRangeBlocks(std::vector<TCIDCharacter> Entries) {
  struct TRange {
    uint32_t Start, End, Target;
  };
  // stable_sort keeps entries with equal codes in their given order.
  std::stable_sort(Entries.begin(), Entries.end(),
                   [](const TCIDCharacter& A, const TCIDCharacter& B) { return A.Code < B.Code; });
  std::vector<TRange> Ranges;
  for (const TCIDCharacter& Entry : Entries) {
    // Neighbours merge within one 256-block while their targets run on in the basic plane.
    if (!Ranges.empty() && Entry.Character <= 0xFFFF && Ranges.back().Target <= 0xFFFF) {
      TRange& Previous = Ranges.back();
      // Example: a range <0041>..<0042> with target 0x41 takes code 0x43 only if its character is
      // 0x41 + 1 + 1 = 0x43, and only while the code stays in the same 256-block. A target above
      // 0xFFFF never starts a run that others join.
      if (Previous.End + 1 == Entry.Code &&
          Entry.Character == Previous.Target + (Previous.End - Previous.Start) + 1 &&
          (Previous.End >> 8) == (uint32_t{Entry.Code} >> 8)) {
        Previous.End = Entry.Code;
        continue;
      }
    }
    Ranges.push_back({Entry.Code, Entry.Code, Entry.Character});
  }
  // A target beyond the basic plane is written as its surrogate pair.
  auto Target = [](const TRange& Range) {
    if (Range.Target <= 0xFFFF) return Hex4(Range.Target);
    const uint32_t Offset = Range.Target - 0x10000;
    // Example: U+1F600 gives offset 0xF600, so the pair is D83D DE00.
    return Hex4(0xD800 + (Offset >> 10)) + Hex4(0xDC00 + (Offset & 0x3FF));
  };
  std::string Text;
  constexpr size_t kBlock = 100;
  // Each block holds at most kBlock ranges and is written with its own count before beginbfrange.
  for (size_t First = 0; First < Ranges.size(); First += kBlock) {
    const size_t End = std::min(Ranges.size(), First + kBlock);
    Text += Decimal(static_cast<int64_t>(End - First)) + " beginbfrange\n";
    for (size_t i = First; i < End; ++i) {
      Text += "<" + Hex4(Ranges[i].Start) + "> <" + Hex4(Ranges[i].End) + "> <" + Target(Ranges[i]) + ">\n";
    }
    Text += "endbfrange\n";
  }
  return Text;
}

std::string IdentityToUnicodeText(std::span<const uint16_t> Codes, std::span<const TCIDCharacter> Others) {
  std::vector<TCIDCharacter> Entries(Others.begin(), Others.end());
  // Codes are added after Others; the sort inside ToUnicodeRangeBlocks puts every entry in order
  // by code.
  for (uint16_t Code : Codes) Entries.push_back({Code, Code});
  std::string Text = "%!PS-Adobe-3.0 Resource-CMap\r";
  for (std::string_view Line :
       {"/CIDInit /ProcSet findresource begin", "12 dict begin", "", "begincmap",
        "/CIDSystemInfo 3 dict dup begin", "/Registry (Adobe) def", "/Ordering (Identity) def",
        "/Supplement 0 def", "end def", "", "/CMapName /Identity-H def", "/CMapType 2 def", "", "WMode 0 def",
        "", "1 begincodespacerange", "<0000> <FFFF>", "endcodespacerange"}) {
    Text.append(Line).append("\n");
  }
  Text += ToUnicodeRangeBlocks(std::move(Entries));
  Text += "\nendcmap\nCMapName currentdict /CMap\ndefineresource pop\nend\nend";
  return Text;
}

}  // namespace zenta
