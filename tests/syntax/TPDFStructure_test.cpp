// The arena: removal rule, common names, renumbering, events and the life of removed objects.
#include "engine/syntax/TPDFStructure.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

std::string Kinds(const TPDFStructure& arena) {
  std::string kinds;
  for (int i = 0; i < arena.ObjectCount(); ++i) kinds += arena.GetObject(i)->SpyType();
  return kinds;
}

TEST(TPDFStructureTest, RemoveObjectFollowsTheRule) {
  TPDFStructure arena;
  TPDFNumeric* loose = arena.NewNumeric(1);
  TPDFArray* array = arena.NewArray();
  TPDFNumeric* item = arena.NewNumeric(2);
  array->Add(item);
  TPDFName* common = arena.NewCommonName("Type");
  TPDFBoolean* last = arena.NewBoolean(true);
  ASSERT_EQ(Kinds(arena), "nAnNB");

  arena.RemoveObject(item);    // held by the array
  arena.RemoveObject(common);  // common names stay
  arena.RemoveObject(nullptr);
  EXPECT_EQ(arena.ObjectCount(), 5);

  arena.RemoveObject(loose);  // held by nobody: leaves, the others keep their order
  EXPECT_EQ(Kinds(arena), "AnNB");
  EXPECT_FALSE(loose->IsLive());
  arena.RemoveObject(loose);  // a second time: nothing
  EXPECT_EQ(arena.ObjectCount(), 4);
  EXPECT_EQ(arena.GetObject(3), last);
  EXPECT_EQ(arena.GetObject(4), nullptr);
  EXPECT_EQ(arena.GetObject(-1), nullptr);

  // Once the array has left the arena, it no longer holds its item.
  arena.RemoveObject(array);
  EXPECT_EQ(Kinds(arena), "nNB");
  arena.RemoveObject(item);
  EXPECT_EQ(Kinds(arena), "NB");

  // Removed objects stay usable until the arena is cleared.
  EXPECT_EQ(array->Output(), "[ 2 ]");
  EXPECT_EQ(loose->Output(), "1");

  // An object of another arena is not this arena's to remove.
  TPDFStructure other;
  TPDFNull* foreign = other.NewNull();
  arena.RemoveObject(foreign);
  EXPECT_EQ(other.ObjectCount(), 1);
}

TEST(TPDFStructureTest, ContainerOperationsLeaveHeldItemsInTheArena) {
  TPDFStructure arena;
  TPDFDictionary* dictionary = arena.NewDictionary();
  TPDFDictionary* child = arena.NewDictionary();
  child->Add("A", arena.NewNumeric(1));
  dictionary->Add("Child", child);
  dictionary->AddEntry({arena.NewName("Own"), arena.NewArray()});
  const int before = arena.ObjectCount();

  dictionary->PurgeKey("Child");
  EXPECT_EQ(dictionary->FindIndexByKeyName("Child"), -1);
  EXPECT_EQ(arena.ObjectCount(), before);
  dictionary->PurgeKey("Own");
  EXPECT_EQ(dictionary->Count(), 0);
  EXPECT_EQ(arena.ObjectCount(), before);

  TPDFArray* array = arena.NewIntArray({1, 2, 3});
  const int withArray = arena.ObjectCount();
  array->Delete(0);
  array->Replace(0, arena.NewNumeric(9));
  array->Clear();
  EXPECT_EQ(arena.ObjectCount(), withArray + 1);

  // Purging a container that nothing holds removes the container; its parts are still held by
  // it when they are offered, so they stay.
  TPDFArray* unheld = arena.NewIntArray({4, 5});
  const int withUnheld = arena.ObjectCount();
  unheld->Purge();
  EXPECT_EQ(arena.ObjectCount(), withUnheld - 1);
  EXPECT_FALSE(unheld->IsLive());
  EXPECT_TRUE(unheld->GetItem(0)->IsLive());
}

