/*
 * Runs external readers (qpdf, pdfinfo, pdftotext, pdftoppm, mutool) through testenv::RunCommand
 * and turns what they print into strings and vectors that tests can compare between a source and a
 * split or joined file. Pages uses qpdf's page count to bound its pdfinfo, pdftotext and pdftoppm
 * calls and gathers one PageView per page. The outline and form helpers read qpdf's JSON through
 * QpdfJson. WriteVariant first writes the classic layout of a BuiltDocument to a "-source" file,
 * then makes each variant from that file or from the document itself. The helpers that render
 * pages or run scripts write scratch files next to the file they read.
 */
#pragma once
// What real readers make of a split or joined file: pages as rendered by pdftoppm, their text
// (pdftotext), size and rotation (pdfinfo), qpdf's check, its JSON of outlines and form fields,
// and mutool's reading of links. Variants of a fixture are made here too (qpdf's object streams
// and linearization, the hybrid layout, a damaged copy).
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/objects/QpdfJson.h"
#include "tests/support/SplitJoinFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace splitjoin {

namespace fs = std::filesystem;

// A page as the reader shows it.
struct PageView {
  std::string text;      // pdftotext of the page, blanks squeezed
  std::string geometry;  // pdfinfo's size and rotation lines
  std::string pixels;    // pdftoppm's gray image at a low resolution
  // The operator is defaulted, so two views match only when text, geometry and pixels all match.
  bool operator==(const PageView&) const = default;
};

