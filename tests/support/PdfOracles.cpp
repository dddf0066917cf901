/*
 * Runs external PDF tools and turns their output into values that tests compare. qpdf gives
 * checks, page counts and objects; poppler's pdfinfo, pdftotext, pdftoppm and pdfimages give
 * geometry, text, rasters and pictures; exiftool gives metadata tags. RunTool spawns a program
 * with its standard output and error captured and reports its exit code. RunExpecting adds a check
 * of that code, and the parsers build on one of the two, throwing OracleError when a tool fails or
 * prints something they cannot parse. Outline, link, form and /Info queries read qpdf's JSON
 * through QpdfObjectView, and the stream operators print the result types for assertion messages.
 */
#include "tests/support/PdfOracles.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <initializer_list>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "tests/support/JsonValue.h"
#include "tests/support/QpdfObjectView.h"
#include "tests/support/TestEnvironment.h"

// environ is passed to posix_spawnp, so the tools inherit the test's environment.
extern char** environ;

namespace pdforacle {
namespace {

using testjson::Json;
namespace fs = std::filesystem;

// A name containing a slash is a path and must itself be executable; a bare name is looked up by
// testenv::HaveTool.
bool ProgramExists(const std::string& program) {
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
  return testenv::HaveTool(program);
}

// Joins the arguments with single spaces for error messages.
std::string Describe(const std::vector<std::string>& argv) {
  std::string text;
  for (const auto& arg : argv) text += (text.empty() ? "" : " ") + arg;
  return text;
}

}  // namespace

// Throws unless the exit code is one of goodCodes. The message carries all of stderr but only the
// first 2000 bytes of stdout, which can hold a whole document's text.
ToolRun RunExpecting(const std::vector<std::string>& argv, std::initializer_list<int> goodCodes) {
  ToolRun run = RunTool(argv);
  if (std::find(goodCodes.begin(), goodCodes.end(), run.exitCode) == goodCodes.end())
    throw OracleError(Describe(argv) + " failed with " + std::to_string(run.exitCode) + ": " + run.err +
                      run.out.substr(0, 2000));
  return run;
}

namespace {

// Strips spaces, tabs, CR, LF and form feeds from both ends; empty or all-blank text gives "".
// Form feeds are included because pdftotext ends pages with them.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n\f") - first + 1);
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Splits on spaces, tabs and CR and drops empty words, e.g. "Page    1 rot:  90\r" gives Page, 1,
// rot:, 90.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t start = line.find_first_not_of(" \t\r", pos);
    if (start == std::string_view::npos) break;
    size_t end = line.find_first_of(" \t\r", start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    pos = end;
  }
  return words;
}

// "P5 width height maxval" and the bytes, as pdftoppm -gray writes them.
Raster ReadPgm(const std::string& data, const fs::path& from) {
  size_t pos = 0;
  // Skips white space, then returns the run of bytes up to the next white space. At the end of
  // data it returns an empty view, which fails the header checks below.
  auto token = [&]() {
    while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    const size_t start = pos;
    while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    return std::string_view(data).substr(start, pos - start);
  };
  Raster raster;
  int maxValue = 0;
  // Accepts only binary 8-bit grey with positive sizes. The header fields are read in order, and
  // the first failure stops the chain.
  if (token() != "P5" || !ParseNumber(token(), raster.width) || !ParseNumber(token(), raster.height) ||
      !ParseNumber(token(), maxValue) || maxValue != 255 || raster.width <= 0 || raster.height <= 0)
    throw OracleError("not an 8-bit grey PGM: " + from.string());
  ++pos;  // the single white-space byte before the samples
  // Each pixel is one byte, e.g. 850 x 1100 needs 935000 bytes after the header. The size < pos
  // test keeps the subtraction from wrapping when the header ran to the very end.
  const size_t count = static_cast<size_t>(raster.width) * static_cast<size_t>(raster.height);
  if (data.size() < pos || data.size() - pos < count) throw OracleError("short PGM: " + from.string());
  raster.gray.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                     data.begin() + static_cast<std::ptrdiff_t>(pos + count));
  return raster;
}

}  // namespace

