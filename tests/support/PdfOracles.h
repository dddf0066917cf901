#pragma once
// What the real PDF tools say about a file, for end-to-end tests of split and join: each helper is
// a thin wrapper over qpdf, poppler-utils or exiftool. Helpers throw OracleError when a tool is
// missing or its answer cannot be read; tests call REQUIRE_TOOL first so that a missing tool skips
// the test (or fails it under CI) before any helper runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pdforacle {

class OracleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ToolRun {
  int exitCode = -1;
  std::string out;  // standard output alone, so that warnings never mix into data
  std::string err;
};

// Runs argv without a shell. Throws OracleError when the program is not on PATH.
ToolRun RunTool(const std::vector<std::string>& argv);
// The same, throwing OracleError with the tool's messages unless it exits with one of goodCodes.
ToolRun RunExpecting(const std::vector<std::string>& argv, std::initializer_list<int> goodCodes);

struct CheckResult {
  bool ok = false;
  std::string output;  // everything qpdf said, for the failure message
};

// qpdf --check. Warnings count as failure unless allowWarnings. A missing qpdf gives ok == false
// with a message saying so.
CheckResult QpdfCheck(const std::filesystem::path& file, bool allowWarnings = false);

// qpdf --show-npages.
int PageCount(const std::filesystem::path& file);

// The pages poppler sees (the "Pages:" line of pdfinfo).
int PopplerPageCount(const std::filesystem::path& file);
// What poppler reports on its error output while it reads the text of every page (pdftotext):
// empty for a file it reads without complaint.
std::string PopplerComplaints(const std::filesystem::path& file);

struct Box {
  double left = 0, bottom = 0, right = 0, top = 0;
  bool operator==(const Box&) const = default;
};

// A page as pdfinfo -box sees it: its boxes after inheritance (the crop box clipped to the
// media box) and its rotation in degrees.
struct PageGeometry {
  Box mediaBox;
  Box cropBox;
  int rotate = 0;
  bool operator==(const PageGeometry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PageGeometry& page);

// pdfinfo -f 1 -l N -box: every page in order.
std::vector<PageGeometry> PageGeometries(const std::filesystem::path& file);

struct PageSize {
  double width = 0, height = 0;  // of the crop box, in points, before rotation
  bool operator==(const PageSize&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PageSize& size);
std::vector<PageSize> PageSizes(const std::filesystem::path& file);
std::vector<int> Rotations(const std::filesystem::path& file);

// pdftotext -layout of one page (counted from 1), blank space at both ends removed.
std::string PageText(const std::filesystem::path& file, int page);
// The same for every page in one run (faster on big files); element i is page i + 1.
std::vector<std::string> PageTexts(const std::filesystem::path& file);
// The pictures poppler finds painted on each page (pdfimages -list; a name a page paints that
// its resources do not hold is none); element i is page i + 1.
std::vector<int> PicturesPerPage(const std::filesystem::path& file);

// A grey render: width * height bytes, rows top to bottom.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> gray;
};

// pdftoppm -gray at dpi (keep it low: 36 is plenty to tell pages apart and keeps tests fast).
Raster RenderPage(const std::filesystem::path& file, int page, int dpi = 36);
// Pages first..last in one run.
std::vector<Raster> RenderPages(const std::filesystem::path& file, int first, int last, int dpi = 36);

// Exact comparison; the failure names the first differing pixel, or the differing sizes.
::testing::AssertionResult SameRaster(const Raster& a, const Raster& b);
// Renders page pageA of fileA and pageB of fileB and compares them exactly.
::testing::AssertionResult SamePage(const std::filesystem::path& fileA, int pageA,
                                    const std::filesystem::path& fileB, int pageB, int dpi = 36);

// An outline item in document order (depth first). page is where it leads in this file, counted
// from 1, or 0 when it leads to no page of the file (no destination, a remote or URI action, a
// name that no table holds).
struct OutlineTarget {
  std::string title;  // UTF-8
  int level = 0;      // 0 for top-level items
  int page = 0;
  bool operator==(const OutlineTarget&) const = default;
};
std::ostream& operator<<(std::ostream& out, const OutlineTarget& item);

// Every outline item with its target page. Destinations are followed the way the format defines
// them: an explicit array, a string through the /Names /Dests name tree, a name through the
// catalog's /Dests dictionary, a dictionary holding the array under /D, and GoTo actions holding
// any of these. Loops in the outline are cut.
std::vector<OutlineTarget> OutlineTargets(const std::filesystem::path& file);

// For each page, the target page (as above) of each of its link annotations, in /Annots order.
std::vector<std::vector<int>> LinkTargets(const std::filesystem::path& file);

// A terminal form field's widget: the field's full name, its value (UTF-8 text; a name value keeps
// its slash; empty when absent) and the page its widget is on (0 when on none).
struct FormField {
  std::string fullName;
  std::string value;
  int page = 0;
  bool operator==(const FormField&) const = default;
};
std::ostream& operator<<(std::ostream& out, const FormField& field);

// qpdf --json's view of the AcroForm: one entry per widget, in field order.
std::vector<FormField> FormFields(const std::filesystem::path& file);

// The text entries of the trailer's /Info as qpdf reads them (UTF-8), by key without the slash.
std::map<std::string, std::string> InformationEntries(const std::filesystem::path& file,
                                                      const std::string& password = "");

// exiftool -a -s -s -G1 of the given groups ("-XMP:all", "-PDF:all"): ("[Group] Tag", value) in
// exiftool's order, a tag stated twice listed twice.
std::vector<std::pair<std::string, std::string>> ExifToolTags(const std::filesystem::path& file,
                                                              const std::vector<std::string>& groups,
                                                              const std::string& password = "");

// An information key the XMP packet mirrors, with exiftool's tags (-G1) of the packet's properties
// that state it: the first is the one every packet holds, the others those some producers add (the
// keywords as dc:subject, the pdf: names of early packets).
struct PacketMirror {
  std::string key;
  std::vector<std::string> tags;
};
// The eight mirrored keys.
const std::vector<PacketMirror>& PacketMirrors();
// Tag is MirrorTag or a language of it ("[XMP-dc] Title-de").
bool StatesMirror(const std::string& tag, const std::string& mirrorTag);
// Tag states some mirrored key.
bool MirrorsInformation(const std::string& tag);

}  // namespace pdforacle
