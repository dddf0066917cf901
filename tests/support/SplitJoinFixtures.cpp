/*
 * Builds the synthetic PDF documents the split and join tests read, then serializes them.
 * BuildDocument turns a DocumentSpec into numbered bodies in an ObjectTable. Reserve takes a
 * number whose body is set later with Set, so pages, tree nodes and outline items can be named
 * before they are written; Add takes a number and its body at once. The result holds a page tree
 * with inherited boxes, rotation and fonts, form fields, named destinations in two forms, links
 * and an outline. ClassicFile writes the table with a classic cross-reference table. HybridFile
 * packs the bodies without streams into an object stream reached through /XRefStm.
 */
#include "tests/support/SplitJoinFixtures.h"

#include <algorithm>

#include "tests/objects/DirectAccessTestFiles.h"

namespace splitjoin {
namespace {

using zenta::testfiles::ObjectStreamBody;
using zenta::testfiles::TestPdf;
using zenta::testfiles::XRefRow;

std::string N(int value) { return std::to_string(value); }

// Drawn near the origin so that every box of the fixtures shows it; the square's place and
// size differ page by page.
std::string PageContent(const std::string& label, int page) {
  // For page 12, x = 20 + 13 * 1 = 33, size = 30 + 7 * 2 = 44 and red is 0.2. /F1 is not in the
  // page's own dictionary; it is inherited from its parent node's /Resources or the root's.
  const int x = 20 + 13 * (page % 11);
  const int size = 30 + 7 * (page % 5);
  return "q 0." + N(page % 10) + " 0.3 0.6 rg " + N(x) + " 120 " + N(size) + " " + N(size) + " re f Q\nBT /F1 20 Tf 30 60 Td (" +
         label + " page " + N(page) + ") Tj ET\n";
}

std::string DestinationName(int page) { return "p" + N(page); }

}  // namespace

std::string Ref(int32_t number) { return N(number) + " 0 R"; }

std::string StreamBody(const std::string& data, const std::string& extraEntries) {
  // /Length counts the data alone, not the newline before endstream. Data "abc" gives "<< /Length
  // 3 >>\nstream\nabc\nendstream".
  return "<< /Length " + N(static_cast<int>(data.size())) + (extraEntries.empty() ? "" : " " + extraEntries) +
         " >>\nstream\n" + data + "\nendstream";
}

BuiltDocument BuildDocument(const DocumentSpec& spec) {
  BuiltDocument document;
  ObjectTable& t = document.table;
  document.catalog = t.Reserve();
  const int32_t root = t.Reserve();
  const int32_t helvetica = t.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const int32_t courier = t.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
  const int32_t times = t.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");

  // pageNumbers holds page p's object number at index p - 1. The numbers are reserved up front so
  // tree nodes, widgets' /P and destinations can name pages before their bodies are set.
  std::vector<int32_t> pageNumbers;
  for (int p = 1; p <= spec.pages; ++p) pageNumbers.push_back(t.Reserve());

  // The page tree: groups of pages under intermediate nodes (optionally under a second level).
  std::vector<int32_t> parentOf(static_cast<size_t>(spec.pages), root);
  std::vector<int32_t> rootKids;
  if (spec.pagesPerNode <= 0) {
    rootKids = pageNumbers;
  } else {
    std::vector<int32_t> groups;
    // Each group takes pagesPerNode pages and the last takes what remains, so 10 pages by 4 gives
    // groups of 4, 4 and 2.
    for (int first = 0, k = 0; first < spec.pages; first += spec.pagesPerNode, ++k) {
      const int32_t node = t.Reserve();
      groups.push_back(node);
      std::string kids;
      const int last = std::min(spec.pages, first + spec.pagesPerNode);
      for (int i = first; i < last; ++i) {
        kids += Ref(pageNumbers[static_cast<size_t>(i)]) + " ";
        parentOf[static_cast<size_t>(i)] = node;
      }
      // Group k gets its own MediaBox, e.g. 480 by 360 for k = 2. Its /F1 alternates between
      // Courier and Times, overriding the root's Helvetica and letter-size box.
      const int width = 400 + 40 * k;
      const int height = 300 + 30 * k;
      std::string entries = "/Type /Pages /Kids [" + kids + "] /Count " + N(last - first) + " /MediaBox [0 0 " + N(width) +
                            " " + N(height) + "] /Resources << /Font << /F1 " + Ref(k % 2 == 0 ? courier : times) + " >> >>";
      if (!spec.twoLevels) entries += " /Rotate " + N(90 * (k % 4));
      if (k % 2 == 1) entries += " /CropBox [10 10 " + N(width - 10) + " " + N(height - 20) + "]";
      // PARENT is a placeholder, because the parent is settled only below: the root, or an upper
      // node reserved later. A one-level group also rotates by 90 * (k % 4), and an odd group gets
      // a /CropBox inset from its MediaBox.
      t.Set(node, "<< " + entries + " /Parent PARENT >>");
    }
    if (!spec.twoLevels) {
      rootKids = groups;
      for (int32_t node : groups) {
        std::string body = t.Objects().at(node);
        body.replace(body.find("PARENT"), 6, Ref(root));
        t.Set(node, body);
      }
    } else {
      // Groups are paired under upper nodes. Groups of 4, 4 and 2 pages give one upper node with
      // /Count 8 and one with /Count 2, each count summed from parentOf.
      for (size_t first = 0, k = 0; first < groups.size(); first += 2, ++k) {
        const int32_t upper = t.Reserve();
        rootKids.push_back(upper);
        std::string kids;
        int count = 0;
        for (size_t i = first; i < std::min(groups.size(), first + 2); ++i) {
          kids += Ref(groups[i]) + " ";
          std::string body = t.Objects().at(groups[i]);
          body.replace(body.find("PARENT"), 6, Ref(upper));
          t.Set(groups[i], body);
          count += std::count(parentOf.begin(), parentOf.end(), groups[i]);
        }
        // Upper node k rotates by 90 * ((k + 1) % 4): 90 for the first and 180 for the second.
        // Two-level groups carry no /Rotate of their own.
        t.Set(upper, "<< /Type /Pages /Parent " + Ref(root) + " /Kids [" + kids + "] /Count " + N(count) + " /Rotate " +
                         N(90 * ((k + 1) % 4)) + " >>");
      }
    }
  }
  std::string kids;
  for (int32_t kid : rootKids) kids += Ref(kid) + " ";
  t.Set(root, "<< /Type /Pages /Kids [" + kids + "] /Count " + N(spec.pages) +
                  " /MediaBox [0 0 612 792] /Resources << /Font << /F1 " + Ref(helvetica) + " >> >> >>");

  // Form fields: one widget per field on its page, with an appearance showing its value.
  std::vector<std::vector<int32_t>> annotations(static_cast<size_t>(spec.pages));
  std::string fieldRefs;
  for (size_t i = 0; i < spec.fields.size(); ++i) {
    const Field& field = spec.fields[i];
    const std::string shown = "BT /Helv 12 Tf 0 g 2 8 Td (" + field.value + ") Tj ET";
    const int32_t appearance = t.Add(StreamBody(
        shown, "/Type /XObject /Subtype /Form /BBox [0 0 200 26] /Resources << /Font << /Helv " + Ref(helvetica) + " >> >>"));
    // Fields stack 30 units apart from y = 200, each 26 units high. field.page counts from 1 and
    // must name an existing page, because it indexes pageNumbers and annotations.
    const int y = 200 + 30 * static_cast<int>(i);
    // The widget is also the field, carrying /FT, /T and /V itself. Its one number therefore goes
    // into both the page's /Annots and the /AcroForm /Fields list.
    const int32_t widget = t.Add("<< /Type /Annot /Subtype /Widget /FT /Tx /F 4 /T (" + field.name + ") /V (" + field.value +
                                 ") /DA (/Helv 12 Tf 0 g) /Rect [30 " + N(y) + " 230 " + N(y + 26) + "] /P " +
                                 Ref(pageNumbers[static_cast<size_t>(field.page - 1)]) + " /AP << /N " + Ref(appearance) + " >> >>");
    annotations[static_cast<size_t>(field.page - 1)].push_back(widget);
    fieldRefs += Ref(widget) + " ";
  }

  // Named destinations: "pN" leads to page N; strings in the name tree, names in /Dests.
  const bool needNames = spec.namedLinks || std::any_of(spec.outline.begin(), spec.outline.end(), [](const OutlineItem& item) {
                           return item.kind != DestKind::kExplicit;
                         });
  auto explicitDest = [&](int page) { return "[" + Ref(pageNumbers[static_cast<size_t>(page - 1)]) + " /XYZ 0 300 0]"; };
  int32_t dests = 0;
  int32_t names = 0;
  if (needNames) {
    std::vector<std::string> keys;
    for (int p = 1; p <= spec.pages; ++p) keys.push_back(DestinationName(p));
    // Sorting as strings orders twelve pages as p1, p10, p11, p12, p2 … p9. That byte order is the
    // one a name tree's keys and /Limits follow.
    std::sort(keys.begin(), keys.end());
    // Leaves of four names each under one root node, each with its /Limits.
    std::string leaves;
    // Each leaf takes four sorted keys, with /Limits set to its first and last. Twelve pages give
    // leaves limited (p1)(p12), (p2)(p5) and (p6)(p9).
    for (size_t first = 0; first < keys.size(); first += 4) {
      std::string entries;
      const size_t last = std::min(keys.size(), first + 4);
      for (size_t i = first; i < last; ++i) entries += "(" + keys[i] + ") " + explicitDest(std::stoi(keys[i].substr(1))) + " ";
      leaves += Ref(t.Add("<< /Names [" + entries + "] /Limits [(" + keys[first] + ") (" + keys[last - 1] + ")] >>")) + " ";
    }
    names = t.Add("<< /Dests << /Kids [" + leaves + "] >> >>");
    std::string byName;
    for (int p = 1; p <= spec.pages; ++p) byName += "/" + DestinationName(p) + " " + explicitDest(p) + " ";
    dests = t.Add("<< " + byName + ">>");
  }
  // Each page links by a string name to the next page, wrapping around: with 5 pages, page 5 links
  // to p1.
  if (spec.namedLinks)
    for (int p = 1; p <= spec.pages; ++p)
      annotations[static_cast<size_t>(p - 1)].push_back(t.Add(
          "<< /Type /Annot /Subtype /Link /Rect [0 0 60 40] /Border [0 0 0] /Dest (" + DestinationName(p % spec.pages + 1) + ") >>"));

  // Pages.
  for (int p = 1; p <= spec.pages; ++p) {
    const std::string data = PageContent(spec.label, p);
    const int32_t content = t.Add(StreamBody(data));
    std::string entries = "/Type /Page /Parent " + Ref(parentOf[static_cast<size_t>(p - 1)]) + " /Contents " + Ref(content);
    // Some pages hold their own rotation, over what they would inherit.
    if (spec.pagesPerNode > 0 && p % 3 == 2) entries += " /Rotate 0";
    const auto& pageAnnotations = annotations[static_cast<size_t>(p - 1)];
    if (!pageAnnotations.empty()) {
      entries += " /Annots [";
      for (int32_t annotation : pageAnnotations) entries += Ref(annotation) + " ";
      entries += "]";
    }
    t.Set(pageNumbers[static_cast<size_t>(p - 1)], "<< " + entries + " >>");
  }

  // Outline.
  std::string catalog = "/Type /Catalog /Pages " + Ref(root);
  if (!spec.outline.empty()) {
    // The outline root and its items are reserved first, so each item can name its /Prev and /Next
    // before their bodies are set.
    const int32_t outlineRoot = t.Reserve();
    std::vector<int32_t> items;
    for (size_t i = 0; i < spec.outline.size(); ++i) items.push_back(t.Reserve());
    for (size_t i = 0; i < items.size(); ++i) {
      const OutlineItem& item = spec.outline[i];
      std::string entries = "/Title (" + item.title + ") /Parent " + Ref(outlineRoot);
      if (i > 0) entries += " /Prev " + Ref(items[i - 1]);
      if (i + 1 < items.size()) entries += " /Next " + Ref(items[i + 1]);
      const std::string name = DestinationName(item.targetPage);
      // item.targetPage counts from 1 and must name an existing page. The four kinds give an
      // explicit array, a string looked up in the name tree, a name looked up in /Dests, and a
      // GoTo action with a string.
      switch (item.kind) {
        case DestKind::kExplicit: entries += " /Dest " + explicitDest(item.targetPage); break;
        case DestKind::kNamedString: entries += " /Dest (" + name + ")"; break;
        case DestKind::kNamedName: entries += " /Dest /" + name; break;
        case DestKind::kGoToAction: entries += " /A << /S /GoTo /D (" + name + ") >>"; break;
      }
      t.Set(items[i], "<< " + entries + " >>");
    }
    t.Set(outlineRoot, "<< /Type /Outlines /First " + Ref(items.front()) + " /Last " + Ref(items.back()) + " /Count " +
                           N(static_cast<int>(items.size())) + " >>");
    catalog += " /Outlines " + Ref(outlineRoot) + " /PageMode /UseOutlines";
  }
  if (names != 0) catalog += " /Names " + Ref(names) + " /Dests " + Ref(dests);
  if (!spec.fields.empty())
    catalog += " /AcroForm << /Fields [" + fieldRefs + "] /DR << /Font << /Helv " + Ref(helvetica) +
               " >> >> /DA (/Helv 0 Tf 0 g) /NeedAppearances false >>";
  t.Set(document.catalog, "<< " + catalog + " >>");
  if (!spec.title.empty()) document.info = t.Add("<< /Title (" + spec.title + ") /Producer (split and join tests) >>");
  return document;
}

std::string ClassicFile(const BuiltDocument& document) {
  TestPdf pdf;
  for (const auto& [number, body] : document.table.Objects()) pdf.Object(number, body);
  std::string trailer = "/Size " + N(document.table.Size()) + " /Root " + Ref(document.catalog);
  if (document.info != 0) trailer += " /Info " + Ref(document.info);
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), trailer));
  return pdf.bytes;
}