TEST(TPDFStructureTest, StreamHoldsItsDictionary) {
  TPDFStructure arena;
  TPDFStream* stream = arena.NewStreamWithDict("data", nullptr);
  TPDFDictionary* dictionary = stream->Dictionary();
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(Kinds(arena), "DS");  // the dictionary is made first
  EXPECT_TRUE(stream->HasChild(dictionary));

  arena.RemoveObject(dictionary);
  EXPECT_TRUE(dictionary->IsLive());
  stream->SetDict(dictionary);  // its own dictionary: nothing happens
  EXPECT_EQ(stream->Dictionary(), dictionary);
  EXPECT_TRUE(dictionary->IsLive());
  stream->SetDict(nullptr);
  EXPECT_EQ(stream->Dictionary(), dictionary);

  // SetStream sets /Length, updating an existing number in place.
  stream->SetStream("hello");
  auto* length = PDFCast<TPDFNumeric>(dictionary->FindValueByKeyName("Length", false));
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length->AsInteger(), 5);
  stream->SetStream(std::string(300, 'x'));
  EXPECT_EQ(PDFCast<TPDFNumeric>(dictionary->FindValueByKeyName("Length", false)), length);
  EXPECT_EQ(length->AsInteger(), 300);
  dictionary->Add("Length", arena.NewIndirectRef(8, 0));  // a reference is replaced by a number
  stream->SetStream("ab");
  EXPECT_EQ(dictionary->StringValue("Length"), "");
  EXPECT_EQ(dictionary->IntValue("Length", -1), 2);

  // A new dictionary takes the old one's place; the old one, held by nobody, leaves.
  TPDFDictionary* replacement = arena.NewDictionary();
  stream->SetDict(replacement);
  EXPECT_EQ(stream->Dictionary(), replacement);
  EXPECT_FALSE(dictionary->IsLive());

  // Purging the stream takes the stream and its dictionary out.
  const int before = arena.ObjectCount();
  stream->Purge();
  EXPECT_EQ(arena.ObjectCount(), before - 2);
  EXPECT_FALSE(replacement->IsLive());

  // A dictionary from another arena is copied in by its text.
  TPDFStructure other;
  TPDFDictionary* foreign = other.NewDictionary();
  foreign->Add("Filter", other.NewName("FlateDecode"));
  TPDFStream* copied = arena.NewStreamWithDict("x", foreign);
  EXPECT_EQ(copied->Dictionary()->Owner(), &arena);
  EXPECT_EQ(copied->Dictionary()->StringValue("Filter"), "FlateDecode");
}

TEST(TPDFStructureTest, ContainersRefuseRemovedAndForeignObjects) {
  TPDFStructure arena;
  TPDFStructure other;
  TPDFArray* array = arena.NewArray();
  TPDFDictionary* dictionary = arena.NewDictionary();
  TPDFNumeric* removed = arena.NewNumeric(1);
  arena.RemoveObject(removed);
  TPDFNumeric* foreign = other.NewNumeric(2);

  array->Add(removed);
  array->Add(foreign);
  array->Insert(0, foreign);
  dictionary->Add("A", removed);
  dictionary->AddEntry({arena.NewName("B"), foreign});
  EXPECT_EQ(array->Count(), 0);
  EXPECT_EQ(dictionary->Count(), 0);
  array->Add(arena.NewNumeric(3));
  array->Replace(0, foreign);
  array->ReplaceNoKill(0, removed);
  EXPECT_EQ(array->Output(), "[ 3 ]");
  EXPECT_EQ(arena.NewArray({removed, foreign})->Count(), 0);
}

// Whatever sequence of edits happens, RemoveObject must agree with the rule written out in full:
// an object leaves exactly when it is live, not a common name, and no live object HasChild it.
TEST(TPDFStructureTest, RemovalAgreesWithTheRuleUnderRandomEdits) {
  std::mt19937 random(20240611);
  int removals = 0;
  int refusals = 0;
  for (int round = 0; round < 20; ++round) {
    TPDFStructure arena;
    std::vector<TPDFObject*> objects;
    std::vector<TPDFArray*> arrays;
    std::vector<TPDFDictionary*> dictionaries;
    std::vector<TPDFStream*> streams;
    auto pick = [&](auto& list) { return list[random() % list.size()]; };
    for (int i = 0; i < 6; ++i) {
      arrays.push_back(arena.NewArray());
      dictionaries.push_back(arena.NewDictionary());
      streams.push_back(arena.NewStreamWithDict("", nullptr));
      objects.push_back(arena.NewNumeric(i));
      objects.push_back(arena.NewName("n" + std::to_string(i % 3)));
    }
    for (auto* a : arrays) objects.push_back(a);
    for (auto* d : dictionaries) objects.push_back(d);
    for (auto* s : streams) objects.push_back(s), objects.push_back(s->Dictionary());
    const std::string keys[] = {"A", "B", "Type", "Length"};
    for (int step = 0; step < 400; ++step) {
      TPDFObject* target = pick(objects);
      switch (random() % 9) {
        case 0:
          pick(arrays)->Add(target);
          break;
        case 1:
          pick(arrays)->Delete(static_cast<int>(random() % 4));
          break;
        case 2:
          pick(arrays)->Replace(static_cast<int>(random() % 4), target);
          break;
        case 3:
          pick(dictionaries)->Add(keys[random() % 4], target);
          break;
        case 4:
          pick(dictionaries)->PurgeKey(keys[random() % 4]);
          break;
        case 5:
          pick(dictionaries)->DeleteEntryByKeyName(keys[random() % 4]);
          break;
        case 6:
          if (auto* d = PDFCast<TPDFDictionary>(target)) pick(streams)->SetDict(d);
          break;
        case 7:
          target->Purge();
          break;
        default: {
          bool held = false;
          for (int i = 0; i < arena.ObjectCount() && !held; ++i) held = arena.GetObject(i)->HasChild(target);
          const auto* name = PDFCast<TPDFName>(target);
          const bool shouldLeave = target->IsLive() && !held && !(name != nullptr && name->IsCommon());
          const int before = arena.ObjectCount();
          arena.RemoveObject(target);
          ASSERT_EQ(arena.ObjectCount(), before - (shouldLeave ? 1 : 0))
              << "round " << round << " step " << step;
          if (shouldLeave) {
            ASSERT_FALSE(target->IsLive());
            ++removals;
          } else if (target->IsLive()) {
            ++refusals;
          }
        }
      }
      // Nothing live ever holds a removed object.
      for (int i = 0; i < arena.ObjectCount(); ++i) {
        const TPDFObject* live = arena.GetObject(i);
        for (TPDFObject* object : objects)
          if (!object->IsLive()) {
            ASSERT_FALSE(live->HasChild(object));
          }
      }
    }
  }
  // The edits must have produced both outcomes for the comparison to mean something.
  EXPECT_GT(removals, 0);
  EXPECT_GT(refusals, 0);
}

