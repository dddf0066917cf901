#pragma once
// Test PDF files made at test time: our own writer (tests/fixtures/factory/make_pdf.py) for
// labelled pages with page trees, outlines, links and forms, and the real tools (qpdf,
// Ghostscript, cairo, MuPDF) to turn them into the layouts other producers write.
// Every helper throws std::runtime_error with the tool's message when something fails.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace pdffixture {

// How a destination names its page; the writer cycles through the styles it is given.
enum class DestStyle {
  Explicit,   // [page /Fit]
  NameTree,   // a string looked up in the /Names /Dests name tree
  DestsDict,  // a name looked up in the catalog's /Dests dictionary
  GoTo,       // a GoTo action holding an explicit array
  GoToNamed,  // a GoTo action holding a string of the name tree
};

struct FieldOptions {
  std::string name{};  // full name; "a.b" makes field b under a parent field a
  std::string value{};
  int page = 1;
};

// What our writer puts in a file. Page k shows the label "<name> p<k>" in Helvetica and a grey
// square placed by k and the name, so text and renders tell every page of every file apart.
// Named destinations are called "p<k>" in every file, so two files joined share names.
struct PdfOptions {
  std::string name = "Doc";
  int pages = 3;
  // A page tree at least three levels deep; its inner nodes carry /Resources, /MediaBox,
  // /CropBox and /Rotate, which the pages inherit (different nodes, different values).
  bool deepTree = false;
  bool mixedSizes = false;  // pages of their own sizes and rotations (every other page when deep)
  int outlines = 0;         // top-level items; item i leads to page (i mod pages) + 1
  int outlineChildren = 0;  // under each top-level item; child j of item i: ((i + j + 1) mod pages) + 1
  int linksPerPage = 0;     // link j of page k leads to page ((k + j) mod pages) + 1
  std::vector<DestStyle> destStyles{};  // for outlines and links in turn; empty: all five
  std::vector<FieldOptions> fields{};   // an AcroForm of text fields with appearance streams
  bool compress = false;                // Flate page contents
  std::string title{};                  // the /Info title; empty: the name
};

std::filesystem::path FactoryScript();

// Writes a file with our writer: classic cross-reference table, every object plain.
void WritePdf(const PdfOptions& options, const std::filesystem::path& out);

// A flat file of `pages` labelled pages with compressed contents, for benchmarks and big splits.
void LabelledPages(const std::filesystem::path& out, int pages, const std::string& name = "Big");

enum class Variant {
  ObjectStreams,    // qpdf --object-streams=generate
  Linearized,       // qpdf --linearize
  Qdf,              // qpdf --qdf
  NoObjectStreams,  // qpdf --object-streams=disable
  Hybrid,           // classic table plus an /XRefStm stream for objects only in object streams
  DamagedNoXref,    // the table cut out, startxref past the end: loaders must repair
  DamagedShifted,   // every object away from its stated offset: loaders must repair
  Truncated,        // cut in the middle: no table, no trailer; loaders may only refuse
  Ghostscript,      // gs -sDEVICE=pdfwrite
  Cairo,            // pdftocairo -pdf
  MutoolClean,      // mutool clean -gggg -z
};
std::string VariantName(Variant variant);

// Turns source into out by the variant's tool. Repairs of a damaged variant keep the source's pages.
void MakeVariant(const std::filesystem::path& source, Variant variant, const std::filesystem::path& out);

// Ghostscript's rendering of our PostScript source: labelled pages, odd ones Letter, even ones A4.
void GhostscriptPages(const std::string& label, int pages, const std::filesystem::path& out);
// mutool create from labelled page content files.
void MutoolPages(const std::string& label, int pages, const std::filesystem::path& out);

struct ProducedFile {
  std::filesystem::path file;
  std::string label;     // pages show "<label> p<k>"
  std::string producer;  // how it was made, for failure messages
  int pages = 0;
};

// Twenty files from different producers and layouts, each with its own labels J01..J20: our
// writer (outlines, links, named destinations, deep trees, two copies of one form), qpdf object
// streams / linearized / QDF, a hybrid file, Ghostscript, cairo and MuPDF output.
std::vector<ProducedFile> MakeProducerSet(const std::filesystem::path& folder);

}  // namespace pdffixture

// Skips (or, under CI, fails) the test unless every tool of the factory is installed.
#define REQUIRE_FIXTURE_TOOLS() \
  do {                          \
    REQUIRE_TOOL("python3");    \
    REQUIRE_TOOL("qpdf");       \
    REQUIRE_TOOL("gs");         \
    REQUIRE_TOOL("pdftocairo"); \
    REQUIRE_TOOL("mutool");     \
  } while (0)
