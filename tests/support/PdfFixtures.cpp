/*
 * Builds test PDF files by running external programs: a Python factory script that writes files
 * from options serialized to JSON, qpdf for rewritten layouts, and Ghostscript, pdftocairo and
 * mutool for other producers' output. Every command goes through Run or Qpdf, which turn a failing
 * exit into std::runtime_error carrying the tool's output. MakeVariant derives one file from
 * another. MakeProducerSet chains the writer, the variant tools and the PostScript and mutool
 * generators into twenty labelled files, and deletes each intermediate source once its converted
 * copy exists. Scratch files are named after the output path, so calls writing to different
 * outputs do not collide.
 */
#include "tests/support/PdfFixtures.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace pdffixture {
namespace {

namespace fs = std::filesystem;

// Any nonzero exit throws. The message rebuilds the command line by joining the arguments with
// single spaces, e.g. {"qpdf", "a.pdf"} gives "qpdf a.pdf failed with 2: " followed by the
// captured output.
void Run(const std::vector<std::string>& argv) {
  const auto result = testenv::RunCommand(argv);
  if (result.exitCode != 0) {
    std::string command;
    for (const auto& arg : argv) command += (command.empty() ? "" : " ") + arg;
    throw std::runtime_error(command + " failed with " + std::to_string(result.exitCode) + ": " +
                             result.output);
  }
}

// Ghostscript's pdfwrite, its dates pinned in the past: a file dated from the clock would state the
// very second an output made from it is written in, and whether a date is already stated changes
// where a packet's rewritten date goes.
void GhostscriptPdfWrite(std::vector<std::string> Arguments, const fs::path& Out) {
  // env sets SOURCE_DATE_EPOCH for the gs process alone, leaving the test's own environment
  // untouched. -dSAFER restricts what the PostScript being run may do with files, and -dNOPAUSE
  // with -dBATCH make gs exit after its last input instead of prompting.
  std::vector<std::string> argv = {"env",
                                   "SOURCE_DATE_EPOCH=1262304000",
                                   "gs",
                                   "-q",
                                   "-dNOPAUSE",
                                   "-dBATCH",
                                   "-dSAFER",
                                   "-sDEVICE=pdfwrite",
                                   "-sOutputFile=" + Out.string()};
  // Caller arguments go last and keep their order, so definitions passed before an input file take
  // effect before gs reads that file.
  argv.insert(argv.end(), Arguments.begin(), Arguments.end());
  Run(argv);
}

// Prefers the system interpreter when it is executable; otherwise the bare name is handed to the
// command runner.
std::string Python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      static const char digits[] = "0123456789abcdef";
      out += "\\u00";
      out += digits[c >> 4];
      out += digits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// These are the words the factory script takes for each style. The return after the switch covers
// a value outside the enumerators, which a cast can produce.
const char* StyleName(DestStyle style) {
  switch (style) {
    case DestStyle::Explicit:
      return "explicit";
    case DestStyle::NameTree:
      return "tree";
    case DestStyle::DestsDict:
      return "dests";
    case DestStyle::GoTo:
      return "goto";
    case DestStyle::GoToNamed:
      return "goto-tree";
  }
  return "explicit";
}

// Serializes the options into the single JSON object that the script's --json argument takes. For
// example, name "A" and 2 pages with the rest default give {"name": "A", "pages": 2, "deep":
// false, ..., "title": null, "dest_styles": null, "fields": []}.
std::string OptionsJson(const PdfOptions& options) {
  const auto flag = [](bool value) { return value ? "true" : "false"; };
  std::string json =
      "{\"name\": " + JsonString(options.name) + ", \"pages\": " + std::to_string(options.pages) +
      ", \"deep\": " + flag(options.deepTree) + ", \"mixed\": " + flag(options.mixedSizes) +
      ", \"outlines\": " + std::to_string(options.outlines) +
      ", \"children\": " + std::to_string(options.outlineChildren) +
      ", \"links\": " + std::to_string(options.linksPerPage) + ", \"compress\": " + flag(options.compress) +
      ", \"title\": " + (options.title.empty() ? "null" : JsonString(options.title)) + ", \"dest_styles\": ";
  // An empty style list is sent as null rather than [], which leaves the choice of styles to the
  // script.
  if (options.destStyles.empty()) {
    json += "null";
  } else {
    json += "[";
    for (size_t i = 0; i < options.destStyles.size(); ++i)
      json += (i ? ", \"" : "\"") + std::string(StyleName(options.destStyles[i])) + "\"";
    json += "]";
  }
  // Fields are always sent as an array, empty when there are none; each keeps its order, value and
  // page number.
  json += ", \"fields\": [";
  for (size_t i = 0; i < options.fields.size(); ++i)
    json += std::string(i ? ", " : "") + "{\"name\": " + JsonString(options.fields[i].name) +
            ", \"value\": " + JsonString(options.fields[i].value) +
            ", \"page\": " + std::to_string(options.fields[i].page) + "}";
  return json + "]}";
}

// Rewrites source into out with one optional qpdf option; an empty option makes a plain qpdf
// rewrite. --deterministic-id derives /ID from the content rather than the clock, so the same
// input gives the same bytes on every run.
void Qpdf(const std::string& option, const fs::path& source, const fs::path& out) {
  std::vector<std::string> argv = {"qpdf", "--deterministic-id"};
  if (!option.empty()) argv.push_back(option);
  argv.push_back(source.string());
  argv.push_back(out.string());
  const auto result = testenv::RunCommand(argv);
  if (result.exitCode != 0 && result.exitCode != 3)  // 3: written, with warnings about the input
    throw std::runtime_error("qpdf " + option + " " + source.string() + " failed: " + result.output);
}

// Our writer's layout, or any file rewritten by qpdf with every object plain and one table.
void PlainCopy(const fs::path& source, const fs::path& out) { Qpdf("--object-streams=disable", source, out); }

}  // namespace