std::string HybridFile(const BuiltDocument& document) {
  TestPdf pdf("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
  std::vector<std::pair<int32_t, std::string>> packed;
  for (const auto& [number, body] : document.table.Objects()) {
    // Bodies holding "stream\n" stay at top level, because a stream cannot go inside an object
    // stream. Every other body is packed.
    if (body.find("stream\n") != std::string::npos)
      pdf.Object(number, body);
    else
      packed.emplace_back(number, body);
  }
  // The object stream and the cross-reference stream take the two numbers after the table, so
  // /Size is xrefStream + 1.
  const int32_t objectStream = document.table.Size();
  const int32_t xrefStream = objectStream + 1;
  pdf.Object(objectStream, ObjectStreamBody(packed));
  std::vector<XRefRow> compressed;
  for (size_t i = 0; i < packed.size(); ++i) compressed.push_back({packed[i].first, objectStream, static_cast<int32_t>(i), 'c'});
  const std::string size = "/Size " + N(xrefStream + 1);
  const int64_t stream = pdf.XRefStream(xrefStream, compressed, size);
  std::vector<XRefRow> rows{{0, 0, 65535, 'f'}};
  // The classic rows list packed objects as free. A reader that ignores /XRefStm therefore misses
  // them, while one that follows /XRefStm finds them as 'c' rows of the stream.
  for (const auto& [number, body] : packed) rows.push_back({number, 0, 0, 'f'});
  // Each object written at an offset is in use, the object stream included. The cross-reference
  // stream itself gets no row.
  for (const auto& [number, offset] : pdf.offsets)
    if (number != xrefStream) rows.push_back({number, offset, 0, 'n'});
  std::sort(rows.begin(), rows.end(), [](const XRefRow& a, const XRefRow& b) { return a.number < b.number; });
  std::string trailer = size + " /Root " + Ref(document.catalog) + " /XRefStm " + N(static_cast<int>(stream));
  if (document.info != 0) trailer += " /Info " + Ref(document.info);
  pdf.StartXRef(pdf.ClassicSection(rows, trailer));
  return pdf.bytes;
}

std::string DocumentFile(const DocumentSpec& spec) { return ClassicFile(BuildDocument(spec)); }

}  // namespace splitjoin