TEST(TPDFStructureTest, CommonNamesAreSharedAndFoundFirstInArenaOrder) {
  TPDFStructure arena;
  TPDFDictionary* first = arena.NewDictionary();
  TPDFDictionary* second = arena.NewDictionary();
  first->Add("Type", arena.NewName("Page"));
  second->Add("Type", arena.NewName("Pages"));
  EXPECT_EQ(first->GetEntry(0).Key, second->GetEntry(0).Key);
  EXPECT_TRUE(first->GetEntry(0).Key->IsCommon());
  // Names outside the list are made anew each time.
  first->Add("Custom", arena.NewNull());
  second->Add("Custom", arena.NewNull());
  EXPECT_NE(first->GetEntry(1).Key, second->GetEntry(1).Key);

  // A parsed name that comes first in the arena is the one NewCommonName hands out.
  TPDFStructure parsed;
  auto* dictionary = PDFCast<TPDFDictionary>(parsed.Decode("<< /Font /F1 /Parent 2 0 R >>"));
  ASSERT_NE(dictionary, nullptr);
  TPDFName* parsedFont = dictionary->GetEntry(0).Key;
  EXPECT_FALSE(parsedFont->IsCommon());
  EXPECT_EQ(parsed.FindName("Font"), parsedFont);
  EXPECT_EQ(parsed.FindName("F1"), dictionary->GetEntry(0).Value);
  EXPECT_EQ(parsed.FindName("Missing"), nullptr);
  EXPECT_EQ(parsed.NewCommonName("Font"), parsedFont);
  EXPECT_TRUE(parsedFont->IsCommon());

  // The index follows renames and removals.
  TPDFName* later = parsed.NewName("Parent");
  TPDFName* parsedParent = dictionary->GetEntry(1).Key;
  EXPECT_EQ(parsed.FindName("Parent"), parsedParent);
  dictionary->RenameKey("Parent", "Up");
  EXPECT_EQ(parsed.FindName("Parent"), later);
  EXPECT_EQ(parsed.FindName("Up"), parsedParent);
  parsedParent->SetTo("Parent");
  EXPECT_EQ(parsed.FindName("Parent"), parsedParent);
  dictionary->DeleteEntryByKeyName("Parent");
  parsed.RemoveObject(parsedParent);
  EXPECT_EQ(parsed.FindName("Parent"), later);
  parsed.RemoveObject(later);
  EXPECT_EQ(parsed.FindName("Parent"), nullptr);
  EXPECT_NE(parsed.NewCommonName("Parent"), later);
}

