/*
 * Checks how wide file names split into directory, name and extension, and how the extension is
 * replaced, with only the forward slash as a separator.
 */
#include "engine/base/FileNameRoutines.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

TEST(FileNameRoutinesTest, SplitsNamesAtTheLastSlashOnly) {
  struct Case {
    std::u16string s, path, name, ext, withTxt;
  };
  // The extension starts at the last dot of the name part, so a dot-file's whole name is its
  // extension and "/home/.profile" becomes "/home/.txt". Backslashes and colons are ordinary
  // characters.
  const Case cases[] = {
      {u"/home/ann/report.pdf", u"/home/ann/", u"report.pdf", u".pdf", u"/home/ann/report.txt"},
      {u"report.v2.pdf", u"", u"report.v2.pdf", u".pdf", u"report.v2.txt"},
      {u"/data.d/README", u"/data.d/", u"README", u"", u"/data.d/README.txt"},
      {u"/tmp/", u"/tmp/", u"", u"", u"/tmp/.txt"},
      {u"notes.", u"", u"notes.", u".", u"notes.txt"},
      {u"/home/.profile", u"/home/", u".profile", u".profile", u"/home/.txt"},
      {u"C:\\Docs\\a.pdf", u"", u"C:\\Docs\\a.pdf", u".pdf", u"C:\\Docs\\a.txt"},
      {u"a:b/c:d", u"a:b/", u"c:d", u"", u"a:b/c:d.txt"},
      {u"/\u00E9t\u00E9/\u65E5\u672C.pdf", u"/\u00E9t\u00E9/", u"\u65E5\u672C.pdf", u".pdf",
       u"/\u00E9t\u00E9/\u65E5\u672C.txt"},
      {u"", u"", u"", u"", u".txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8FromWide(c.s));
    EXPECT_EQ(ExtractFilePathW(c.s), c.path);
    EXPECT_EQ(ExtractFileNameW(c.s), c.name);
    EXPECT_EQ(ExtractFileExtW(c.s), c.ext);
    EXPECT_EQ(ChangeFileExtW(c.s, u".txt"), c.withTxt);
  }
  // An empty new extension removes the old one.
  EXPECT_EQ(ChangeFileExtW(u"/a/b.pdf", u""), u"/a/b");
}

}  // namespace
}  // namespace zenta
