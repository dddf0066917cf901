// Dictionary, array and rectangle operations.
#include <gtest/gtest.h>

#include <string>

#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// Adding "A" again replaces its value but keeps its place before "B".
TEST(TPDFDictionaryTest, AddReplacesInPlaceAndIgnoresItself) {
  TPDFStructure arena;
  TPDFDictionary* dictionary = arena.NewDictionary();
  dictionary->Add("A", arena.NewNumeric(1));
  dictionary->Add("B", arena.NewNumeric(2));
  dictionary->Add("A", arena.NewString("x"));
  // A dictionary added to itself is ignored, so no /C appears.
  dictionary->Add("C", dictionary);
  EXPECT_EQ(dictionary->Output(), "<<\n/A (x)\n/B 2\n>>\n");
  // Indexes past either end give an entry whose key and value are both null.
  EXPECT_EQ(dictionary->GetEntry(5).Key, nullptr);
  EXPECT_EQ(dictionary->GetEntry(-1).Value, nullptr);
  EXPECT_EQ(dictionary->FindValueByKeyName("Z", false), nullptr);
}

TEST(TPDFDictionaryTest, TypedLookups) {
  TPDFStructure arena;
  auto* dictionary = PDFCast<TPDFDictionary>(
      arena.Decode("<< /Type /Page /N 2.5 /M 3.5 /S (bytes) /A [1 /x] /T 5 0 R /Bad (no) >>"));
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->DictType(), "Page");
  // Reals round half to even, so 2.5 gives 2 and 3.5 gives 4; a string such as /Bad gives the
  // default.
  EXPECT_EQ(dictionary->IntValue("N", -1), 2);  // halves to even
  EXPECT_EQ(dictionary->IntValue("M", -1), 4);
  EXPECT_EQ(dictionary->IntValue("Bad", -1), -1);
  EXPECT_EQ(dictionary->StringValue("Type"), "Page");
  EXPECT_EQ(dictionary->StringValue("S"), "bytes");
  // Names and strings come back without delimiters and arrays as their written text; a number
  // gives an empty text.
  EXPECT_EQ(dictionary->StringValue("A"), "[ 1 /x ]");
  EXPECT_EQ(dictionary->StringValue("N"), "");
  EXPECT_EQ(dictionary->StringValue("T"), "");  // no lookup handler
  auto* typeRef = PDFCast<TPDFDictionary>(arena.Decode("<< /Type 5 0 R >>"));
  // A /Type given by reference yields no type.
  EXPECT_EQ(typeRef->DictType(), "");
}

TEST(TPDFDictionaryTest, AssignAndAddDictWithinAndAcrossArenas) {
  TPDFStructure arena;
  TPDFDictionary* source = arena.NewDictionary();
  TPDFArray* shared = arena.NewIntArray({1, 2});
  source->Add("Box", shared);
  source->Add("Name", arena.NewName("N"));
  TPDFDictionary* target = arena.NewDictionary();
  target->Add("Old", arena.NewNull());
  // Assign drops every existing entry, so /Old is gone.
  target->Assign(source);
  EXPECT_EQ(target->Output(), "<<\n/Box [ 1 2 ]\n/Name /N\n>>\n");
  // Within one arena Assign shares the value objects instead of copying them.
  EXPECT_EQ(target->FindValueByKeyName("Box", false), shared);  // the same objects

  TPDFDictionary* merged = arena.NewDictionary();
  merged->Add("Name", arena.NewName("Kept"));
  // AddDict skips keys already present, so /Name stays /Kept and only /Box is added.
  merged->AddDict(source);
  EXPECT_EQ(merged->Output(), "<<\n/Name /Kept\n/Box [ 1 2 ]\n>>\n");

  TPDFStructure other;
  TPDFDictionary* copy = other.NewDictionary();
  copy->Add("Extra", other.NewBoolean(true));
  // Across arenas Assign copies the values into the target's arena and still drops the old /Extra.
  copy->Assign(source);
  EXPECT_EQ(copy->Output(), source->Output());
  TPDFObject* copiedBox = copy->FindValueByKeyName("Box", false);
  EXPECT_NE(copiedBox, shared);
  EXPECT_EQ(copiedBox->Owner(), &other);
  TPDFDictionary* fromOther = other.NewDictionary();
  fromOther->Add("Extra", other.NewBoolean(true));
  fromOther->AddDict(source);
  EXPECT_EQ(fromOther->Output(), "<<\n/Extra true\n/Box [ 1 2 ]\n/Name /N\n>>\n");
}

TEST(TPDFDictionaryTest, EntryRemovalKeepsObjectsAndRenameIsShared) {
  TPDFStructure arena;
  TPDFDictionary* first = arena.NewDictionary();
  TPDFDictionary* second = arena.NewDictionary();
  TPDFName* key = arena.NewName("Key");
  TPDFNumeric* value = arena.NewNumeric(1);
  // One key object is held by both dictionaries.
  first->AddEntry({key, value});
  second->AddEntry({key, arena.NewNumeric(2)});
  first->Add("Other", arena.NewNull());
  const int count = arena.ObjectCount();

  // Renaming changes the shared key object itself, so the second dictionary shows the new name
  // too.
  first->RenameKey("Key", "Renamed");
  EXPECT_EQ(second->Output(), "<<\n/Renamed 2\n>>\n");
  first->DeleteEntryByKeyName("Renamed");
  EXPECT_EQ(first->Output(), "<<\n/Other null\n>>\n");
  first->RemoveKeys();
  EXPECT_EQ(first->Count(), 0);
  second->Clear();
  EXPECT_EQ(second->Count(), 0);
  // RemoveKeys and Clear empty the dictionaries but leave every object in the arena.
  EXPECT_EQ(arena.ObjectCount(), count);
  // Nothing holds them any more, so they may leave now.
  arena.RemoveObject(value);
  arena.RemoveObject(key);
  EXPECT_EQ(arena.ObjectCount(), count - 2);
}