// Throws before spawning when argv is empty or its program is missing, so a missing tool is
// reported as such rather than as a failed start.
ToolRun RunTool(const std::vector<std::string>& argv) {
  if (argv.empty()) throw OracleError("no command to run");
  if (!ProgramExists(argv[0])) throw OracleError(argv[0] + " is not installed");
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps the child from inheriting the pipe ends. The dup2 actions give it fresh
  // descriptors 1 and 2, which do not carry that flag.
  if (pipe2(outPipe, O_CLOEXEC) != 0) throw OracleError("pipe failed");
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    throw OracleError("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input comes from /dev/null, so a tool that reads it gets end of file at once instead
  // of waiting.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write ends right away; while it held them, reads would never see end of
  // file.
  close(outPipe[1]);
  close(errPipe[1]);
  ToolRun run;
  if (spawned != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    throw OracleError("cannot start " + argv[0]);
  }
  // Both pipes drained together, so that a tool filling one while we wait on the other never stalls.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  char buffer[65536];
  // A read of zero bytes means the child closed that stream, and any read error other than EINTR
  // also ends it; the loop stops once both are closed. A poll error other than EINTR leaves the
  // loop early, and the ends still open are closed below.
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const auto& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  int status = 0;
  // Waits for the child even when the read loop ended early, retrying on EINTR until the child is
  // reaped.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal reports 128 plus the signal number, as shells do, e.g. 137 for
  // SIGKILL. Such codes are at least 129, so they never match 0 or 3.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// Without qpdf it returns a result whose output says so, rather than throwing. qpdf exits 3 when
// it can read the file but has warnings, which counts as ok only with allowWarnings. The output
// joins stdout and stderr.
CheckResult QpdfCheck(const fs::path& file, bool allowWarnings) {
  CheckResult result;
  if (!testenv::HaveTool("qpdf")) {
    result.output = "qpdf is not installed";
    return result;
  }
  const ToolRun run = RunTool({"qpdf", "--check", file.string()});
  result.ok = run.exitCode == 0 || (allowWarnings && run.exitCode == 3);
  result.output = run.out + run.err;
  return result;
}

int PageCount(const fs::path& file) {
  // Exit 3 (warnings) is accepted, so repaired files can still be counted. The trimmed output must
  // be a bare number.
  const ToolRun run = RunExpecting({"qpdf", "--show-npages", file.string()}, {0, 3});
  int count = 0;
  if (!ParseNumber(Trim(run.out), count)) throw OracleError("qpdf --show-npages said: " + run.out);
  return count;
}

// The count comes from pdfinfo's "Pages:" line split into exactly two words; with no such line it
// throws, quoting everything pdfinfo printed.
int PopplerPageCount(const fs::path& file) {
  const ToolRun run = RunExpecting({"pdfinfo", file.string()}, {0});
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const auto words = Words(line);
    int count = 0;
    if (words.size() == 2 && words[0] == "Pages:" && ParseNumber(words[1], count)) return count;
  }
  throw OracleError("pdfinfo said: " + run.out + run.err);
}

// Returns pdftotext's trimmed stderr, which is empty when poppler reads the file quietly. A
// failing exit with nothing printed gets a message of its own, so a failure never comes back as
// "".
std::string PopplerComplaints(const fs::path& file) {
  const ToolRun run = RunTool({"pdftotext", file.string(), "-"});
  const std::string said = Trim(run.err);
  if (run.exitCode != 0 && said.empty()) return "pdftotext exited with " + std::to_string(run.exitCode);
  return said;
}

std::vector<PageGeometry> PageGeometries(const fs::path& file) {
  // -f 1 -l INT_MAX asks for the lines of every page, and -box adds the box lines for each page.
  const ToolRun run =
      RunExpecting({"pdfinfo", "-f", "1", "-l", std::to_string(INT_MAX), "-box", file.string()}, {0});
  std::vector<PageGeometry> pages;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const auto words = Words(line);
    size_t number = 0;
    // Only lines of the form "Page <n> ..." with n of 1 or more count. The vector grows to the
    // highest page seen, so a page's lines may arrive in any order, and a page with no lines keeps
    // default values.
    if (words.size() < 3 || words[0] != "Page" || !ParseNumber(words[1], number) || number == 0) continue;
    if (number > pages.size()) pages.resize(number);
    PageGeometry& page = pages[number - 1];
    // A rotation line has four words and a box line seven, with the four numbers read as left,
    // bottom, right and top. Other boxes, such as BleedBox, are ignored.
    if (words[2] == "rot:" && words.size() == 4) {
      if (!ParseNumber(words[3], page.rotate)) throw OracleError("pdfinfo: " + line);
    } else if ((words[2] == "MediaBox:" || words[2] == "CropBox:") && words.size() == 7) {
      Box box;
      if (!ParseNumber(words[3], box.left) || !ParseNumber(words[4], box.bottom) ||
          !ParseNumber(words[5], box.right) || !ParseNumber(words[6], box.top))
        throw OracleError("pdfinfo: " + line);
      (words[2] == "MediaBox:" ? page.mediaBox : page.cropBox) = box;
    }
  }
  return pages;
}

