// The form holders: the field tree loaded flat, field types, boxes, inherited values, deleting a
// field, and the form-level entries.
#include "engine/interactive/TPDFForm.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/interactive/TPDFAnnots.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// Objects by number in one arena, references resolved among them.
class ObjectSet {
 public:
  ObjectSet() {
    arena.OnIndObjLookup = [this](TPDFIndRef&, int32_t ObjNum, int32_t, TPDFObject*& Obj) {
      auto found = objects.find(ObjNum);
      Obj = found == objects.end() ? nullptr : found->second;
    };
  }
  TPDFObject* Add(int32_t number, const std::string& text) {
    TPDFObject* object = arena.Decode(text);
    object->Own(number, 0);
    objects[number] = object;
    return object;
  }
  TPDFDictionary* Dict(int32_t number) { return PDFCast<TPDFDictionary>(objects.at(number)); }

  TPDFStructure arena;
  std::map<int32_t, TPDFObject*> objects;
};

TEST(TPDFFormTest, LoadsTheFieldTreeDepthFirst) {
  ObjectSet set;
  // A text field with two kids, a radio group whose kids are its widgets, a push button, a
  // parent node without a type, and a kid that leads back to its parent.
  set.Add(1, "<< /Fields [2 0 R 5 0 R 8 0 R 9 0 R 99 0 R (junk)] >>");
  set.Add(2, "<< /FT /Tx /T (name) /Kids [3 0 R 4 0 R] >>");
  set.Add(3, "<< /Parent 2 0 R /T (first) /Rect [100 700 50 650] >>");
  set.Add(4, "<< /Parent 2 0 R /T (last) /Kids [2 0 R] >>");
  set.Add(5, "<< /FT /Btn /Ff 32768 /T (choice) /Kids [6 0 R 7 0 R] >>");
  set.Add(6, "<< /Parent 5 0 R /Rect [0 0 10 10] >>");
  set.Add(7, "<< /Parent 5 0 R /Rect [20 0 30 10] >>");
  set.Add(8, "<< /FT /Btn /Ff 65536 /T (push) >>");
  set.Add(9, "<< /T (group) /Kids [10 0 R] >>");
  set.Add(10, "<< /Parent 9 0 R /FT /Btn /T (box) >>");
  TPDFForm form;
  form.Load(set.Dict(1));

  struct Expected {
    const char16_t* title;
    TPDFFieldType type;
    int parent;  // index in the list, -1 for none
  };
  const Expected expected[] = {
      {u"name", TPDFFieldType::ftText, -1},       {u"first", TPDFFieldType::ftText, 0},
      {u"last", TPDFFieldType::ftText, 0},        {u"choice", TPDFFieldType::ftRadioButton, -1},
      {u"push", TPDFFieldType::ftPushButton, -1}, {u"group", TPDFFieldType::ftParent, -1},
      {u"box", TPDFFieldType::ftCheckbox, 5},
  };
  ASSERT_EQ(form.FieldCount(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < form.FieldCount(); ++i) {
    TPDFField* field = form.Field(i);
    EXPECT_EQ(field->ChildTitle(), expected[i].title) << i;
    EXPECT_EQ(field->FieldType(), expected[i].type) << i;
    EXPECT_EQ(field->Parent, expected[i].parent < 0 ? nullptr : form.Field(expected[i].parent)) << i;
    EXPECT_EQ(field->Form, &form);
  }
  EXPECT_TRUE(form.Field(3)->HasKids);  // the radio group; its widgets are not fields
  EXPECT_TRUE(form.Field(0)->HasKids);
  TPDFField* box = form.Field(1);
  EXPECT_EQ(box->Left(), 50);
  EXPECT_EQ(box->Width(), 50);
  EXPECT_EQ(box->Top(), 700);
  EXPECT_EQ(box->Height(), 50);
  // The type of a node without /FT is not cached: it stays unknown for the node itself.
  EXPECT_EQ(form.Field(5)->FieldType(), TPDFFieldType::ftParent);
  // Missing entries are added, so that later changes have somewhere to go.
  EXPECT_NE(form.COArray(), nullptr);
  EXPECT_NE(form.DRDict(), nullptr);
  EXPECT_EQ(form.FieldsArray()->Count(), 6);
}

TEST(TPDFFormTest, ButtonKindsFollowTheirFlags) {
  struct Case {
    const char* field;
    TPDFFieldType type;
  };
  const Case cases[] = {
      {"<< /FT /Btn /Ff 65536 >>", TPDFFieldType::ftPushButton},
      {"<< /FT /Btn /Ff 32768 >>", TPDFFieldType::ftRadioButton},
      {"<< /FT /Btn /Ff 0 >>", TPDFFieldType::ftCheckbox},
      {"<< /FT /Btn /Kids [] >>", TPDFFieldType::ftRadioButton},
      {"<< /FT /Ch >>", TPDFFieldType::ftChoice},
      {"<< /FT /Sig >>", TPDFFieldType::ftSignature},
      {"<< /FT /Zz >>", TPDFFieldType::ftUnknown},
      {"<< /Parent 2 0 R >>", TPDFFieldType::ftPushButton},  // inherited from the parent
  };
  for (const Case& c : cases) {
    ObjectSet set;
    set.Add(2, "<< /FT /Btn /Ff 65536 >>");
    TPDFField field;
    field.Load(PDFCast<TPDFDictionary>(set.Add(1, c.field)));
    EXPECT_EQ(field.FieldType(), c.type) << c.field;
  }
}

TEST(TPDFFormTest, InheritedValuesStopAtAParentLoop) {
  ObjectSet set;
  set.Add(1, "<< /Parent 2 0 R >>");
  set.Add(2, "<< /Parent 3 0 R >>");
  set.Add(3, "<< /Parent 1 0 R >>");
  TPDFField field;
  field.Load(set.Dict(1));
  EXPECT_EQ(field.GetInheritableValue(set.Dict(1), "FT"), nullptr);
  EXPECT_EQ(field.FieldType(), TPDFFieldType::ftUnknown);
}

TEST(TPDFFormTest, DeletingAFieldRemovesItEverywhere) {
  ObjectSet set;
  set.Add(1, "<< /Fields [2 0 R 5 0 R] /CO [3 0 R 5 0 R] >>");
  set.Add(2, "<< /FT /Tx /T (parent) /Kids [3 0 R 4 0 R] >>");
  set.Add(3, "<< /Parent 2 0 R /T (a) /Kids [6 0 R] >>");
  set.Add(4, "<< /Parent 2 0 R /T (b) >>");
  set.Add(5, "<< /FT /Tx /T (other) >>");
  set.Add(6, "<< /Parent 3 0 R /T (below) >>");
  TPDFForm form;
  form.Load(set.Dict(1));
  ASSERT_EQ(form.FieldCount(), 5);  // parent, a, below, b, other
  form.DeleteField(1);              // "a", with "below" under it
  form.DeleteField(99);             // nothing
  ASSERT_EQ(form.FieldCount(), 3);
  EXPECT_EQ(form.Field(1)->ChildTitle(), u"b");
  EXPECT_EQ(form.Field(1)->Parent, form.Field(0));
  EXPECT_EQ(set.Dict(2)->FindValueByKeyName("Kids", false)->Output(), "[ 4 0 R ]");
  EXPECT_EQ(set.Dict(3)->Count(), 0);
  EXPECT_EQ(form.COArray()->Output(), "[ 5 0 R ]");
  EXPECT_EQ(form.FieldsArray()->Output(), "[ 2 0 R 5 0 R ]");
}

TEST(TPDFFormTest, DeletingAFieldTakesItsWidgetsOffTheirPages) {
  ObjectSet set;
  set.Add(1, "<< /Fields [2 0 R 5 0 R] >>");
  // A radio group whose kids are its widgets, and a field merged with its widget.
  set.Add(2, "<< /FT /Btn /Ff 32768 /T (choice) /Kids [3 0 R 4 0 R] >>");
  set.Add(3, "<< /Parent 2 0 R /Subtype /Widget /P 10 0 R >>");
  set.Add(4, "<< /Parent 2 0 R /Subtype /Widget /P 11 0 R >>");
  set.Add(5, "<< /FT /Tx /T (text) /Subtype /Widget /P 10 0 R >>");
  set.Add(10, "<< /Type /Page /Annots [3 0 R 7 0 R 5 0 R] >>");
  set.Add(11, "<< /Type /Page /Annots 12 0 R >>");
  set.Add(12, "[4 0 R]");
  TPDFForm form;
  form.Load(set.Dict(1));
  ASSERT_EQ(form.FieldCount(), 2);
  form.DeleteField(1);
  form.DeleteField(0);
  EXPECT_EQ(form.FieldCount(), 0);
  EXPECT_EQ(set.Dict(10)->FindValueByKeyName("Annots", false)->Output(), "[ 7 0 R ]");
  EXPECT_EQ(set.objects.at(12)->Output(), "[ ]");
}

TEST(TPDFFormTest, NeedAppearancesFlag) {
  ObjectSet set;
  set.Add(1, "<< /NeedAppearances 2 0 R >>");
  set.Add(2, "true");
  TPDFForm form;
  form.Load(set.Dict(1));
  EXPECT_EQ(form.GetNeedAppearances(), "true");
  form.NeedAppearances(false);
  EXPECT_EQ(form.GetNeedAppearances(), "false");
  TPDFForm empty;
  empty.Load(PDFCast<TPDFDictionary>(set.Add(3, "<< >>")));
  EXPECT_EQ(empty.GetNeedAppearances(), "");

  TPDFAnnots annots;
  EXPECT_EQ(annots.Count(), 0);
  annots.Attach(form.FieldsArray());
  EXPECT_EQ(annots.Count(), 0);
  annots.Attach(PDFCast<TPDFArray>(set.arena.Decode("[1 0 R 2 0 R]")));
  EXPECT_EQ(annots.Count(), 2);
  annots.Clear();
  EXPECT_EQ(annots.Count(), 0);
}

}  // namespace
}  // namespace zenta
