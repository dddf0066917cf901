// A reference a file holds to a number past its table names nothing, and names nothing in every
// output made of the file: the objects a road makes (the metadata packet and information, the
// watermark's font and its maps, the encryption dictionary, a join's form, a split's stamp) are
// numbered past the table, where such a reference would otherwise lead. Checked through
// folivane-cli with qpdf, on a file of our own and on the inputs the fuzz targets met.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/api/CliRun.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfObjectView.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace {

namespace fs = std::filesystem;
using testjson::Json;

constexpr const char* kUserPassword = "u";

// Two pages with text, /Size 7: page 1's /Annots names 7 to 14, the first numbers past the table,
// page 2's names 40; the trailer names 15.
std::string FileWithReferencesPastTheTable() {
  testpdf::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  std::string annots;
  for (int number = 7; number <= 14; ++number) annots += std::to_string(number) + " 0 R ";
  pdf.Object(3,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R /Resources << /Font << "
             "/F1 6 0 R >> >> /Annots [" +
                 annots + "] >>");
  pdf.Object(4,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R /Resources << /Font << "
             "/F1 6 0 R >> >> /Annots [40 0 R] >>");
  const std::string text = "BT /F1 24 Tf 20 100 Td (Hello) Tj ET";
  pdf.Object(5, "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
  pdf.Object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 7 /Root 1 0 R /Extra 15 0 R"));
  return pdf.bytes;
}

// A road of the program through folivane-cli: its arguments for the input and the output.
struct Road {
  std::string name;
  std::vector<std::string> (*arguments)(const std::string& In, const std::string& Out);
  bool protects = false;
  bool needsTwoPages = false;
};

std::vector<Road> Roads() {
  return {
      {"finish --title",
       [](const std::string& In, const std::string& Out) -> std::vector<std::string> {
         return {"finish", In, Out, "--title", "T"};
       }},
      {"finish --text --title",
       [](const std::string& In, const std::string& Out) -> std::vector<std::string> {
         return {"finish", In, Out, "--text", "MARK", "--title", "T"};
       }},
      {"encrypt",
       [](const std::string& In, const std::string& Out) -> std::vector<std::string> {
         return {"encrypt", In, Out, "1", kUserPassword, "o"};
       },
       true},
      {"delete",
       [](const std::string& In, const std::string& Out) -> std::vector<std::string> {
         return {"delete", In, "", Out, "2"};
       },
       false, true},
      {"mergelist",
       [](const std::string& In, const std::string& Out) -> std::vector<std::string> {
         return {"mergelist", Out, In, In};
       }},
      {"merge",
       [](const std::string& In, const std::string& Out) -> std::vector<std::string> {
         return {"merge", In, In, Out};
       }},
      {"splitpages",
       [](const std::string& In, const std::string& Out) -> std::vector<std::string> {
         return {"splitpages", In, fs::path(Out).replace_extension("").string() + "%d.pdf"};
       }},
      {"extract",
       [](const std::string& In, const std::string& Out) -> std::vector<std::string> {
         return {"extract", In, "", Out, "1"};
       }},
      {"resave",
       [](const std::string& In, const std::string& Out) -> std::vector<std::string> {
         return {"resave", In, Out};
       }},
  };
}

// The objects an entry as written names (Entry itself, or each item of the array it is or leads
// to), by reference; nothing for a null or a reference to nothing.
std::vector<std::string> NamedObjects(const pdforacle::QpdfObjectView& View, const Json* Entry) {
  std::vector<std::string> named;
  if (Entry == nullptr) return named;
  const Json* array = View.Resolve(Entry);
  const std::vector<Json> items =
      array != nullptr && array->type == Json::jArray ? array->items : std::vector<Json>{*Entry};
  for (const Json& item : items) {
    const Json* target = View.Resolve(&item);
    if (target != nullptr && target->type != Json::jNull) named.push_back(item.text);
  }
  return named;
}

// Runs Road on In and checks every output it writes: qpdf finds nothing wrong, no page's /Annots
// names an object, and no trailer entry that named nothing in In names one (but those the roads
// write: /Root, /Info, /Encrypt, /ID).
void ExpectNothingNamed(const Road& Road, const fs::path& In, const fs::path& Dir) {
  SCOPED_TRACE(Road.name + " of " + In.filename().string());
  const pdforacle::QpdfObjectView source(In, {"qpdf", "pages"});
  std::vector<std::string> namingNothing;
  ASSERT_NE(source.Trailer(), nullptr);
  for (const auto& [key, value] : source.Trailer()->members)
    if (key != "/Root" && key != "/Info" && key != "/Encrypt" && key != "/ID" &&
        NamedObjects(source, &value).empty())
      namingNothing.push_back(key);
  std::string tag = Road.name;
  for (char& c : tag)
    if (c == ' ' || c == '-') c = '_';
  const fs::path out = Dir / (In.stem().string() + "-" + tag + ".pdf");
  const clirun::CliRun run = clirun::Run(Road.arguments(In.string(), out.string()));
  ASSERT_EQ(run.exitCode, 0) << run.said << run.report;
  std::vector<fs::path> outputs;
  for (const fs::directory_entry& entry : fs::directory_iterator(Dir))
    if (entry.path().filename().string().rfind(out.stem().string(), 0) == 0) outputs.push_back(entry.path());
  ASSERT_FALSE(outputs.empty());
  for (const fs::path& output : outputs) {
    SCOPED_TRACE(output.filename().string());
    const std::string password = Road.protects ? kUserPassword : "";
    const testenv::CommandResult check =
        testenv::RunCommand({"qpdf", "--check", "--password=" + password, output.string()});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    const pdforacle::QpdfObjectView view(output, {"qpdf", "pages"}, password);
    EXPECT_EQ(view.ReachFaults(), std::vector<std::string>{});
    if (!source.PageObjects().empty()) {
      ASSERT_FALSE(view.PageObjects().empty());
    }
    for (const std::string& page : view.PageObjects()) {
      const Json* dictionary = view.Object(page);
      ASSERT_NE(dictionary, nullptr) << page;
      EXPECT_EQ(NamedObjects(view, dictionary->Find("/Annots")), std::vector<std::string>{}) << page;
    }
    ASSERT_NE(view.Trailer(), nullptr);
    for (const std::string& key : namingNothing)
      EXPECT_EQ(NamedObjects(view, view.Trailer()->Find(key)), std::vector<std::string>{}) << key;
  }
  for (const fs::path& output : outputs) fs::remove(output);
}

TEST(ReferencesPastTheTable, NameNothingInTheOutputOfEveryRoad) {
  REQUIRE_CLI();
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  const fs::path in = dir / "past.pdf";
  testenv::WriteFile(in, FileWithReferencesPastTheTable());
  for (const Road& road : Roads()) ExpectNothingNamed(road, in, dir.Path());
}

TEST(ReferencesPastTheTable, NameNothingInTheOutputsOfTheFuzzFindings) {
  REQUIRE_CLI();
  REQUIRE_TOOL("qpdf");
  REQUIRE_FINDINGS();
  testenv::ScratchDir dir;
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(testenv::FindingsDir())) {
    if (entry.path().filename().string().find("-dangling-ref-") == std::string::npos) continue;
    ++files;
    const int pages = pdforacle::PageCount(entry.path());
    for (const Road& road : Roads())
      if (road.name.rfind("finish", 0) == 0 || road.name == "encrypt" || (road.name == "delete" && pages > 1))
        ExpectNothingNamed(road, entry.path(), dir.Path());
  }
  EXPECT_GT(files, 0);
}

}  // namespace