// Sizes come from the crop box, e.g. [0 0 612 792] gives 612 x 792; rotation is not applied.
std::vector<PageSize> PageSizes(const fs::path& file) {
  std::vector<PageSize> sizes;
  for (const auto& page : PageGeometries(file))
    sizes.push_back({page.cropBox.right - page.cropBox.left, page.cropBox.top - page.cropBox.bottom});
  return sizes;
}

std::vector<int> Rotations(const fs::path& file) {
  std::vector<int> rotations;
  for (const auto& page : PageGeometries(file)) rotations.push_back(page.rotate);
  return rotations;
}

// Setting -f and -l to the same page limits the text to that page; -layout keeps the physical
// positions of the text.
std::string PageText(const fs::path& file, int page) {
  const std::string k = std::to_string(page);
  return Trim(RunExpecting({"pdftotext", "-f", k, "-l", k, "-layout", file.string(), "-"}, {0}).out);
}

// pdftotext ends every page with a form feed, so each piece before a feed is one page, trimmed.
// Text after the last feed is dropped, and a blank page gives "".
std::vector<std::string> PageTexts(const fs::path& file) {
  const std::string all = RunExpecting({"pdftotext", "-layout", file.string(), "-"}, {0}).out;
  std::vector<std::string> pages;
  size_t start = 0;
  for (size_t feed; (feed = all.find('\f', start)) != std::string::npos; start = feed + 1)
    pages.push_back(Trim(all.substr(start, feed - start)));
  return pages;
}

std::vector<int> PicturesPerPage(const fs::path& file) {
  std::vector<int> pictures(static_cast<size_t>(std::max(0, PopplerPageCount(file))), 0);
  const ToolRun run = RunExpecting({"pdfimages", "-list", file.string()}, {0});
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const auto words = Words(line);
    int page = 0;
    // Past the two heading lines, each line is a picture; its first word is the page.
    if (words.empty() || !ParseNumber(words[0], page)) continue;
    if (page < 1 || page > static_cast<int>(pictures.size()))
      throw OracleError("pdfimages listed page " + std::string(words[0]) + " of " + file.string());
    ++pictures[static_cast<size_t>(page) - 1];
  }
  return pictures;
}

// Renders pages first to last as grey PGM files in a scratch folder and reads them back in page
// order.
std::vector<Raster> RenderPages(const fs::path& file, int first, int last, int dpi) {
  testenv::ScratchDir scratch;
  RunExpecting({"pdftoppm", "-gray", "-r", std::to_string(dpi), "-f", std::to_string(first), "-l",
                std::to_string(last), file.string(), (scratch / "page").string()},
               {0});
  std::vector<fs::path> images;
  for (const auto& entry : fs::directory_iterator(scratch.Path()))
    if (entry.path().extension() == ".pgm") images.push_back(entry.path());
  // Sorting by name therefore gives page order, e.g. page-08.pgm before page-10.pgm.
  std::sort(images.begin(), images.end());  // pdftoppm pads page numbers to one width
  // Any count other than last - first + 1 throws, so a page out of range never silently yields
  // fewer rasters. When first > last, no images are expected.
  if (images.size() != static_cast<size_t>(std::max(0, last - first + 1)))
    throw OracleError("pdftoppm rendered " + std::to_string(images.size()) + " pages of " + file.string() +
                      " for " + std::to_string(first) + "-" + std::to_string(last));
  std::vector<Raster> rasters;
  for (const auto& image : images) rasters.push_back(ReadPgm(testenv::ReadFile(image), image));
  return rasters;
}

// RenderPages throws unless exactly one image came back, so front() always has an element here.
Raster RenderPage(const fs::path& file, int page, int dpi) {
  return RenderPages(file, page, page, dpi).front();
}

::testing::AssertionResult SameRaster(const Raster& a, const Raster& b) {
  // Sizes must match first. Then every byte is compared, and the message gives the number of
  // differing bytes and the position of the first one, e.g. index 1705 at width 850 is (5, 2).
  if (a.width != b.width || a.height != b.height)
    return ::testing::AssertionFailure()
           << "sizes differ: " << a.width << "x" << a.height << " vs " << b.width << "x" << b.height;
  size_t differing = 0;
  size_t first = a.gray.size();
  for (size_t i = 0; i < a.gray.size(); ++i)
    if (a.gray[i] != b.gray[i]) {
      if (differing++ == 0) first = i;
    }
  if (differing == 0) return ::testing::AssertionSuccess();
  const auto width = static_cast<size_t>(a.width);
  return ::testing::AssertionFailure()
         << differing << " pixels differ; the first at (" << first % width << ", " << first / width
         << "): " << int(a.gray[first]) << " vs " << int(b.gray[first]);
}

