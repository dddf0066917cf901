// Named file lists: list names go through the ANSI code page, file names come back exactly.
#include <gtest/gtest.h>

#include <vector>

#include "tests/api/ApiTestSupport.h"

namespace zenta {
namespace {

using apitest::TZentaPDFInside;
using Names = std::vector<WideString>;

Names ListOf(const TZentaPDFInside& pdf, const WideString& list) {
  Names names;
  EXPECT_TRUE(pdf.FileListNames(list, names));
  return names;
}

TEST(ZentaPDFFileListsTest, NamesMatchAsTheyDoInTheCodePage) {
  TZentaPDFInside pdf;
  EXPECT_EQ(pdf.AddToFileList(u"listname", u"a.pdf"), 1);
  EXPECT_EQ(pdf.AddToFileList(u"ListName", u"b.pdf"), 1);    // ASCII case is ignored
  EXPECT_EQ(pdf.AddToFileList(u"list\u00E9", u"c.pdf"), 1);  // é and É are two lists
  EXPECT_EQ(pdf.AddToFileList(u"list\u00C9", u"d.pdf"), 1);
  EXPECT_EQ(pdf.AddToFileList(u"\u65E5", u"e.pdf"), 1);  // both become "?" in the code page
  EXPECT_EQ(pdf.AddToFileList(u"\u672C", u"f.pdf"), 1);
  EXPECT_EQ(ListOf(pdf, u"LISTNAME"), (Names{u"a.pdf", u"b.pdf"}));
  EXPECT_EQ(ListOf(pdf, u"list\u00E9"), (Names{u"c.pdf"}));
  EXPECT_EQ(ListOf(pdf, u"list\u00C9"), (Names{u"d.pdf"}));
  EXPECT_EQ(ListOf(pdf, u"?"), (Names{u"e.pdf", u"f.pdf"}));
}

TEST(ZentaPDFFileListsTest, FileNamesKeepTheirOrderRepeatsAndEveryCharacter) {
  TZentaPDFInside pdf;
  const Names added = {
      u"/tmp/a.pdf",
      u"/tmp/a.pdf",      // a name added again is listed again
      u"\uFEFFlead.pdf",  // a leading byte-order mark is part of the name
      u"caf\u00E9 \u20AC.pdf",
      u"\U0001F600.pdf",            // outside the basic plane
      u"x\uFDD0\uFFFE.pdf",         // noncharacters are valid in file names
      u"\uE705\uF800abcdefgh.pdf",  // looks like a length marker, is none here
  };
  for (const auto& name : added) pdf.AddToFileList(u"join", name);
  EXPECT_EQ(ListOf(pdf, u"join"), added);
}

TEST(ZentaPDFFileListsTest, ClearRemovesOnlyThatList) {
  TZentaPDFInside pdf;
  pdf.AddToFileList(u"one", u"a.pdf");
  pdf.AddToFileList(u"two", u"b.pdf");
  EXPECT_EQ(pdf.ClearFileList(u"ONE"), 1);
  Names names;
  EXPECT_FALSE(pdf.FileListNames(u"one", names));
  EXPECT_EQ(pdf.ClearFileList(u"one"), 0);
  EXPECT_EQ(pdf.ClearFileList(u"never"), 0);
  EXPECT_EQ(ListOf(pdf, u"two"), (Names{u"b.pdf"}));
  // A cleared list starts empty when it is used again.
  pdf.AddToFileList(u"one", u"c.pdf");
  EXPECT_EQ(ListOf(pdf, u"one"), (Names{u"c.pdf"}));
}

}  // namespace
}  // namespace zenta
