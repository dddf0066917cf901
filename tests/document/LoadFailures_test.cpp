// What the loader does when reading its input fails: an engine exception is a failed load, any
// other failure passes on to the caller; either way the document is left empty.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "engine/base/EngineExceptions.h"
#include "engine/document/TPDFDocument.h"
#include "engine/io/TStream.h"
#include "tests/document/DocumentTestSupport.h"

namespace zenta {
namespace {

// A stream over a good file whose reads fail with Raise.
class FailingStream : public TMemoryStream {
 public:
  FailingStream(std::string Data, std::function<void()> Raise)
      : TMemoryStream(std::move(Data)), raise_(std::move(Raise)) {}
  int64_t Read(void* Buffer, int64_t Count) override {
    raise_();
    return TMemoryStream::Read(Buffer, Count);
  }

 private:
  std::function<void()> raise_;
};

TEST(LoadFailuresTest, EngineExceptionsFailTheLoadAndOthersPassOn) {
  const std::string good =
      doctest::ClassicPdf({doctest::Plain(1, doctest::Obj(1, "<< /Type /Catalog /Pages 2 0 R >>")),
                           doctest::Plain(2, doctest::Obj(2, "<< /Type /Pages /Kids [ ] /Count 0 >>"))},
                          "/Root 1 0 R");
  struct Case {
    const char* name;
    std::function<void()> raise;
    bool passesOn;
  } cases[] = {
      {"a read error", [] { throw EReadError("Stream read error"); }, false},
      {"a system error", [] { throw EOSError("Input/output error"); }, false},
      {"an engine invariant", [] { throw EInternalError("broken"); }, false},
      {"memory that ran out", [] { throw std::bad_alloc(); }, true},
      {"not the engine's", [] { throw std::logic_error("fault"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(good, u""), TVRXLoadResult::lrOkay);
    ASSERT_GT(doc.GetObjCount(), 0);
    FailingStream stream(good, c.raise);
    if (c.passesOn) {
      EXPECT_ANY_THROW(doc.LoadFromStream(stream, u""));
    } else {
      EXPECT_EQ(doc.LoadFromStream(stream, u""), TVRXLoadResult::lrError);
    }
    EXPECT_EQ(doc.GetObjCount(), 0);
    EXPECT_TRUE(doc.Source().Empty());
  }
}

}  // namespace
}  // namespace zenta
