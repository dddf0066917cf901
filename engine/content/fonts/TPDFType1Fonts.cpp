// Type 1 fonts from installed font programs: the whole program embedded as /FontFile, the
// descriptor and widths from the AFM beside it, WinAnsi codes (or the built-in ones of a symbolic
// font, with a ToUnicode map so that their text can be read back).
#include <charconv>

#include "engine/content/fonts/TPDFFont.h"
#include "engine/content/fonts/Type1Face.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

constexpr int kUnitInput = 2;
// A beginbfchar block holds at most 100 entries, so 250 codes give blocks of 100, 100 and 50.
constexpr size_t kEntriesPerBlock = 100;

// Uppercase hex of exactly Digits digits, zero-padded; higher digits are dropped, so Hex(0x1234,
// 2) gives "34".
std::string Hex(uint32_t Value, int Digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string Text(static_cast<size_t>(Digits), '0');
  for (int i = Digits - 1; i >= 0; --i, Value >>= 4) Text[static_cast<size_t>(i)] = kDigits[Value & 15];
  return Text;
}

// Decimal text without locale; 24 bytes hold any 64-bit value.
std::string Number(size_t Value) {
  char Buffer[24];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  return std::string(Buffer, Result.ptr);
}

// The ToUnicode map of one-byte codes, in blocks of at most 100 entries.
std::string ToUnicodeOfCodes(const std::vector<TType1Code>& Codes) {
  // Source codes are single bytes, <00> to <FF>; each target is written as four hex digits.
  std::string Text =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
  for (size_t Start = 0; Start < Codes.size(); Start += kEntriesPerBlock) {
    const size_t Count = std::min(kEntriesPerBlock, Codes.size() - Start);
    Text += Number(Count) + " beginbfchar\n";
    for (size_t i = Start; i < Start + Count; ++i)
      Text += "<" + Hex(Codes[i].Code, 2) + "> <" + Hex(Codes[i].Character, 4) + ">\n";
    Text += "endbfchar\n";
  }
  Text += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return Text;
}

}  // namespace

// Returns false when ReadType1Face finds no face. Otherwise it embeds the program, then builds the
// descriptor, widths and font dictionary, registering each as its own object.
bool TPDFFont::NewType1Font(const WideString& FileName) {
  std::optional<TType1Face> Face = ReadType1Face(FileName);
  if (!Face) return false;
  TType1Program& Program = Face->Program;
  FFontName = Program.FontName;

  // Sizes are taken first because Program.Clear is moved into Data below; they become Length1,
  // Length2 and Length3 for the clear, binary and trailer parts.
  const size_t Clear = Program.Clear.size(), Binary = Program.Binary.size(), Trailer = Program.Trailer.size();
  std::string Data = std::move(Program.Clear);
  Data += Program.Binary;
  Data += Program.Trailer;
  TPDFStream* FontFile = FStructure.NewStream(std::move(Data), FCompress);
  FontFile->Dictionary()->Add("Length1", FStructure.NewNumeric(static_cast<double>(Clear)));
  FontFile->Dictionary()->Add("Length2", FStructure.NewNumeric(static_cast<double>(Binary)));
  FontFile->Dictionary()->Add("Length3", FStructure.NewNumeric(static_cast<double>(Trailer)));
  TPDFIndRef* FontFileRef = RegisterObject(FontFile);

  const TAFMBox& Box = Face->FontBBox;
  // FBound is left, top, right, bottom; the FontBBox array below reorders it to left, bottom,
  // right, top.
  FBound = {Box.Left, Box.Top, Box.Right, Box.Bottom};
  FAscent = Face->Ascent;
  FDescent = Face->Descent;
  TPDFDictionary* Descriptor = FStructure.NewDictionary();
  Descriptor->Add("Type", FStructure.NewName("FontDescriptor"));
  Descriptor->Add("FontName", FStructure.NewName(FFontName));
  Descriptor->Add("Flags", FStructure.NewNumeric(Face->Flags));
  Descriptor->Add("FontBBox", FStructure.NewIntArray({Box.Left, Box.Bottom, Box.Right, Box.Top}));
  Descriptor->Add("ItalicAngle", FStructure.NewNumeric(Face->ItalicAngle));
  Descriptor->Add("Ascent", FStructure.NewNumeric(FAscent));
  Descriptor->Add("Descent", FStructure.NewNumeric(FDescent));
  Descriptor->Add("CapHeight", FStructure.NewNumeric(Face->CapHeight));
  // XHeight is written only when the face reports a positive value.
  if (Face->XHeight > 0) Descriptor->Add("XHeight", FStructure.NewNumeric(Face->XHeight));
  Descriptor->Add("StemV", FStructure.NewNumeric(Face->StemV));
  Descriptor->Add("FontFile", FontFileRef);
  TPDFIndRef* DescriptorRef = RegisterObject(Descriptor);

  // Assumes Codes is non-empty and ordered by code: codes 32 to 126 give 95 width slots, and codes
  // missing in between keep width 0.
  FirstChar = Face->Codes.front().Code;
  LastChar = Face->Codes.back().Code;
  Widths.assign(static_cast<size_t>(LastChar - FirstChar + 1), 0);
  FEncodingCMap = std::make_unique<TOrlithPDFLibraryCMap>();
  FEncodingCMap->AddCodespaceRange(static_cast<uint32_t>(FirstChar), static_cast<uint32_t>(LastChar), 1);
  for (const TType1Code& Code : Face->Codes) {
    Widths[static_cast<size_t>(Code.Code - FirstChar)] = Code.Width;
    FEncodingCMap->AddMapping(kUnitInput, Code.Character, {Code.Code});
  }
  KernPairs.clear();
  // The key packs the first code in the high 16 bits and the second in the low ones; the amount is
  // stored with its sign flipped.
  for (const TType1KernPair& Pair : Face->KernPairs)
    KernPairs.push_back({uint32_t{Pair.First} * 65536u + Pair.Second, -Pair.Amount});

  FFontDict = FStructure.NewDictionary();
  FFontDict->Add("Type", FStructure.NewName("Font"));
  FFontDict->Add("Subtype", FStructure.NewName("Type1"));
  FFontDict->Add("BaseFont", FStructure.NewName(FFontName));
  FFontDict->Add("FirstChar", FStructure.NewNumeric(FirstChar));
  FFontDict->Add("LastChar", FStructure.NewNumeric(LastChar));
  std::vector<int32_t> AllWidths(Widths.begin(), Widths.end());
  FFontDict->Add("Widths", FStructure.NewIntArray(AllWidths));
  FFontDict->Add("FontDescriptor", DescriptorRef);
  // A symbolic font gets no Encoding entry, so its codes keep the program's built-in encoding.
  if (Face->Symbolic) {
    // The built-in encoding serves the codes; readers learn their characters from this map.
    TPDFStream* ToUnicode = FStructure.NewStream(ToUnicodeOfCodes(Face->Codes), FCompress);
    FFontDict->Add("ToUnicode", RegisterObject(ToUnicode));
  } else {
    FFontDict->Add("Encoding", FStructure.NewName("WinAnsiEncoding"));
  }
  FFontType = TPDFFontType::ftType1;
  FIndRef = RegisterObject(FFontDict);
  return true;
}

}  // namespace zenta