// This is the factory script that every writer call and every script-based variant in this file
// runs.
fs::path FactoryScript() { return testenv::FixtureDir() / "factory" / "make_pdf.py"; }

// All options travel as one JSON argument after the "write" subcommand, so a new PdfOptions member
// needs a matching key in OptionsJson.
void WritePdf(const PdfOptions& options, const fs::path& out) {
  Run({Python(), FactoryScript().string(), "write", out.string(), "--json", OptionsJson(options)});
}

// Only the name, page count and compression are set. Outlines, links, fields and the deep tree
// stay off, so the file holds just its labelled pages.
void LabelledPages(const fs::path& out, int pages, const std::string& name) {
  PdfOptions options;
  options.name = name;
  options.pages = pages;
  options.compress = true;
  WritePdf(options, out);
}

// These names appear in the producer descriptions MakeProducerSet records and in test file names;
// "unknown" covers values outside the enumerators.
std::string VariantName(Variant variant) {
  switch (variant) {
    case Variant::ObjectStreams:
      return "object-streams";
    case Variant::Linearized:
      return "linearized";
    case Variant::Qdf:
      return "qdf";
    case Variant::NoObjectStreams:
      return "no-object-streams";
    case Variant::Hybrid:
      return "hybrid";
    case Variant::DamagedNoXref:
      return "damaged-no-xref";
    case Variant::DamagedShifted:
      return "damaged-shifted";
    case Variant::Truncated:
      return "truncated";
    case Variant::Ghostscript:
      return "ghostscript";
    case Variant::Cairo:
      return "cairo";
    case Variant::MutoolClean:
      return "mutool-clean";
  }
  return "unknown";
}

