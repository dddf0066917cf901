// Output names, with a clock the test sets.
#include "app/core/OutputNaming.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;

// std::tm counts years from 1900 and months from 0, hence the subtractions. Every field not set
// here stays zero.
std::tm At(int Year, int Month, int Day, int Hour, int Minute, int Second) {
  std::tm when{};
  when.tm_year = Year - 1900;
  when.tm_mon = Month - 1;
  when.tm_mday = Day;
  when.tm_hour = Hour;
  when.tm_min = Minute;
  when.tm_sec = Second;
  return when;
}

// The clock always returns the same fixed moment, so timestamp names can be predicted. The
// overwrite prompt records each name it is shown and replies with answer.
struct Naming {
  NamingContext context;
  std::vector<std::string> asked;
  bool answer = true;
  Naming(const std::string& SavePath, int Mode, const std::string& DefaultFolder) {
    context.savePath = SavePath;
    context.sameNameMode = Mode;
    context.defaultOutputFolder = DefaultFolder;
    context.now = [] { return At(2024, 1, 31, 9, 30, 0); };
    // The lambda captures this, so asked and answer belong to the Naming object that built the
    // context.
    context.confirmOverwrite = [this](const std::string& Name) {
      asked.push_back(Name);
      return answer;
    };
  }
};

void Touch(const fs::path& File) { testenv::WriteFile(File, "x"); }

// The stamp is year, month, day, hour, minute and second, each zero-padded to a fixed width, then
// ".pdf". For example, 23:05:09 becomes 230509.
TEST(OutputNaming, TimeStampNames) {
  EXPECT_EQ(TimeStampFileName(At(2024, 1, 31, 9, 30, 0)), "20240131093000.pdf");
  EXPECT_EQ(TimeStampFileName(At(1999, 12, 1, 23, 5, 9)), "19991201230509.pdf");
}

// The last four characters count as the extension even without a dot. A name shorter than four
// gets the text in front. In "bericht.pdfü" the four are "pdfü", counted as characters rather than
// bytes.
TEST(OutputNaming, InsertedTextGoesBeforeTheLastFourCharacters) {
  EXPECT_EQ(InsertBeforeExtension("report.pdf", "_1-2"), "report_1-2.pdf");
  EXPECT_EQ(InsertBeforeExtension("a.pdf", "_1"), "a_1.pdf");
  EXPECT_EQ(InsertBeforeExtension("abc", "_1"), "_1abc");
  EXPECT_EQ(InsertBeforeExtension("", "_1"), "_1");
  EXPECT_EQ(InsertBeforeExtension("bericht.pdfü", "_1"), "bericht._1pdfü");  // characters, not bytes
}

// A free name comes back as it is. A taken one gains _1, then _2 and so on before the extension,
// and the first free number wins.
TEST(OutputNaming, UniqueNamesCountFromTheNameGiven) {
  testenv::ScratchDir dir;
  const std::string name = (dir / "a.pdf").string();
  EXPECT_EQ(MakeUniqueFileName(name), name);
  Touch(name);
  EXPECT_EQ(MakeUniqueFileName(name), (dir / "a_1.pdf").string());
  Touch(dir / "a_1.pdf");
  EXPECT_EQ(MakeUniqueFileName(name), (dir / "a_2.pdf").string());
}

