/*
 * Tests the string list and its case-sensitive subclass: ordering and lookup under each case rule,
 * duplicate handling on sorted lists, splitting and joining text at line breaks, name=value
 * lookup, objects attached to items, and index checks. Out-of-range Insert, Put, Delete and
 * ExchangeItems do nothing, GetObject returns nullptr, and Get throws EListError. Saving writes
 * the same CRLF text that Text() returns.
 */
#include "engine/io/TZentaPDFStringList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/base/EngineExceptions.h"
#include "engine/io/TStream.h"
#include "engine/io/TZentaPDFCaseSensitiveStringList.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

// Copies the items out in list order so a whole list can be compared with one EXPECT_EQ.
std::vector<std::string> Items(const TZentaPDFStringList& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.Get(i));
  return items;
}

using Strings = std::vector<std::string>;

TEST(TZentaPDFStringListTest, SortedListsOrderAndFindByTheirCaseRule) {
  TZentaPDFStringList plain;
  TZentaPDFCaseSensitiveStringList exact;
  for (TZentaPDFStringList* list :
       {static_cast<TZentaPDFStringList*>(&plain), static_cast<TZentaPDFStringList*>(&exact)}) {
    // Sorting is turned on before adding, so each Add inserts in place; "A" sorts before "b" under
    // both rules, since 'A' is a smaller byte than 'b'.
    list->SetSorted(true);
    for (const char* s : {"b", "A", "c"}) list->Add(s);
    EXPECT_EQ(Items(*list), (Strings{"A", "b", "c"}));
  }
  EXPECT_EQ(plain.IndexOf("B"), 1);
  EXPECT_EQ(exact.IndexOf("B"), -1);
  EXPECT_EQ(exact.IndexOf("b"), 1);

  // Find gives the insertion position of a missing string.
  int index = -1;
  // "bb" follows "b", so the missing string would go at index 2; "0" goes first and "z" goes after
  // the end.
  EXPECT_FALSE(plain.Find("bb", index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(plain.Find("0", index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(plain.Find("z", index));
  EXPECT_EQ(index, 3);

  // Unsorted lists search linearly with the same rule; the first match wins.
  TZentaPDFCaseSensitiveStringList unsortedExact;
  TZentaPDFStringList unsortedPlain;
  for (const char* s : {"", "Bx", "bx", "BX"}) {
    unsortedExact.Add(s);
    unsortedPlain.Add(s);
  }
  EXPECT_EQ(unsortedExact.IndexOf("bx"), 2);
  EXPECT_EQ(unsortedExact.IndexOf("BX"), 3);
  EXPECT_EQ(unsortedExact.IndexOf(""), 0);
  EXPECT_EQ(unsortedExact.IndexOf("bX"), -1);
  // The plain list ignores case, so index 1 ("Bx") is the first match; index 0 holds the empty
  // string.
  EXPECT_EQ(unsortedPlain.IndexOf("bX"), 1);
}

TEST(TZentaPDFStringListTest, DuplicatesOnSortedLists) {
  struct Case {
    TDuplicates mode;
    Strings expected;
    int secondIndex;  // result of the second Add("a")
  };
  // Under dupIgnore, Add returns the index of the equal item already there and leaves the list as
  // it was.
  const Case cases[] = {
      {TDuplicates::dupIgnore, {"a", "b"}, 0},
      {TDuplicates::dupAccept, {"A", "a", "b"}, 0},  // inserted before the first equal item
      {TDuplicates::dupError, {"A", "a", "b"}, 0},   // no error: the duplicate is kept
  };
  for (const auto& c : cases) {
    TZentaPDFStringList list;
    list.SetDuplicates(c.mode);
    list.SetSorted(true);
    list.Add("a");
    list.Add("b");
    EXPECT_EQ(list.Add("A"), c.secondIndex);
    EXPECT_EQ(Items(list), c.expected);
  }
  // With dupAccept, Find lands on the first of several equal items.
  TZentaPDFStringList many;
  many.SetDuplicates(TDuplicates::dupAccept);
  many.SetSorted(true);
  // Sorted, the list reads a, k, k, k, k, z, so the first "k" is at index 1.
  for (const char* s : {"k", "a", "k", "k", "z", "k"}) many.Add(s);
  int index = -1;
  EXPECT_TRUE(many.Find("K", index));
  EXPECT_EQ(index, 1);
}

TEST(TZentaPDFStringListTest, TextSplitsAtEveryKindOfLineBreak) {
  struct Case {
    std::string text;
    Strings items;
  };
  // Empty text gives one empty item, and a final break adds no empty item. "\n\r" counts as two
  // breaks because only "\r\n" pairs up, and a NUL byte also breaks a line.
  const Case cases[] = {
      {"", {""}},
      {"x\n", {"x"}},
      {"a", {"a"}},
      {"ab\r\ncd", {"ab", "cd"}},
      {"ab\n\ncd", {"ab", "", "cd"}},
      {"ab\n\rcd", {"ab", "", "cd"}},
      {"ab\rcd\r", {"ab", "cd"}},
      {std::string("ab\0cd", 5), {"ab", "cd"}},
      {"\r\n", {""}},
      {"\n\nz", {"", "", "z"}},
  };
  for (const auto& c : cases) {
    TZentaPDFStringList list;
    // The item "old" must disappear, because SetText replaces the whole list.
    list.Add("old");
    list.SetText(c.text);
    EXPECT_EQ(Items(list), c.items) << "text: " << c.text;
  }
  TZentaPDFStringList list;
  EXPECT_EQ(list.Text(), "");
  list.SetText("one\ntwo");
  // Text() ends every item with "\r\n", the last one too, and gives "" for an empty list.
  EXPECT_EQ(list.Text(), "one\r\ntwo\r\n");
}

TEST(TZentaPDFStringListTest, ItemsObjectsAndNamesWithRangeChecks) {
  int first = 1, second = 2;
  TZentaPDFStringList list;
  // The name is the text before the first '=', so the value of this item keeps its second '=':
  // "Report=2024".
  list.AddObject("Title=Report=2024", &first);
  list.Add("plain");
  list.AddObject("author=Ann", &second);
  list.Insert(1, "inserted");
  // The list has 3 items here, so indices 9 and -1 are out of range and the insert is dropped
  // without an error.
  list.Insert(9, "ignored");
  list.Insert(-1, "ignored");
  EXPECT_EQ(Items(list), (Strings{"Title=Report=2024", "inserted", "plain", "author=Ann"}));

  // Name lookup ignores case, as the plain list's rule does.
  EXPECT_EQ(list.IndexOfName("title"), 0);
  EXPECT_EQ(list.GetValue("TITLE"), "Report=2024");
  EXPECT_EQ(list.GetValue("Author"), "Ann");
  EXPECT_EQ(list.GetValue("plain"), "");  // items without "=" have no name
  EXPECT_EQ(list.IndexOfObject(&second), 3);
  EXPECT_EQ(list.GetObject(0), &first);
  EXPECT_EQ(list.GetObject(7), nullptr);

  // Swapping two items also swaps the objects attached to them.
  list.ExchangeItems(0, 3);
  EXPECT_EQ(list.Get(0), "author=Ann");
  EXPECT_EQ(list.GetObject(0), &second);
  list.ExchangeItems(0, 99);  // out of range: nothing happens
  list.Put(1, "put");
  list.Put(4, "ignored");
  list.PutObject(1, &first);
  // After the swap and Put, the list is author, put, plain, Title; Delete(2) removes "plain", and
  // then -1 and 3 are out of range.
  list.Delete(2);
  list.Delete(-1);
  list.Delete(3);
  EXPECT_EQ(Items(list), (Strings{"author=Ann", "put", "Title=Report=2024"}));
  EXPECT_EQ(list.GetObject(1), &first);
  EXPECT_THROW(list.Get(3), EListError);
  EXPECT_THROW(list.Get(-1), EListError);

  TZentaPDFStringList copy;
  copy.AddStrings(list);
  // Only the three items present when the call starts are appended, giving 6; index 4 is the copy
  // of index 1 and keeps its object.
  copy.AddStrings(copy);  // adding a list to itself doubles it once
  EXPECT_EQ(copy.Count(), 6);
  EXPECT_EQ(copy.GetObject(4), &first);

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // Clear releases the storage as well as the items.
  EXPECT_EQ(list.Capacity(), 0);
}

TEST(TZentaPDFStringListTest, SortingALargeListAgreesWithByteOrder) {
  TZentaPDFCaseSensitiveStringList list;
  Strings expected;
  // 7919 leaves remainder 919 modulo 1000, which shares no factor with 1000, so the 500 strings
  // are all distinct; as bytes, "10" sorts before "9".
  for (int i = 0; i < 500; ++i) {
    std::string s = std::to_string((i * 7919) % 1000);
    list.Add(s);
    expected.push_back(s);
  }
  list.SetSorted(true);  // becoming sorted sorts
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Items(list), expected);
  // With no duplicates, the lower bound of expected[123] is 123, so IndexOf must find exactly that
  // slot.
  EXPECT_EQ(list.IndexOf(expected[123]),
            std::lower_bound(expected.begin(), expected.end(), expected[123]) - expected.begin());
}

TEST(TZentaPDFStringListTest, SavesLinesWithCrLf) {
  testenv::ScratchDir dir;
  TZentaPDFStringList list;
  list.SetText("first\nsecond");
  const auto file = dir / "lines.txt";
  // The old content is longer than the new text, so the check also shows that saving truncates the
  // file.
  testenv::WriteFile(file, "much longer old content of the file");
  list.SaveToFile(WideFromPath(file));
  EXPECT_EQ(testenv::ReadFile(file), "first\r\nsecond\r\n");

  TMemoryStream stream;
  list.SaveToStream(stream);
  // SaveToStream writes the same CRLF-terminated bytes that Text() returns.
  EXPECT_EQ(stream.DataString(), list.Text());
}

}  // namespace
}  // namespace zenta