// The qpdf variants and the Ghostscript, cairo and mutool conversions read source directly. The
// script variants (hybrid and the three damaged ones) first get a plain copy, written beside out
// as out plus ".plain.pdf". That way the script always edits a file with plain objects and one
// classic table, whatever layout source has. The copy is removed once the script has succeeded.
void MakeVariant(const fs::path& source, Variant variant, const fs::path& out) {
  const fs::path plain = out.string() + ".plain.pdf";
  const auto fromPlain = [&](std::vector<std::string> argv) {
    PlainCopy(source, plain);
    // The script takes the input and output paths last, after its subcommand words.
    argv.insert(argv.end(), {plain.string(), out.string()});
    Run(argv);
    fs::remove(plain);
  };
  const std::vector<std::string> script = {Python(), FactoryScript().string()};
  switch (variant) {
    case Variant::ObjectStreams:
      return Qpdf("--object-streams=generate", source, out);
    case Variant::Linearized:
      return Qpdf("--linearize", source, out);
    case Variant::Qdf:
      return Qpdf("--qdf", source, out);
    case Variant::NoObjectStreams:
      return PlainCopy(source, out);
    case Variant::Hybrid:
      return fromPlain({script[0], script[1], "hybrid"});
    case Variant::DamagedNoXref:
      return fromPlain({script[0], script[1], "damage", "no-xref"});
    case Variant::DamagedShifted:
      return fromPlain({script[0], script[1], "damage", "shifted"});
    case Variant::Truncated:
      return fromPlain({script[0], script[1], "damage", "truncated"});
    case Variant::Ghostscript:
      // The source path is the only extra argument, so gs re-renders the whole file as a new PDF
      // with the pinned dates.
      return GhostscriptPdfWrite({source.string()}, out);
    case Variant::Cairo:
      return Run({"pdftocairo", "-pdf", source.string(), out.string()});
    case Variant::MutoolClean:
      // -gggg sets mutool's highest garbage-collection level and -z compresses streams, so the
      // object layout differs from the source's.
      return Run({"mutool", "clean", "-gggg", "-z", source.string(), out.string()});
  }
}

// The label and page count reach the PostScript program as -s and -d definitions placed before its
// file, where it finds them as Label and Pages.
void GhostscriptPages(const std::string& label, int pages, const fs::path& out) {
  GhostscriptPdfWrite({"-sLabel=" + label, "-dPages=" + std::to_string(pages),
                       (testenv::FixtureDir() / "factory" / "labelled_pages.ps").string()},
                      out);
}

// The script writes one content file per page into a folder named out plus ".pages"; mutool create
// then turns them into pages in argument order.
void MutoolPages(const std::string& label, int pages, const fs::path& out) {
  const fs::path folder = out.string() + ".pages";
  Run({Python(), FactoryScript().string(), "mutool-pages", label, std::to_string(pages), folder.string()});
  std::vector<std::string> argv = {"mutool", "create", "-o", out.string()};
  // Names are zero-padded to three digits to match the script's files, e.g. k = 7 gives
  // page-007.txt. k runs upward from 1, so the argument order follows page numbers.
  for (int k = 1; k <= pages; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%03d.txt", k);
    argv.push_back((folder / name).string());
  }
  Run(argv);
  // The folder is deleted only after mutool has built the file, since mutool reads the page files
  // from it.
  fs::remove_all(folder);
}