// In a folder, the name is the source's file name plus "_" and the range. While that name is free,
// every mode gives it and nobody is asked.
TEST(OutputNaming, SplitEveryNamesInAFolder) {
  testenv::ScratchDir dir;
  const std::string out = dir.Path().string();
  for (int mode : {0, 1, 2, -1}) {
    Naming naming(out, mode, "/nowhere/");
    EXPECT_EQ(SplitEveryOutputFileName(naming.context, "/in/a.pdf", "1-2"), out + "/a_1-2.pdf");
    EXPECT_EQ(SplitEveryOutputFileName(naming.context, "/in/a.pdf", "5-5"), out + "/a_5-5.pdf");
    EXPECT_TRUE(naming.asked.empty());
  }
  Touch(dir / "a_1-2.pdf");
  {
    // A trailing slash is not doubled, and a source given without a folder still works.
    Naming naming(out + "/", 0, "");
    EXPECT_EQ(SplitEveryOutputFileName(naming.context, "a.pdf", "1-2"), out + "/a_1-2.pdf");
  }
  {
    // Mode 1 numbers the taken name, as MakeUniqueFileName does.
    Naming naming(out, 1, "");
    EXPECT_EQ(SplitEveryOutputFileName(naming.context, "/in/a.pdf", "1-2"), out + "/a_1-2_1.pdf");
    Touch(dir / "a_1-2_1.pdf");
    EXPECT_EQ(SplitEveryOutputFileName(naming.context, "/in/a.pdf", "1-2"), out + "/a_1-2_2.pdf");
  }
  // Mode 2 asks once about the taken name and returns it only on a yes; a no gives an empty name.
  for (bool yes : {true, false}) {
    Naming naming(out, 2, "");
    naming.answer = yes;
    EXPECT_EQ(SplitEveryOutputFileName(naming.context, "/in/a.pdf", "1-2"), yes ? out + "/a_1-2.pdf" : "");
    EXPECT_EQ(naming.asked, std::vector<std::string>{out + "/a_1-2.pdf"});
  }
  // With mode -1, a taken name gives nothing.
  Naming none(out, -1, "");
  EXPECT_EQ(SplitEveryOutputFileName(none.context, "/in/a.pdf", "1-2"), "");
  // A save path that is not a folder names nothing.
  Naming file((dir / "a_1-2.pdf").string(), 0, "");
  EXPECT_EQ(SplitEveryOutputFileName(file.context, "/in/a.pdf", "3-4"), "");
  Naming missing((dir / "nope").string(), 0, "");
  EXPECT_EQ(SplitEveryOutputFileName(missing.context, "/in/a.pdf", "3-4"), "");
}

// A folder save path gets the timestamp name. A taken timestamp name is numbered even under mode
// -1.
TEST(OutputNaming, JoinNames) {
  testenv::ScratchDir dir;
  const std::string out = dir.Path().string();
  {
    Naming naming(out, -1, "");
    EXPECT_EQ(JoinOutputFileName(naming.context), out + "/20240131093000.pdf");
    Touch(dir / "20240131093000.pdf");
    EXPECT_EQ(JoinOutputFileName(naming.context), out + "/20240131093000_1.pdf");
  }
  const std::string target = (dir / "x.pdf").string();
  Touch(target);
  {
    // A file save path is the target itself, and the same-name modes apply to it: 0 overwrites, 2
    // asks, -1 refuses. Mode 1 instead numbers the timestamp name in the file's folder, giving _1
    // because the plain timestamp file exists.
    Naming naming(target, 0, "");
    EXPECT_EQ(JoinOutputFileName(naming.context), target);
  }
  {
    Naming naming(target, 1, "");
    EXPECT_EQ(JoinOutputFileName(naming.context), out + "/20240131093000_1.pdf");
  }
  for (bool yes : {true, false}) {
    Naming naming(target, 2, "");
    naming.answer = yes;
    EXPECT_EQ(JoinOutputFileName(naming.context), yes ? target : "");
    EXPECT_EQ(naming.asked, std::vector<std::string>{target});
  }
  {
    Naming naming(target, -1, "");
    EXPECT_EQ(JoinOutputFileName(naming.context), "");
  }
  {
    // Neither a file nor a folder: the default output folder, not made here.
    Naming naming((dir / "no" / "such").string(), 0, out + "/Documents/Folivane/");
    // The default folder is only named in the result; its directories are not created.
    EXPECT_EQ(JoinOutputFileName(naming.context), out + "/Documents/Folivane/20240131093000.pdf");
    EXPECT_FALSE(fs::exists(dir / "Documents"));
  }
  // The default output folder is the given folder with "Folivane/" appended, ending in a slash.
  EXPECT_EQ(DefaultOutputFolder("/home/u/Documents"), "/home/u/Documents/Folivane/");
}

}  // namespace
}  // namespace folivane