TEST(TPDFStructureTest, NamesMadeSinceTheLastLookupAreFoundAsMade) {
  // Names are indexed by the first lookup after them: renames and removals before it count as
  // they would have counted at once, and the first live name in arena order is still the answer.
  TPDFStructure arena;
  EXPECT_EQ(arena.FindName("Type"), nullptr);  // an index exists, empty
  auto* dictionary = PDFCast<TPDFDictionary>(arena.Decode("<< /Type /Page /Parent 2 0 R /Kids [] >>"));
  ASSERT_NE(dictionary, nullptr);
  TPDFName* type = dictionary->GetEntry(0).Key;
  auto* page = PDFCast<TPDFName>(dictionary->GetEntry(0).Value);
  TPDFName* parent = dictionary->GetEntry(1).Key;
  TPDFName* kids = dictionary->GetEntry(2).Key;
  TPDFName* laterType = arena.NewName("Type");
  parent->SetTo("Font");  // renamed before any lookup saw it
  kids->SetTo("Page");    // now a second "Page", after the value /Page
  dictionary->DeleteEntryByKeyName("Type");
  arena.RemoveObject(type);  // removed before any lookup saw it
  EXPECT_EQ(arena.FindName("Type"), laterType);
  EXPECT_EQ(arena.FindName("Parent"), nullptr);
  EXPECT_EQ(arena.FindName("Font"), parent);
  EXPECT_EQ(arena.FindName("Page"), page);
  arena.RemoveObject(page);
  EXPECT_EQ(arena.FindName("Page"), kids);
}

TEST(TPDFStructureTest, ShiftIndRefReachesEveryReference) {
  TPDFStructure arena;
  auto* dictionary = PDFCast<TPDFDictionary>(arena.Decode("<< /P 3 2 R /K [4 0 R << /X 5 1 R >>] >>"));
  ASSERT_NE(dictionary, nullptr);
  TPDFIndRef* loose = arena.NewIndirectRef(7, 3);
  arena.ShiftIndRef(5, true);
  EXPECT_EQ(dictionary->Output(), "<<\n/P 8 0 R\n/K [ 9 0 R <<\n/X 10 0 R\n>>\n]\n>>\n");
  EXPECT_EQ(loose->Output(), "12 0 R");

  // The object form follows containers, keeps generations and survives cycles.
  dictionary->AddEntry({arena.NewName("Self"), dictionary});
  dictionary->ShiftIndRef(-8);
  EXPECT_EQ(PDFCast<TPDFIndRef>(dictionary->FindValueByKeyName("P", false))->ObjNum, 0);
  EXPECT_EQ(loose->ObjNum, 12);

  TPDFIndRef* high = arena.NewIndirectRef(2147483600, 0);
  arena.ShiftIndRef(1000, false);
  EXPECT_EQ(high->ObjNum, 2147483647);
}

TEST(TPDFStructureTest, EventsResolveAndRegister) {
  TPDFStructure arena;
  auto* dictionary = PDFCast<TPDFDictionary>(arena.Decode("<< /Count 4 0 R /Kids 5 0 R >>"));
  ASSERT_NE(dictionary, nullptr);
  auto* reference = PDFCast<TPDFIndRef>(dictionary->FindValueByKeyName("Count", false));
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->Obj(), nullptr);
  EXPECT_EQ(dictionary->FindValueByKeyName("Count", true), nullptr);
  EXPECT_EQ(dictionary->IntValue("Count", -1), -1);

  TPDFNumeric* four = arena.NewNumeric(12);
  arena.OnIndObjLookup = [&](TPDFIndRef& sender, int32_t objNum, int32_t genNum, TPDFObject*& obj) {
    EXPECT_EQ(sender.Owner(), &arena);
    if (objNum == 4 && genNum == 0) obj = four;
  };
  EXPECT_EQ(reference->Obj(), four);
  EXPECT_EQ(dictionary->IntValue("Count", -1), 12);
  EXPECT_EQ(dictionary->FindValueByKeyName("Kids", true), nullptr);

  int32_t objNum = 0, genNum = 0;
  EXPECT_FALSE(arena.FireNewIndObj(nullptr, four, objNum, genNum));
  arena.OnNewIndObj = [](void*, int32_t& o, int32_t& g, TPDFObject* obj) {
    o = 42;
    g = 0;
    obj->Own(o, g);
  };
  EXPECT_TRUE(arena.FireNewIndObj(nullptr, four, objNum, genNum));
  EXPECT_EQ(objNum, 42);
  EXPECT_TRUE(four->IsIndirect());
  EXPECT_EQ(four->IndObjNum(), 42);

  // Clear frees everything and restores the settings, but keeps the events.
  arena.PDFPrecNum = 8;
  arena.OldFormat = false;
  arena.Clear();
  EXPECT_EQ(arena.ObjectCount(), 0);
  EXPECT_EQ(arena.PDFPrecNum, 4);
  EXPECT_EQ(arena.PDFPrecision, "0.0000");
  EXPECT_TRUE(arena.OldFormat);
  EXPECT_TRUE(arena.OnIndObjLookup);
  EXPECT_TRUE(arena.OnNewIndObj);
  EXPECT_EQ(arena.FindName("Font"), nullptr);
}

}  // namespace
}  // namespace zenta