TEST(TPDFArrayTest, EditingOperations) {
  TPDFStructure arena;
  TPDFArray* array = arena.NewIntArray({0, 1, 2, 3});
  // Inserting at the count appends, giving [0 1 2 3 4]; an index of 9 or -1 is ignored, so only -1
  // is added at the front.
  array->Insert(4, arena.NewNumeric(4));
  array->Insert(0, arena.NewNumeric(-1));
  array->Insert(9, arena.NewNumeric(99));
  array->Insert(-1, arena.NewNumeric(99));
  EXPECT_EQ(array->Output(), "[ -1 0 1 2 3 4 ]");

  // Move takes the item at the first index to the second: -1 goes from the front to the end, then
  // "4" from index 4 to index 1; index 6 is past the end, so the last move changes nothing.
  array->Move(0, 5);
  EXPECT_EQ(array->Output(), "[ 0 1 2 3 4 -1 ]");
  array->Move(4, 1);
  EXPECT_EQ(array->Output(), "[ 0 4 1 2 3 -1 ]");
  array->Move(0, 6);
  EXPECT_EQ(array->Output(), "[ 0 4 1 2 3 -1 ]");

  // Replace puts /x at index 1 and ReplaceNoKill puts /y at index 2; Replace at 6 and Delete at -1
  // are out of range, and Delete(5) removes the trailing -1.
  array->Replace(1, arena.NewName("x"));
  array->ReplaceNoKill(2, arena.NewName("y"));
  array->Replace(6, arena.NewNull());
  array->Delete(-1);
  array->Delete(5);
  EXPECT_EQ(array->Output(), "[ 0 /x /y 2 3 ]");
  EXPECT_EQ(array->GetItem(5), nullptr);

  TPDFNumeric* lookalike = arena.NewNumeric(2);
  array->DeleteObj(lookalike, false);  // not an item: nothing
  EXPECT_EQ(array->Count(), 5);
  array->DeleteObj(lookalike, true);  // same text: the first "2" goes
  EXPECT_EQ(array->Output(), "[ 0 /x /y 3 ]");
  array->DeleteObj(array->GetItem(0), false);
  EXPECT_EQ(array->Output(), "[ /x /y 3 ]");

  // Matching compares written text, so a name matches only with its slash.
  EXPECT_TRUE(array->HasMatchingChild("/y"));
  EXPECT_FALSE(array->HasMatchingChild("y"));
  EXPECT_EQ(array->ItemIndexMatch(arena.NewNumeric(3)), 2);
  EXPECT_EQ(array->ItemIndexMatch(arena.NewNumeric(4)), -1);
  // An empty array counts as all numeric.
  EXPECT_FALSE(array->AllItemsNumeric());
  EXPECT_TRUE(arena.NewArray()->AllItemsNumeric());
  EXPECT_TRUE(arena.NewDoubleArray({0.5, 2})->AllItemsNumeric());

  array->ReserveItems(50);
  EXPECT_GE(array->Reserved(), 50);
  array->Clear();
  EXPECT_EQ(array->Output(), "[ ]");
  // Clear also gives up the reserved room.
  EXPECT_EQ(array->Reserved(), 0);
}

TEST(TPDFRectangleTest, NormalisesCornersAndWritesThrough) {
  TPDFStructure arena;
  // The corners are stored in reverse order, yet the getters report the normalised left 0, bottom
  // 0, right 612 and top 792.
  TPDFArray* box = arena.NewIntArray({612, 792, 0, 0});
  TPDFRectangle rectangle(box);
  ASSERT_TRUE(rectangle.IsRectangle());
  EXPECT_EQ(rectangle.Left(), 0);
  EXPECT_EQ(rectangle.Bottom(), 0);
  EXPECT_EQ(rectangle.Right(), 612);
  EXPECT_EQ(rectangle.Top(), 792);
  EXPECT_EQ(rectangle.GetDimension(TPDFDimension::pdWidth), 612);
  EXPECT_EQ(rectangle.GetDimension(TPDFDimension::pdHeight), 792);
  // Setters write to the slot that holds that side: 800.25 replaces 792 at index 1 and 10 replaces
  // 0 at index 2, so the width becomes 612 - 10 = 602.
  rectangle.SetTop(800.25);
  rectangle.SetLeft(10);
  EXPECT_EQ(box->Output(), "[ 612 800.25 10 0 ]");
  EXPECT_EQ(rectangle.Width(), 602);

  // Fewer than four items, a non-numeric item or no array at all is not a rectangle.
  EXPECT_FALSE(TPDFRectangle(arena.NewIntArray({1, 2, 3})).IsRectangle());
  EXPECT_FALSE(TPDFRectangle(PDFCast<TPDFArray>(arena.Decode("[0 0 1 /x]"))).IsRectangle());
  EXPECT_FALSE(TPDFRectangle(nullptr).IsRectangle());
}

}  // namespace
}  // namespace zenta
