/*
 * Turns one image file directory into a page record. ReadTIFFPage pays for the entry table and
 * passes over tags IsPageTag does not list without decoding their values. It hands every other
 * entry to TPageBuilder::Apply, which sets simple fields at once and keeps strip lists, JPEG
 * tables and resolution aside. Finish then cuts the strips out of the data and fills defaults that
 * depend on the whole directory. A budget that runs out at any step stops the reading.
 */
#include "engine/content/images/TIFFPageReader.h"

#include <algorithm>
#include <vector>

#include "engine/base/NumberRounding.h"
#include "engine/content/images/TIFFEntry.h"
#include "engine/syntax/PDFNumberText.h"

namespace zenta {

namespace {

// Tag, type, count and value field: 2 + 2 + 4 + 4 bytes.
constexpr uint64_t kEntrySize = 12;

// The Adobe marker segment (transform 0: no colour conversion) that RGB JPEG pages need, as their
// strips hold RGB samples rather than YCbCr.
constexpr std::string_view kAdobeNoTransform{
    "\xFF\xEE\x00\x0E\x41\x64\x6F\x62\x65\x00\x64\x80\x00\x00\x00\x00", 16};

// The tags Apply acts on. This list and Apply's switch must match, or a used tag is never decoded
// or an unused one is decoded for nothing.
bool IsPageTag(uint16_t Tag) {
  switch (Tag) {
    case 256:
    case 257:
    case 258:
    case 259:
    case 262:
    case 266:
    case 273:
    case 274:
    case 277:
    case 278:
    case 279:
    case 282:
    case 283:
    case 284:
    case 292:
    case 296:
    case 317:
    case 320:
    case 322:
    case 323:
    case 324:
    case 325:
    case 338:
    case 347:
    case 519:
    case 520:
    case 521:
    case 529:
    case 530:
      return true;
    default:
      return false;
  }
}

// Page fields hold values as 32-bit signed numbers, a LONG beyond 2^31 wrapping as it is stored.
int32_t AsInt32(int64_t Value) { return static_cast<int32_t>(static_cast<uint32_t>(Value)); }

// Rounds half to even, then clamps, so a huge or negative resolution saturates instead of
// overflowing the cast.
int32_t ResolutionToInt32(double Value) {
  return static_cast<int32_t>(std::clamp<int64_t>(RoundHalfEven(Value), INT32_MIN, INT32_MAX));
}

// A page in the making: the record and what its strips and resolution are made from.
class TPageBuilder {
 public:
  void Apply(const TTIFFEntry& Entry);
  // Must run after every entry is applied, as it needs the final offsets, counts, tables,
  // compression and photometric value.
  void Finish(const TTIFFData& Data, TTIFFReadBudget& Budget);

  TTIFFPageRead Result;

 private:
  TTIFFPage& Page() { return Result.Page; }
  void Conflict() { Result.ConflictingStripTags = true; }
  void TakeOffsets(const TTIFFEntry& Entry, bool Tiles);
  void TakeByteCounts(const TTIFFEntry& Entry, bool Tiles);

