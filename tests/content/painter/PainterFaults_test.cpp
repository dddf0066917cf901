// Drawing that fails half-way (here: an allocation that fails at every point in turn) leaves a
// stream the readers still accept: the text object the failed drawing opened is ended before the
// lines that undo a rotation, so no "cm" stands inside "BT" ... "ET" and every rotation is undone.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

#include "tests/content/painter/PainterTestSupport.h"

namespace {

// The allocations still to succeed before one fails; below 0 none fails. One fault, then the
// program allocates as usual again.
std::atomic<long> gAllocationsBeforeFault{-1};

}  // namespace

// Every plain allocation function of the program, so that each block is freed by its pair.
// GCC pairs an inlined delete with the library's new, not this one, and warns of the free below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  long left = gAllocationsBeforeFault.load();
  while (left >= 0 && !gAllocationsBeforeFault.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

using zenta::TPDFPainter;

struct FaultCase {
  const char* name;
  std::function<void(TPDFPainter&)> draw;
};

TEST(PainterFaults, RotatedDrawingEndsItsTextBeforeTurningBack) {
  auto font = paintertest::FixedFont();
  const contentcheck::Resources resources{{"F1"}, {}, {}};
  const FaultCase cases[] = {
      {"rotated text", [](TPDFPainter& p) { p.DrawRotatedWideText(100, 200, 30, u"ABC DEF"); }},
      {"rotated lines",
       [](TPDFPainter& p) { p.DrawRotatedMultiLineWideText(100, 200, -45, u"|", u"AB|CD"); }},
      {"rotated box",
       [](TPDFPainter& p) { p.DrawRotatedWideTextBox(50, 250, 200, 100, 90, u"AB CD EF GH", 0, u""); }},
      {"spaced text",
       [](TPDFPainter& p) {
         p.DrawSpacedText(100, 200, 450, "ABCD", {10, 12, 14});
       }},
  };
  auto drawn = [&](const FaultCase& c, long fault, bool& completed) {
    TPDFPainter painter;
    painter.PDFPrecNum = 4;
    painter.SelectFont(font.get(), 12);
    gAllocationsBeforeFault = fault;
    completed = false;
    try {
      c.draw(painter);
      completed = true;
    } catch (const std::bad_alloc&) {
    }
    gAllocationsBeforeFault = -1;
    return painter.GetSource();
  };
  for (const FaultCase& c : cases) {
    bool completed = false;
    const std::string whole = drawn(c, -1, completed);
    ASSERT_TRUE(completed) << c.name;
    int faultsInsideText = 0;
    for (long fault = 0; fault < 100000; ++fault) {
      const std::string written = drawn(c, fault, completed);
      if (completed) break;
      EXPECT_TRUE(contentcheck::WellFormedContent(written, resources)) << c.name << ", fault " << fault;
      // A fault between two lines leaves the lines before it. Any other leaves the rotation undone
      // at the end, and a text object it opened ended before that.
      if (written == "\n" || whole.starts_with(written)) continue;
      EXPECT_TRUE(written.ends_with(" cm\n")) << c.name << ", fault " << fault << ":\n" << written;
      const size_t textObject = written.rfind("BT\n");
      if (textObject == std::string::npos) continue;
      ++faultsInsideText;
      const size_t textEnd = written.find("ET\n", textObject);
      ASSERT_NE(textEnd, std::string::npos) << c.name << ", fault " << fault << ":\n" << written;
      EXPECT_NE(written.find(" cm\n", textEnd), std::string::npos) << c.name << ", fault " << fault;
    }
    EXPECT_TRUE(completed) << c.name;
    // The faults reached the drawing inside the text object, not only the lines around it.
    EXPECT_GT(faultsInsideText, 0) << c.name;
  }
}

}  // namespace