// Builds every file in folder and records its path, label, producer description and expected page
// count. The test checks each count and requires all labels to differ, so a new entry needs a
// fresh label and its true page count.
std::vector<ProducedFile> MakeProducerSet(const fs::path& folder) {
  std::vector<ProducedFile> files;
  const auto path = [&](const std::string& label) { return folder / (label + ".pdf"); };
  const auto add = [&](const std::string& label, const std::string& producer, int pages) {
    files.push_back({path(label), label, producer, pages});
  };
  // Our writer's file under a scratch name, for the producers that convert a PDF.
  const auto source = [&](PdfOptions options) {
    const fs::path file = folder / (options.name + "-source.pdf");
    WritePdf(options, file);
    return file;
  };
  // Converts from into the labelled file, records a producer such as "object-streams of
  // J06-source.pdf", and deletes from, so only the finished files remain in folder.
  const auto finish = [&](const fs::path& from, Variant variant, const std::string& label, int pages) {
    MakeVariant(from, variant, path(label));
    add(label, VariantName(variant) + " of " + from.filename().string(), pages);
    fs::remove(from);
  };

  WritePdf({.name = "J01", .pages = 3, .outlines = 3, .outlineChildren = 1, .linksPerPage = 2}, path("J01"));
  add("J01", "writer: outlines and links in every destination style", 3);
  WritePdf({.name = "J02", .pages = 5, .deepTree = true, .mixedSizes = true}, path("J02"));
  add("J02", "writer: deep page tree, mixed sizes", 5);
  WritePdf({.name = "J03", .pages = 2, .fields = {{"name", "Alice", 1}, {"address.city", "Paris", 2}}},
           path("J03"));
  add("J03", "writer: form", 2);
  WritePdf({.name = "J04", .pages = 2, .fields = {{"name", "Bob", 2}, {"address.city", "Rome", 1}}},
           path("J04"));
  add("J04", "writer: the same form, other values", 2);
  // Designated initializers must follow PdfOptions' member order, which is why compress comes
  // after destStyles here.
  WritePdf({.name = "J05",
            .pages = 4,
            .outlines = 2,
            .linksPerPage = 1,
            .destStyles = {DestStyle::NameTree, DestStyle::GoToNamed},
            .compress = true},
           path("J05"));
  add("J05", "writer: named destinations, compressed", 4);
  finish(source({.name = "J06", .pages = 3, .outlines = 2, .linksPerPage = 1}), Variant::ObjectStreams, "J06",
         3);
  finish(source({.name = "J07", .pages = 4, .mixedSizes = true, .outlines = 1}), Variant::Linearized, "J07",
         4);
  finish(source({.name = "J08", .pages = 2, .outlines = 1}), Variant::Qdf, "J08", 2);
  finish(source({.name = "J09", .pages = 4, .deepTree = true, .outlines = 2, .linksPerPage = 1}),
         Variant::Hybrid, "J09", 4);
  // gs writes J10's pages under a scratch name; finish then rewrites that file with object streams
  // and deletes it.
  GhostscriptPages("J10", 3, folder / "J10-source.pdf");
  finish(folder / "J10-source.pdf", Variant::ObjectStreams, "J10", 3);
  GhostscriptPages("J11", 3, path("J11"));
  add("J11", "ghostscript from PostScript", 3);
  // Ghostscript 10.0 drops or breaks named destinations of links, so only explicit ones here.
  finish(source({.name = "J12",
                 .pages = 3,
                 .outlines = 2,
                 .outlineChildren = 1,
                 .linksPerPage = 1,
                 .destStyles = {DestStyle::Explicit, DestStyle::GoTo}}),
         Variant::Ghostscript, "J12", 3);
  GhostscriptPages("J13", 1, path("J13"));
  add("J13", "ghostscript from PostScript, one page", 1);
  finish(source({.name = "J14", .pages = 3, .deepTree = true, .mixedSizes = true}), Variant::Cairo, "J14", 3);
  finish(source({.name = "J15", .pages = 2, .compress = true}), Variant::Cairo, "J15", 2);
  finish(source({.name = "J16", .pages = 3, .outlines = 2, .linksPerPage = 2}), Variant::MutoolClean, "J16",
         3);
  MutoolPages("J17", 2, path("J17"));
  add("J17", "mutool create", 2);
  // mutool's output is written under the same scratch name that source() would use, then
  // linearized by qpdf and deleted by finish.
  MutoolPages("J18", 3, folder / "J18-source.pdf");
  finish(folder / "J18-source.pdf", Variant::Linearized, "J18", 3);
  finish(source({.name = "J19", .pages = 1, .fields = {{"name", "Carol", 1}}}), Variant::ObjectStreams, "J19",
         1);
  // gs output is cleaned by mutool; this is the twentieth file, the count the test asserts.
  GhostscriptPages("J20", 2, folder / "J20-source.pdf");
  finish(folder / "J20-source.pdf", Variant::MutoolClean, "J20", 2);
  return files;
}

}  // namespace pdffixture