  std::vector<int64_t> FOffsets;
  std::vector<int64_t> FByteCounts;
  bool FHaveOffsets = false;
  bool FHaveByteCounts = false;
  std::string FJPEGTables;
  double FResolutionX = 0;
  double FResolutionY = 0;
  int64_t FResolutionUnit = 2;
};

// Strip lists are refused on a tiled page; a tile list is refused once its list was given.
void TPageBuilder::TakeOffsets(const TTIFFEntry& Entry, bool Tiles) {
  if (Tiles ? FHaveOffsets : Page().StripsAreTiles) return Conflict();
  // StripsAreTiles is never cleared here, so once a tile list is taken every later strip tag is
  // refused, including rows per strip in Apply.
  Page().StripsAreTiles = Page().StripsAreTiles || Tiles;
  FOffsets = Entry.IntegerValues;
  FHaveOffsets = true;
}

void TPageBuilder::TakeByteCounts(const TTIFFEntry& Entry, bool Tiles) {
  if (Tiles ? FHaveByteCounts : Page().StripsAreTiles) return Conflict();
  Page().StripsAreTiles = Page().StripsAreTiles || Tiles;
  FByteCounts = Entry.IntegerValues;
  FHaveByteCounts = true;
}

void TPageBuilder::Apply(const TTIFFEntry& Entry) {
  const std::vector<int64_t>& integers = Entry.IntegerValues;
  // An entry of another value kind reads 0 here, so a width stored as RATIONAL, for example, sets
  // Width to 0.
  const int64_t first = integers.empty() ? 0 : integers.front();
  const double firstDouble = Entry.DoubleValues.empty() ? 0.0 : Entry.DoubleValues.front();
  TTIFFPage& page = Page();
  switch (Entry.Tag) {
    case 256:
      page.Width = AsInt32(first);
      break;
    case 257:
      page.Height = AsInt32(first);
      break;
    case 258:
      page.BitsPerSample = AsInt32(first);
      break;
    case 259:
      switch (first) {
        case 1:
          page.Compression = TTIFFCompression::ttNone;
          break;
        case 3:
          page.Compression = TTIFFCompression::ttCCITT31d;
          break;
        case 4:
          page.Compression = TTIFFCompression::ttCCITT4;
          break;
        case 5:
          page.Compression = TTIFFCompression::ttComp;
          break;
        case 6:
        case 7:
          page.Compression = TTIFFCompression::ttJPEG;
          break;
        case 8:
        case 32946:
          page.Compression = TTIFFCompression::ttDeflate;
          break;
        case 32773:
          page.Compression = TTIFFCompression::ttPackbits;
          break;
        default:
          break;
      }
      break;
    case 262:
      if (first >= 0 && first <= 7) {
        page.PhotometricInterpretation = static_cast<TTIFFPhotometricInterpretation>(first);
        page.Reversed = first == 1;
      }
      break;
    case 266:
      page.FillOrder = AsInt32(first);
      break;
    case 273:
      TakeOffsets(Entry, false);
      break;
    case 274:
      if (first >= 1 && first <= 8) page.Orientation = AsInt32(first);
      break;
    case 277:
      page.SamplesPerPixel = AsInt32(first);
      break;
    case 278:
      if (page.StripsAreTiles) return Conflict();
      page.RowsPerStrip = AsInt32(first);
      // Depends on tag order: only a one-offset strip list read before this tag widens 0 or 1 to
      // the page height. Finish applies the rule again once all tags are in.
      if (page.RowsPerStrip <= 1 && FOffsets.size() == 1) page.RowsPerStrip = page.Height;
      break;
    case 279:
      TakeByteCounts(Entry, false);
      break;
    case 282:
      FResolutionX = firstDouble;
      break;
    case 283:
      FResolutionY = firstDouble;
      break;
    case 284:
      if (first == 2) page.PlanarConfiguration = TTIFFPlanarConfiguration::pcPlanar;
      break;
    case 292:
      // Only upgrades a ttCCITT31d already set, so it needs the compression tag to come first; the
      // value 4 bit sets byte alignment either way.
      if (page.Compression == TTIFFCompression::ttCCITT31d && (first & 1) != 0) {
        page.Compression = TTIFFCompression::ttCCITT32d;
      }
      page.EncodedByteAlign = (first & 4) != 0;
      break;
    case 296:
      FResolutionUnit = first;
      break;
    case 317:
      page.Predictor = AsInt32(first);
      break;
    case 320:
      page.PaletteValues.clear();
      page.PaletteValues.reserve(integers.size());
      for (int64_t value : integers) page.PaletteValues.push_back(AsInt32(value));
      break;
    case 322:
      page.ColumnsPerTile = AsInt32(first);
      break;
    case 323:
      page.RowsPerTile = AsInt32(first);
      break;
    case 324:
      TakeOffsets(Entry, true);
      break;
    case 325:
      TakeByteCounts(Entry, true);
      break;
    case 338:
      page.ExtraSamples = AsInt32(first);
      break;
    case 347:
      // Fewer than three values count as a JPEG feature the builders cannot take, not as tables.
      if (Entry.Length < 3) {
        Result.HasJPEGTags = true;
      } else {
        std::string_view tables = Entry.StringValue;
        // The two-byte marker at the start and the one at the end are stripped, so several table
        // entries join into one block that Finish wraps once per strip.
        if (tables.starts_with("\xFF\xD8")) tables.remove_prefix(2);
        if (tables.ends_with("\xFF\xD9")) tables.remove_suffix(2);
        FJPEGTables.append(tables);
      }
      break;
    case 519:
    case 520:
    case 521:
      Result.HasJPEGTags = true;
      break;
    case 529: {
      const std::vector<double>& c = Entry.DoubleValues;
      const bool usual =
          c.size() == 3 && SameDouble(c[0], 0.2989) && SameDouble(c[1], 0.5867) && SameDouble(c[2], 0.1144);
      if (!usual) Result.HasJPEGTags = true;
      break;
    }
    case 530: {
      // Only exactly two values, each 1 or 2, pass; anything else sets HasJPEGTags.
      auto oneOrTwo = [](int64_t v) { return v == 1 || v == 2; };
      if (!(integers.size() == 2 && oneOrTwo(integers[0]) && oneOrTwo(integers[1])))
        Result.HasJPEGTags = true;
      break;
    }
    default:
      break;
  }
}

void TPageBuilder::Finish(const TTIFFData& Data, TTIFFReadBudget& Budget) {
  TTIFFPage& page = Page();
  const bool jpeg = page.Compression == TTIFFCompression::ttJPEG;
  if (jpeg && page.PhotometricInterpretation == TTIFFPhotometricInterpretation::piRGB) {
    FJPEGTables.append(kAdobeNoTransform);
  }
  // Offsets without a byte count get count 0 and so an empty strip; surplus counts are ignored.
  if (FByteCounts.size() < FOffsets.size()) FByteCounts.resize(FOffsets.size(), 0);

  // Strips outside the data are cut at its end.
  const bool withTables = jpeg && !FJPEGTables.empty();
  page.Strips.reserve(FOffsets.size());
  for (size_t k = 0; k < FOffsets.size(); ++k) {
    const int64_t offset = FOffsets[k];
    const int64_t count = FByteCounts[k];
    std::string_view bytes;
    // A negative offset or a non-positive count gives an empty strip, which is still pushed, so
    // Strips keeps one entry per offset.
    if (offset >= 0 && count > 0)
      bytes = Data.Slice(static_cast<uint64_t>(offset), static_cast<uint64_t>(count));
    std::string strip;
    if (withTables) {
      // The strip's own start marker is dropped because one is written ahead of the tables:
      // marker, tables, then the strip bytes.
      if (bytes.starts_with("\xFF\xD8")) bytes.remove_prefix(2);
      // Each copy is paid in full, plus the size of a string object so that even empty strips cost
      // something. On refusal the page is left part-built, for the caller to drop.
      if (!Budget.Spend(2 + FJPEGTables.size() + bytes.size() + sizeof(std::string))) return;
      strip.reserve(2 + FJPEGTables.size() + bytes.size());
      strip.append("\xFF\xD8").append(FJPEGTables).append(bytes);
    } else {
      if (!Budget.Spend(bytes.size() + sizeof(std::string))) return;
      strip.assign(bytes);
    }
    page.Strips.push_back(std::move(strip));
  }

  page.ResolutionUnit = AsInt32(FResolutionUnit);
  // Centimetre resolutions become per inch: 118 per cm times 2.54 is 299.72, which rounds to 300.
  const double scale = FResolutionUnit == 3 ? 2.54 : 1.0;
  page.XRes = ResolutionToInt32(FResolutionX * scale);
  page.YRes = ResolutionToInt32(FResolutionY * scale);

  // CCITT fax data is bilevel whatever its kind.
  const bool fax = page.Compression == TTIFFCompression::ttCCITT4 ||
                   page.Compression == TTIFFCompression::ttCCITT31d ||
                   page.Compression == TTIFFCompression::ttCCITT32d;
  if (page.BitsPerSample == 0) page.BitsPerSample = fax ? 1 : 8;
  // With a single strip or tile, a missing size or one of 0 or 1 means it covers the whole page.
  if (page.Strips.size() == 1) {
    if (page.StripsAreTiles) {
      if (page.RowsPerTile <= 1) page.RowsPerTile = page.Height;
      if (page.ColumnsPerTile <= 1) page.ColumnsPerTile = page.Width;
    } else if (page.RowsPerStrip <= 1) {
      page.RowsPerStrip = page.Height;
    }
  }
  // Depths above 32 become 0, except on PackBits pages, which fall back to 1 bit.
  if (page.BitsPerSample > 32) page.BitsPerSample = page.Compression == TTIFFCompression::ttPackbits ? 1 : 0;
}

}  // namespace

TTIFFPageRead ReadTIFFPage(const TTIFFData& Data, uint64_t Offset, TTIFFReadBudget& Budget) {
  TPageBuilder builder;
  if (!Data.Holds(Offset, 2)) return std::move(builder.Result);
  const uint16_t declared = Data.Word(Offset);
  // Entries cut by the end of the data are not read, nor is the next-IFD pointer after them.
  const uint64_t fitting = (Data.Size() - Offset - 2) / kEntrySize;
  const uint32_t entries = static_cast<uint32_t>(std::min<uint64_t>(declared, fitting));
  // The table is paid before any value, so walking it costs even the entries whose values are
  // never decoded.
  if (entries == 0 || !Budget.Spend(uint64_t{entries} * kEntrySize)) return std::move(builder.Result);

  uint64_t position = Offset + 2;
  for (uint32_t k = 0; k < entries; ++k) {
    // Values of tags no builder uses are never decoded: a MakerNote may claim megabytes.
    if (!IsPageTag(Data.Word(position))) {
      position += kEntrySize;
      continue;
    }
    const TTIFFEntry entry = ReadTIFFEntry(Data, position, &Budget);
    // An entry skipped only for claiming more than the whole data leaves the page going; a refused
    // payment ends it here, before Apply.
    if (Budget.Exhausted()) return std::move(builder.Result);
    if (!entry.Skipped) builder.Apply(entry);
  }
  builder.Finish(Data, Budget);
  TTIFFPageRead& result = builder.Result;
  // On a page the budget ran out on, EntryCount and NextIFD stay 0.
  if (Budget.Exhausted()) return std::move(result);
  result.EntryCount = entries;
  // The pointer follows the last declared entry, so it is not read when the table was cut to fit
  // the data.
  if (entries == declared) {
    result.NextIFDPointer.assign(Data.Slice(position, 4));
    if (result.NextIFDPointer.size() == 4) result.NextIFD = Data.Long(position);
  }
  return std::move(result);
}

}  // namespace zenta
