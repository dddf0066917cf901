// The API object itself: its error code and the progress reports of its jobs.
#include "engine/api/TZentaPDF.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/api/ApiTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

using apitest::TZentaPDFInside;
using apitest::W;

// The test sets FLastErrorCode directly, then runs both succeeding and failing operations, such as
// the copy of a missing file, and expects the code to stay as it was.
TEST(ZentaPDFTest, OperationsWithoutAnErrorCodeOfTheirOwnLeaveTheLastOne) {
  TZentaPDFInside pdf;
  EXPECT_EQ(pdf.LastErrorCode(), zecNone);
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "a.pdf", "%PDF-1.4");
  pdf.FLastErrorCode = zecInputDamaged;
  pdf.AddToFileList(u"listname", u"a.pdf");
  pdf.ClearFileList(u"listname");
  pdf.ClearFileList(u"listname");
  pdf.CopyFileChecked(W(dir / "a.pdf"), W(dir / "b.pdf"));
  pdf.CopyFileChecked(W(dir / "missing.pdf"), W(dir / "c.pdf"));
  pdf.SetTempPath(W(dir.Path()));
  pdf.TestTempPath();
  EXPECT_EQ(pdf.LastErrorCode(), zecInputDamaged);
}

std::vector<int32_t> Reports(TZentaPDF& pdf, const std::vector<int32_t>& steps) {
  std::vector<int32_t> seen;
  // The handler is cleared before returning, because the lambda holds a reference to seen, which
  // goes away when this function returns.
  pdf.SetOnProgress([&seen](int32_t percent) { seen.push_back(percent); });
  for (int32_t step : steps) pdf.ReportProgress(step);
  pdf.SetOnProgress(nullptr);
  return seen;
}

TEST(ZentaPDFTest, ProgressMapsStepsOntoTheJobAndReportsOnlyChanges) {
  struct Case {
    const char* what;
    double scale;
    int32_t offset, piece, count;
    std::vector<int32_t> steps, expected;
  };
  // Round half to even, traced: with scale 0.5, step 3 becomes 1.5 and then 2, and step 5 becomes
  // 2.5 and then 2 again, so it is dropped. In the second-half case, step 0 maps to 50, which
  // differs from the starting 0 and is therefore reported.
  const Case cases[] = {
      {"whole job; 0 is the starting value, repeats are dropped",
       1.0,
       0,
       1,
       1,
       {0, 1, 1, 2, 50, 50, 100},
       {1, 2, 50, 100}},
      {"halves round to even", 0.5, 0, 1, 1, {1, 3, 5, 7, 9}, {2, 4}},
      {"second half of a job", 0.5, 50, 1, 1, {0, 1, 3, 100}, {50, 52, 100}},
      {"piece 2 of 3", 1.0, 0, 2, 3, {0, 50, 100}, {33, 49, 66}},
      {"last quarter of piece 3 of 4", 0.25, 75, 3, 4, {0, 10, 100}, {68, 69, 75}},
      {"a count below 1 counts as 1", 1.0, 0, 1, 0, {30}, {30}},
  };
  for (const auto& c : cases) {
    TZentaPDF pdf;
    // Each case sets its mapping on a new object before Reports installs the handler.
    pdf.SetSubProgress(c.scale, c.offset);
    pdf.SetProgressPiece(c.piece, c.count);
    EXPECT_EQ(Reports(pdf, c.steps), c.expected) << c.what;
  }
}

TEST(ZentaPDFTest, ProgressDoneAlwaysReports100AndLeavesTheLastValue) {
  TZentaPDF pdf;
  std::vector<int32_t> seen;
  pdf.ReportProgress(40);  // no handler: nothing is reported and nothing remembered
  pdf.ReportProgressDone();
  pdf.SetOnProgress([&seen](int32_t percent) { seen.push_back(percent); });
  pdf.ReportProgress(40);
  pdf.ReportProgressDone();
  pdf.ReportProgressDone();
  pdf.ReportProgress(40);   // still the last value reported through ReportProgress
  pdf.ReportProgress(100);  // differs from 40, whatever Done reported
  // Traced: 40, then one 100 for each Done, then 100 from ReportProgress(100); the second
  // ReportProgress(40) is dropped because the remembered value is still 40.
  EXPECT_EQ(seen, (std::vector<int32_t>{40, 100, 100, 100}));
}

TEST(ZentaPDFTest, ResetProgressMakesStepsThePercentagesAgain) {
  TZentaPDF pdf;
  pdf.SetSubProgress(0.25, 75);
  pdf.SetProgressPiece(4, 5);
  // After the reset, each step is reported as its own percentage, whatever scale, offset and piece
  // came before.
  pdf.ResetProgress();
  EXPECT_EQ(Reports(pdf, {10, 90}), (std::vector<int32_t>{10, 90}));
}

}  // namespace
}  // namespace zenta