::testing::AssertionResult SamePage(const fs::path& fileA, int pageA, const fs::path& fileB, int pageB,
                                    int dpi) {
  ::testing::AssertionResult same = SameRaster(RenderPage(fileA, pageA, dpi), RenderPage(fileB, pageB, dpi));
  // On failure, the file names and page numbers are appended to the message about the raster
  // difference.
  if (!same)
    same << " (" << fileA.filename().string() << " page " << pageA << " vs " << fileB.filename().string()
         << " page " << pageB << ")";
  return same;
}

// Reads the outline tree through qpdf's JSON and lists each item with its title, depth and the
// target that ItemTarget resolves.
std::vector<OutlineTarget> OutlineTargets(const fs::path& file) {
  const QpdfObjectView view(file, {"qpdf", "pages"});
  std::vector<OutlineTarget> items;
  // Depth first: an item, its children, then its next sibling. Each object is visited once.
  std::vector<std::pair<const Json*, int>> pending;
  if (const Json* outlines = view.Get(view.Catalog(), "/Outlines");
      outlines != nullptr && outlines->type == Json::jObject)
    if (const Json* first = outlines->Find("/First"); first != nullptr) pending.emplace_back(first, 0);
  std::unordered_set<const Json*> seen;
  while (!pending.empty()) {
    const auto [link, level] = pending.back();
    pending.pop_back();
    const Json* item = view.Resolve(link);
    // Unresolvable or non-dictionary entries are skipped. The seen set drops an item met again, so
    // a /Next or /First that loops back ends the walk instead of repeating it.
    if (item == nullptr || item->type != Json::jObject || !seen.insert(item).second) continue;
    const Json* title = view.Get(item, "/Title");
    items.push_back({title != nullptr ? JsonStringText(*title) : "", level, view.ItemTarget(item)});
    // /Next is pushed before /First, so the children pop first: A with child A1 and sibling B
    // yields A at level 0, then A1 at 1, then B at 0.
    if (const Json* next = item->Find("/Next"); next != nullptr) pending.emplace_back(next, level);
    if (const Json* child = item->Find("/First"); child != nullptr) pending.emplace_back(child, level + 1);
  }
  return items;
}

// Gives one inner list per page in page order, empty for a page without /Annots, so index k is
// page k + 1. Only /Link annotations count, each recorded by the target ItemTarget resolves.
std::vector<std::vector<int>> LinkTargets(const fs::path& file) {
  const QpdfObjectView view(file, {"qpdf", "pages"});
  std::vector<std::vector<int>> pages;
  for (const auto& reference : view.PageObjects()) {
    std::vector<int>& targets = pages.emplace_back();
    const Json* annots = view.Get(view.Object(reference), "/Annots");
    if (annots == nullptr || annots->type != Json::jArray) continue;
    for (const auto& entry : annots->items) {
      const Json* subtype = view.Get(&entry, "/Subtype");
      if (subtype != nullptr && subtype->text == "/Link") targets.push_back(view.ItemTarget(&entry));
    }
  }
  return pages;
}

// Reads qpdf's acroform JSON; a file without a form gives an empty list. A field whose entry lacks
// a numeric pageposfrom1 keeps the page value FormField starts with.
std::vector<FormField> FormFields(const fs::path& file) {
  const QpdfObjectView view(file, {"acroform"});
  std::vector<FormField> fields;
  const Json* acroform = view.Root().Find("acroform");
  const Json* list = acroform != nullptr ? acroform->Find("fields") : nullptr;
  if (list == nullptr) return fields;
  for (const auto& entry : list->items) {
    FormField field;
    if (const Json* name = entry.Find("fullname"); name != nullptr) field.fullName = name->text;
    if (const Json* value = entry.Find("value"); value != nullptr) field.value = JsonStringText(*value);
    if (const Json* page = entry.Find("pageposfrom1"); page != nullptr && page->type == Json::jNumber)
      ParseNumber(page->text, field.page);
    fields.push_back(field);
  }
  return fields;
}

// Lists the trailer's /Info entries whose values resolve to strings, keyed without the leading
// slash, e.g. /Title becomes Title. Values whose text begins with a slash are left out.
std::map<std::string, std::string> InformationEntries(const fs::path& file, const std::string& password) {
  const QpdfObjectView view(file, {"qpdf"}, password);
  std::map<std::string, std::string> entries;
  const Json* info = view.Get(view.Trailer(), "/Info");
  if (info == nullptr || info->type != Json::jObject) return entries;
  for (const auto& [key, value] : info->members) {
    const Json* text = view.Resolve(&value);
    if (text != nullptr && text->type == Json::jString && text->text.rfind("/", 0) != 0)
      entries[key.substr(1)] = JsonStringText(*text);
  }
  return entries;
}

