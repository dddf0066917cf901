// One error policy: every engine exception derives from the engine's base, and the API turns
// what the engine raised into its codes, with a broken invariant of the engine told apart from
// failures of the input, the output and the system.
#include "engine/api/EngineFailureCode.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/api/TZentaPDF.h"
#include "engine/base/EngineExceptions.h"
#include "engine/crypto/EDCP_hash.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/direct/DirectAccessTestFiles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

using apitest::FolderNames;
using apitest::W;

static_assert(std::is_base_of_v<Exception, EFCreateError> && std::is_base_of_v<Exception, EReadError> &&
              std::is_base_of_v<Exception, EWriteError> && std::is_base_of_v<Exception, EOSError> &&
              std::is_base_of_v<Exception, EConvertError> && std::is_base_of_v<Exception, EZlibError>);
static_assert(std::is_base_of_v<EInternalError, EListError> && std::is_base_of_v<EInternalError, EDCP_hash>);

// A way the engine can fail, raised inside a handler, and the code it must give.
struct Failure {
  const char* name;
  std::function<void()> raise;
  TZentaPDFErrorCode expected;  // when the step's own code is zecOutputNotWritten
};

const std::vector<Failure>& Failures() {
  static const std::vector<Failure> failures = {
      {"a write that failed", [] { throw EWriteError("Stream write error"); }, zecOutputNotWritten},
      {"a file that could not be made", [] { throw EFCreateError(); }, zecOutputNotWritten},
      {"a system call that failed", [] { throw EOSError("No space left on device"); }, zecOutputNotWritten},
      {"memory that ran out", [] { throw std::bad_alloc(); }, zecOutputNotWritten},
      {"an engine invariant", [] { throw EInternalError("A join changed an object written already"); },
       zecInternalError},
      {"an index the engine had to keep valid", [] { throw EListError("List index out of bounds (3)"); },
       zecInternalError},
      {"a hash used out of turn", [] { throw EDCP_hash(); }, zecInternalError},
      {"an exception that is not the engine's", [] { throw std::out_of_range("vector"); }, zecInternalError},
      {"something that is no exception class", [] { throw 42; }, zecInternalError},
  };
  return failures;
}

TEST(EngineFailureCodeTest, EachFailureGetsTheStepsCodeOrTheInternalOne) {
  for (const Failure& f : Failures()) {
    for (const TZentaPDFErrorCode step : {zecOutputNotWritten, zecInputNotLoaded}) {
      TZentaPDFErrorCode code = zecNone;
      try {
        f.raise();
      } catch (...) {
        code = CodeOfCurrentFailure(step);
      }
      EXPECT_EQ(code, f.expected == zecInternalError ? zecInternalError : step) << f.name;
    }
  }
  // Asked outside a handler, the caller itself is at fault.
  EXPECT_EQ(CodeOfCurrentFailure(zecOutputNotWritten), zecInternalError);
}

std::string TwoPages() {
  testfiles::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 200] >>");
  pdf.Object(3, "<< /Type /Page /Parent 2 0 R >>");
  pdf.Object(4, "<< /Type /Page /Parent 2 0 R >>");
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 5 /Root 1 0 R"));
  return pdf.bytes;
}

TEST(EngineFailureCodeTest, SplitAndJoinsReportAFailureWhileWritingByItsKind) {
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "in.pdf", TwoPages());
  testenv::WriteFile(dir / "out.pdf", "the old target");
  const auto before = FolderNames(dir.Path());
  struct Job {
    const char* name;
    int32_t resultOnFailure;  // the split has accepted its input by then
    std::function<int32_t(TZentaPDF&)> run;
  } jobs[] = {
      {"split", 1,
       [&](TZentaPDF& pdf) {
         return pdf.ExtractFilePages(W(dir / "in.pdf"), u"", W(dir / "out.pdf"), u"1-2");
       }},
      {"join", 0,
       [&](TZentaPDF& pdf) {
         return pdf.MergeFiles(W(dir / "in.pdf"), W(dir / "in.pdf"), W(dir / "out.pdf"));
       }},
      {"list join", 0,
       [&](TZentaPDF& pdf) {
         pdf.AddToFileList(u"list", W(dir / "in.pdf"));
         pdf.AddToFileList(u"list", W(dir / "in.pdf"));
         return pdf.MergeFileList(u"list", W(dir / "out.pdf"));
       }},
  };
  for (const Job& job : jobs) {
    // Without a failure the job writes its output.
    {
      TZentaPDF pdf;
      EXPECT_GT(job.run(pdf), 0) << job.name;
      EXPECT_EQ(pdf.LastErrorCode(), zecNone) << job.name;
      EXPECT_NE(testenv::ReadFile(dir / "out.pdf"), "the old target") << job.name;
      testenv::WriteFile(dir / "out.pdf", "the old target");
    }
    for (const Failure& f : Failures()) {
      SCOPED_TRACE(testing::Message() << job.name << ": " << f.name);
      TZentaPDF pdf;
      // The first progress report, made while the output is being written, fails.
      bool raised = false;
      pdf.SetOnProgress([&](int32_t) {
        if (raised) return;
        raised = true;
        f.raise();
      });
      EXPECT_EQ(job.run(pdf), job.resultOnFailure);
      EXPECT_TRUE(raised);
      EXPECT_EQ(pdf.LastErrorCode(), f.expected);
      EXPECT_EQ(testenv::ReadFile(dir / "out.pdf"), "the old target");
      EXPECT_EQ(FolderNames(dir.Path()), before);
    }
  }
}

}  // namespace
}  // namespace zenta