// Turns newlines, form feeds, tabs and carriage returns into spaces, and drops leading, repeated
// and trailing spaces: "a\n\n b\f" becomes "a b".
inline std::string Squeeze(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n' || c == '\f' || c == '\t' || c == '\r') c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

inline int PageCount(const fs::path& file) {
  const auto result = testenv::RunCommand({"qpdf", "--show-npages", file.string()});
  // Returns -1 when qpdf fails; with -1, Pages loops zero times.
  return result.exitCode == 0 ? std::stoi(result.output) : -1;
}

inline std::vector<PageView> Pages(const fs::path& file) {
  std::vector<PageView> pages;
  const int count = PageCount(file);
  // One pdfinfo run covers every page; each page's lines are found below by their "Page N" prefix.
  const auto info = testenv::RunCommand({"pdfinfo", "-f", "1", "-l", std::to_string(count), file.string()}).output;
  const auto scratch = file.parent_path() / (file.stem().string() + "-render");
  for (int page = 1; page <= count; ++page) {
    PageView view;
    const std::string number = std::to_string(page);
    view.text = Squeeze(testenv::RunCommand({"pdftotext", "-f", number, "-l", number, file.string(), "-"}).output);
    std::string prefix = "Page";
    // The page number is right-aligned after "Page", with 5 minus its digit count in spaces: page
    // 1 gives "Page    1" and page 12 gives "Page   12". The min keeps at least one space.
    prefix += std::string(5 - std::min<size_t>(4, number.size()), ' ') + number;
    for (const std::string key : {" size:", " rot:"}) {
      const size_t at = info.find(prefix + key);
      // geometry gets the key followed by the squeezed rest of that line; a key that is not found
      // adds nothing.
      if (at != std::string::npos) view.geometry += key + Squeeze(info.substr(at + prefix.size() + key.size(), info.find('\n', at) - at - prefix.size() - key.size()));
    }
    // With -singlefile, pdftoppm writes the scratch name plus ".pgm" without a page suffix; that
    // file is read and then removed on each page.
    testenv::RunCommand({"pdftoppm", "-r", "12", "-gray", "-singlefile", "-f", number, "-l", number, file.string(), scratch.string()});
    view.pixels = testenv::ReadFile(scratch.string() + ".pgm");
    fs::remove(scratch.string() + ".pgm");
    pages.push_back(view);
  }
  return pages;
}

inline testenv::CommandResult QpdfCheck(const fs::path& file) { return testenv::RunCommand({"qpdf", "--check", file.string()}); }

inline qpdfjson::Json QpdfJson(const fs::path& file, const std::vector<std::string>& keys) {
  std::vector<std::string> command = {"qpdf", "--json"};
  // Each key becomes a --json-key option, which limits qpdf's JSON to those sections.
  for (const std::string& key : keys) command.push_back("--json-key=" + key);
  command.push_back(file.string());
  return qpdfjson::JsonReader(testenv::RunCommand(command).output).Read();
}

// Outline items in order (depth first): "title -> page".
inline std::vector<std::string> OutlineTargets(const fs::path& file) {
  std::vector<std::string> targets;
  const qpdfjson::Json json = QpdfJson(file, {"outlines"});
  // Uses a stack, with items pushed in reverse so the first is popped first. This gives
  // depth-first order, with an item's kids before its next sibling. An item without
  // destpageposfrom1 shows "none".
  std::vector<const qpdfjson::Json*> pending;
  if (const auto* outlines = json.Find("outlines"))
    for (auto item = outlines->items.rbegin(); item != outlines->items.rend(); ++item) pending.push_back(&*item);
  while (!pending.empty()) {
    const qpdfjson::Json* item = pending.back();
    pending.pop_back();
    const auto* page = item->Find("destpageposfrom1");
    targets.push_back(item->Find("title")->text + " -> " + (page == nullptr ? "none" : page->text));
    if (const auto* kids = item->Find("kids"))
      for (auto kid = kids->items.rbegin(); kid != kids->items.rend(); ++kid) pending.push_back(&*kid);
  }
  return targets;
}

// What is wrong with the links between outline items (every level): each item must name its
// parent, its previous sibling, and be reached by its parent's /First ... /Last chain. Empty when
// the outline is sound.
inline std::vector<std::string> OutlineLinkProblems(const fs::path& file) {
  std::vector<std::string> problems;
  const qpdfjson::Json json = QpdfJson(file, {"qpdf"});
  const auto* sections = json.Find("qpdf");
  if (sections == nullptr || sections->items.size() < 2) return {"no objects"};
  // The "qpdf" section holds a header and then the objects, so the objects are its second item.
  // They are keyed "obj:" plus the reference text that an entry holds.
  const qpdfjson::Json& objects = sections->items[1];
  auto value = [&objects](const std::string& ref) -> const qpdfjson::Json* {
    const auto* object = objects.Find("obj:" + ref);
    return object == nullptr ? nullptr : object->Find("value");
  };
  // An absent dictionary or key gives an empty string, which ends a chain or marks a missing link.
  auto entry = [](const qpdfjson::Json* dict, const char* key) {
    const auto* found = dict == nullptr ? nullptr : dict->Find(key);
    return found == nullptr ? std::string() : found->text;
  };
  const auto* trailer = objects.Find("trailer");
  const auto* catalog = value(entry(trailer == nullptr ? nullptr : trailer->Find("value"), "/Root"));
  std::vector<std::string> parents = {entry(catalog, "/Outlines")};
  std::set<std::string> seen;
  while (!parents.empty()) {
    const std::string parent = parents.back();
    parents.pop_back();
    // Each parent is examined once. An item that was already taken as a parent and appears again
    // in a chain is reported as met twice, which ends that chain.
    if (parent.empty() || !seen.insert(parent).second) continue;
    std::string previous;
    for (std::string item = entry(value(parent), "/First"); !item.empty(); item = entry(value(item), "/Next")) {
      if (seen.contains(item)) {
        problems.push_back(item + " met twice");
        break;
      }
      if (entry(value(item), "/Parent") != parent) problems.push_back(item + " names parent " + entry(value(item), "/Parent"));
      if (entry(value(item), "/Prev") != previous) problems.push_back(item + " names previous " + entry(value(item), "/Prev"));
      // An item with kids is queued as a parent so that its own chain is walked.
      if (!entry(value(item), "/First").empty()) parents.push_back(item);
      previous = item;
    }
    // previous is the last item reached, or empty when the parent has no /First, and it must equal
    // the parent's /Last.
    if (entry(value(parent), "/Last") != previous) problems.push_back(parent + " names last " + entry(value(parent), "/Last"));
  }
  return problems;
}

// Form fields: "full name = value @ page".
inline std::vector<std::string> FieldValues(const fs::path& file) {
  std::vector<std::string> fields;
  const qpdfjson::Json json = QpdfJson(file, {"acroform"});
  if (const auto* form = json.Find("acroform"))
    if (const auto* list = form->Find("fields"))
      for (const auto& field : list->items)
        fields.push_back(field.Find("fullname")->text + " = " + field.Find("value")->text + " @ " +
                         field.Find("pageposfrom1")->text);
  return fields;
}

// Links as mutool resolves them: "page: target page".
inline std::vector<std::string> LinkTargets(const fs::path& file) {
  // The script is written next to the file, replacing any links.js already there. It prints one
  // line per link, with 1-based page numbers on both sides of the colon.
  const auto script = file.parent_path() / "links.js";
  testenv::WriteFile(script,
                     "var doc = new PDFDocument(scriptArgs[0]);\n"
                     "for (var i = 0; i < doc.countPages(); ++i) {\n"
                     "  var links = doc.loadPage(i).getLinks();\n"
                     "  for (var j = 0; j < links.length; ++j)\n"
                     "    print((i + 1) + ': ' + (doc.resolveLink(links[j].uri).page + 1));\n"
                     "}\n");
  const auto result = testenv::RunCommand({"mutool", "run", script.string(), file.string()});
  std::vector<std::string> links;
  size_t start = 0;
  // Splits the output at each newline; text after the last newline is not kept.
  for (size_t end; (end = result.output.find('\n', start)) != std::string::npos; start = end + 1)
    links.push_back(result.output.substr(start, end - start));
  return links;
}

enum class Variant { kPlain, kObjectStreams, kLinearized, kHybrid, kDamaged };

inline const char* VariantName(Variant variant) {
  switch (variant) {
    case Variant::kPlain: return "plain";
    case Variant::kObjectStreams: return "objstm";
    case Variant::kLinearized: return "linearized";
    case Variant::kHybrid: return "hybrid";
    case Variant::kDamaged: return "damaged";
  }
  // Reached only for a value outside the five enumerators.
  return "?";
}

// Writes the document as Variant into Folder; returns the file's name there.
inline fs::path WriteVariant(const BuiltDocument& document, Variant variant, const fs::path& folder, const std::string& stem) {
  const fs::path file = folder / (stem + "-" + VariantName(variant) + ".pdf");
  const fs::path plain = folder / (stem + "-source.pdf");
  // The classic file is written for every variant; the two qpdf variants read it as their input.
  testenv::WriteFile(plain, ClassicFile(document));
  switch (variant) {
    case Variant::kPlain:
      fs::copy_file(plain, file, fs::copy_options::overwrite_existing);
      break;
    case Variant::kObjectStreams:
      testenv::RunCommand({"qpdf", "--object-streams=generate", plain.string(), file.string()});
      break;
    case Variant::kLinearized:
      testenv::RunCommand({"qpdf", "--linearize", plain.string(), file.string()});
      break;
    case Variant::kHybrid:
      testenv::WriteFile(file, HybridFile(document));
      break;
    case Variant::kDamaged: {
      // Junk before the header (offsets count from the header) and stream lengths that overshoot.
      std::string bytes = ClassicFile(document);
      // Each /Length value grows by 5 and gets a trailing space, so "/Length 44" becomes "/Length
      // 49 ".
      for (size_t at = bytes.find("/Length "); at != std::string::npos; at = bytes.find("/Length ", at + 1)) {
        const size_t digits = at + 8;
        const size_t end = bytes.find_first_not_of("0123456789", digits);
        bytes.replace(digits, end - digits, std::to_string(std::stoi(bytes.substr(digits, end - digits)) + 5) + " ");
      }
      // The overshooting lengths moved every offset; the table is written again for the new ones.
      std::string fixed = bytes.substr(0, bytes.find("xref\n"));
      std::string table = "xref\n0 " + std::to_string(document.table.Size()) + "\n0000000000 65535 f \n";
      for (int32_t number = 1; number < document.table.Size(); ++number) {
        // Each object is found by its "N 0 obj" line after a newline, and the offset skips that
        // newline. Offsets are zero-padded to ten digits.
        const size_t at = fixed.find("\n" + std::to_string(number) + " 0 obj\n");
        std::string offset = std::to_string(at + 1);
        table += std::string(10 - offset.size(), '0') + offset + " 00000 n \n";
      }
      std::string trailer = "trailer\n<< /Size " + std::to_string(document.table.Size()) + " /Root " + Ref(document.catalog);
      if (document.info != 0) trailer += " /Info " + Ref(document.info);
      // startxref is the size of fixed, because the table follows it directly.
      testenv::WriteFile(file, "leading junk\n\n" + fixed + table + trailer + " >>\nstartxref\n" +
                                   std::to_string(fixed.size()) + "\n%%EOF\n");
      break;
    }
  }
  return file;
}

}  // namespace splitjoin