// Runs exiftool with -a to keep duplicate tags, -s -s for bare tag names and -G1 for bracketed
// group names. The caller's group arguments follow, then the password when one is given.
std::vector<std::pair<std::string, std::string>> ExifToolTags(const fs::path& file,
                                                              const std::vector<std::string>& groups,
                                                              const std::string& password) {
  std::vector<std::string> argv{"exiftool", "-a", "-s", "-s", "-G1"};
  argv.insert(argv.end(), groups.begin(), groups.end());
  if (!password.empty()) argv.insert(argv.end(), {"-password", password});
  argv.push_back(file.string());
  std::vector<std::pair<std::string, std::string>> tags;
  std::istringstream lines(RunExpecting(argv, {0}).out);
  for (std::string line; std::getline(lines, line);) {
    // "[Group] Tag: value"; an empty value leaves no blank after the colon.
    const size_t colon = line.find(':', line.find(']'));
    if (line.empty() || line[0] != '[' || colon == std::string::npos) continue;
    // The value starts one past the colon, or two when a blank follows, e.g. "[XMP-dc] Title: Doc"
    // gives key "[XMP-dc] Title" and value "Doc". The colon is searched for only after ']', so a
    // colon inside the group cannot split the line.
    const size_t value = colon + (colon + 1 < line.size() && line[colon + 1] == ' ' ? 2 : 1);
    tags.emplace_back(line.substr(0, colon), line.substr(value));
  }
  return tags;
}

// Maps each /Info key to the XMP tags, in exiftool's "[Group] Tag" form, that state the same value
// in a metadata packet; Producer has only one such tag.
const std::vector<PacketMirror>& PacketMirrors() {
  static const std::vector<PacketMirror> mirrors = {
      {"Title", {"[XMP-dc] Title", "[XMP-pdf] Title"}},
      {"Author", {"[XMP-dc] Creator", "[XMP-pdf] Author"}},
      {"Subject", {"[XMP-dc] Description", "[XMP-pdf] Subject"}},
      {"Keywords", {"[XMP-pdf] Keywords", "[XMP-dc] Subject"}},
      {"Creator", {"[XMP-xmp] CreatorTool", "[XMP-pdf] Creator"}},
      {"Producer", {"[XMP-pdf] Producer"}},
      {"CreationDate", {"[XMP-xmp] CreateDate", "[XMP-pdf] CreationDate"}},
      {"ModDate", {"[XMP-xmp] ModifyDate", "[XMP-pdf] ModDate"}},
  };
  return mirrors;
}

// A tag states the mirror when it equals it or extends it with a hyphen suffix, e.g. "[XMP-dc]
// Title-fr" matches "[XMP-dc] Title" while "[XMP-dc] Titles" does not.
bool StatesMirror(const std::string& tag, const std::string& mirrorTag) {
  return tag == mirrorTag || tag.rfind(mirrorTag + "-", 0) == 0;
}

// True when the tag states any mirror tag of any /Info key.
bool MirrorsInformation(const std::string& tag) {
  for (const PacketMirror& mirror : PacketMirrors())
    for (const std::string& mirrorTag : mirror.tags)
      if (StatesMirror(tag, mirrorTag)) return true;
  return false;
}

// Prints, e.g., {media [0 0 612 792] crop [0 0 612 792] rotate 90} for assertion messages.
std::ostream& operator<<(std::ostream& out, const PageGeometry& page) {
  const auto box = [&](const Box& b) {
    out << "[" << b.left << " " << b.bottom << " " << b.right << " " << b.top << "]";
  };
  out << "{media ";
  box(page.mediaBox);
  out << " crop ";
  box(page.cropBox);
  return out << " rotate " << page.rotate << "}";
}

std::ostream& operator<<(std::ostream& out, const PageSize& size) {
  return out << size.width << "x" << size.height;
}

// Prints, e.g., {"Intro" level 1 page 3}.
std::ostream& operator<<(std::ostream& out, const OutlineTarget& item) {
  return out << "{\"" << item.title << "\" level " << item.level << " page " << item.page << "}";
}

// Prints, e.g., {address.city = "Paris" page 2}.
std::ostream& operator<<(std::ostream& out, const FormField& field) {
  return out << "{" << field.fullName << " = \"" << field.value << "\" page " << field.page << "}";
}

}  // namespace pdforacle
