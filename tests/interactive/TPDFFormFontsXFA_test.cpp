// Form-level fonts and XFA data: a font registered in the default resources and appearance, and
// the datasets and template packets read, replaced and written back into their streams.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/filters/FlateCodec.h"
#include "engine/interactive/TPDFForm.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// Keeps numbered objects in one arena and resolves indirect references among them through the
// arena's lookup callback; the callback captures this, so an instance must stay where it was
// built.
class Objects {
 public:
  Objects() {
    arena.OnIndObjLookup = [this](TPDFIndRef&, int32_t ObjNum, int32_t, TPDFObject*& Obj) {
      auto found = objects.find(ObjNum);
      // A number never added resolves to null, which is how a reference such as 9 0 R comes to
      // name nothing in the cases below.
      Obj = found == objects.end() ? nullptr : found->second;
    };
  }
  TPDFObject* Add(int32_t number, TPDFObject* object) {
    // Every object gets generation 0; the lookup ignores the generation it is asked for.
    object->Own(number, 0);
    objects[number] = object;
    return object;
  }
  TPDFObject* Add(int32_t number, const std::string& text) { return Add(number, arena.Decode(text)); }
  // Whether the stream is compressed decides later whether its dictionary carries a Filter entry.
  TPDFStream* AddStream(int32_t number, const std::string& data, bool compress) {
    TPDFStream* stream = arena.NewStream(data, compress);
    Add(number, stream);
    return stream;
  }
  // map::at throws for a number never added.
  TPDFDictionary* Dict(int32_t number) { return PDFCast<TPDFDictionary>(objects.at(number)); }

  TPDFStructure arena;
  std::map<int32_t, TPDFObject*> objects;
};

// The count is the number of fonts in the form's font dictionary after the call: with /DR 3 0 R,
// whose fonts are 5 0 R with Helv and ZaDb, adding F1 gives 2 + 1 = 3.
TEST(TPDFFormFonts, AddFontFillsDefaultResourcesAndAppearance) {
  struct Case {
    const char* form;
    int expectedCount;
    const char* expectedDA;
  };
  // The cases cover no DR, DR by reference, F1 already present and replaced, and a DR that is no
  // dictionary together with a DA given by reference.
  const Case cases[] = {
      {"<< /Fields [] >>", 1, "/F1 0 Tf 0 0 0 rg"},
      {"<< /Fields [] /DR 3 0 R /DA (/Helv 10 Tf 0 g) >>", 3, "/Helv 10 Tf 0 g"},
      {"<< /Fields [] /DR << /Font << /F1 8 0 R >> >> >>", 1, "/F1 0 Tf 0 0 0 rg"},
      {"<< /Fields [] /DR (not a dictionary) /DA 4 0 R >>", 1, "/Cour 0 Tf 0 g"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    Objects set;
    set.Add(1, c.form);
    set.Add(3, "<< /Font 5 0 R >>");
    set.Add(4, "(/Cour 0 Tf 0 g)");
    set.Add(5, "<< /Helv 6 0 R /ZaDb 7 0 R >>");
    TPDFForm form;
    form.Load(set.Dict(1));
    TPDFIndRef* font = set.arena.NewIndirectRef(9, 0);
    EXPECT_EQ(form.AddFont("F1", font), c.expectedCount);
    // The DR found here must be the same dictionary the form reports, whatever shape it had
    // before.
    auto* resources = PDFCast<TPDFDictionary>(set.Dict(1)->FindValueByKeyName("DR", true));
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(form.DRDict(), resources);
    auto* fonts = PDFCast<TPDFDictionary>(resources->FindValueByKeyName("Font", true));
    ASSERT_NE(fonts, nullptr);
    auto* named = PDFCast<TPDFIndRef>(fonts->FindValueByKeyName("F1", false));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->ObjNum, 9);
    // A missing DA gets one naming the new font; an existing DA is kept, and one given by
    // reference reads as the string it resolves to.
    EXPECT_EQ(set.Dict(1)->StringValue("DA"), c.expectedDA);
  }
}

TEST(TPDFFormFonts, StandardFontHandler) {
  Objects set;
  set.Add(1, "<< /Fields [] >>");
  TPDFForm form;
  form.Load(set.Dict(1));
  int asked = -1;
  // The handler only records the ID it receives and returns a fixed reference; the test calls it
  // directly.
  form.OnStandardFont = [&](int StandardFontID) {
    asked = StandardFontID;
    return set.arena.NewIndirectRef(12, 0);
  };
  EXPECT_EQ(form.OnStandardFont(4)->ObjNum, 12);
  EXPECT_EQ(asked, 4);
}

const std::string kDatasets =
    "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form><name>Ann</name>"
    "</form></xfa:data></xfa:datasets>";
const std::string kTemplate =
    "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform/></template>";
// The new datasets hold an escaped ampersand and non-ASCII bytes, which must come back from the
// stream unchanged.
const std::string kNewDatasets =
    "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form><name>Bob &amp; "
    "\xC3\x84</name></form></xfa:data></xfa:datasets>";

TEST(TPDFFormXFA, PacketsOfAnArrayAreWrittenBackIntoTheirOwnStreams) {
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    Objects set;
    // The array alternates packet names and stream references; only the template and datasets
    // streams are read and written.
    set.Add(1,
            "<< /Fields [] /XFA [(preamble) 2 0 R (template) 3 0 R (datasets) 4 0 R (postamble) 5 0 R] >>");
    set.AddStream(2, "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">", compressed);
    TPDFStream* templ = set.AddStream(3, kTemplate, compressed);
    // The XML declaration in front of the datasets is not part of what DatasetsXML returns, as the
    // comparison with kDatasets shows.
    TPDFStream* datasets = set.AddStream(4, "<?xml version=\"1.0\"?>\n" + kDatasets, compressed);
    set.AddStream(5, "</xdp:xdp>", compressed);
    TPDFForm form;
    form.Load(set.Dict(1));
    // The XFA object stays null until LoadXFA is called.
    EXPECT_EQ(form.XFA(), nullptr);
    ASSERT_TRUE(form.LoadXFA());
    EXPECT_TRUE(form.ValidDatasetsXML());
    EXPECT_TRUE(form.ValidTemplateXML());
    EXPECT_EQ(form.XFA()->DatasetsXML(), kDatasets);
    EXPECT_EQ(form.XFA()->TemplateXML(), kTemplate);

    const std::string templateBefore = templ->Stream();
    const std::string datasetsBefore = datasets->Stream();
    form.UpdateXFA();  // nothing changed: nothing written
    EXPECT_EQ(datasets->Stream(), datasetsBefore);

    // Malformed XML is refused and leaves the changed flag clear, so UpdateXFA would write
    // nothing.
    EXPECT_FALSE(form.XFA()->SetDatasetsXML("<unclosed>"));
    EXPECT_FALSE(form.XFA()->Changed());
    ASSERT_TRUE(form.XFA()->SetDatasetsXML(kNewDatasets));
    form.UpdateXFA();
    EXPECT_EQ(templ->Stream(), templateBefore);
    // The decoded stream is compared, since the raw bytes of a compressed stream depend on the
    // compressor.
    EXPECT_EQ(datasets->GetDecodedStream(), kNewDatasets);
    // The rewritten stream keeps its compression: a Filter entry only where it was compressed.
    EXPECT_EQ(datasets->Dictionary()->FindIndexByKeyName("Filter") >= 0, compressed);
    EXPECT_FALSE(form.XFA()->Changed());
  }
}

// With one stream holding the whole XDP, only the template element's text is replaced and
// everything around it stays byte for byte.
TEST(TPDFFormXFA, OneStreamIsWrittenBackWhole) {
  Objects set;
  set.Add(1, "<< /Fields [] /XFA 2 0 R >>");
  const std::string whole = "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">\n" + kTemplate + "\n" +
                            kDatasets + "\n<config><present/></config>\n</xdp:xdp>";
  TPDFStream* stream = set.AddStream(2, whole, true);
  TPDFForm form;
  form.Load(set.Dict(1));
  ASSERT_TRUE(form.LoadXFA());
  EXPECT_EQ(form.XFA()->DatasetsXML(), kDatasets);
  ASSERT_TRUE(form.XFA()->SetTemplateXML("<template><subform name=\"s\"/></template>"));
  form.UpdateXFA();
  std::string expected = whole;
  expected.replace(expected.find(kTemplate), kTemplate.size(), "<template><subform name=\"s\"/></template>");
  EXPECT_EQ(stream->GetDecodedStream(), expected);
  EXPECT_EQ(form.XFA()->TemplateXML(), "<template><subform name=\"s\"/></template>");
}

TEST(TPDFFormXFA, DataThatIsNoXFA) {
  struct Case {
    const char* form;
    bool loads;
  };
  // The first four cases name no usable stream, whether missing, a number, a name without a
  // stream, or a reference to an object never added; the last two reach stream 2, which loads but
  // holds broken XML.
  const Case cases[] = {{"<< /Fields [] >>", false},
                        {"<< /Fields [] /XFA 7 >>", false},
                        {"<< /Fields [] /XFA [(datasets)] >>", false},
                        {"<< /Fields [] /XFA [(datasets) 9 0 R] >>", false},
                        {"<< /Fields [] /XFA [(datasets) 2 0 R] >>", true},
                        {"<< /Fields [] /XFA 2 0 R >>", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    Objects set;
    set.Add(1, c.form);
    set.AddStream(2, "<broken", false);
    TPDFForm form;
    form.Load(set.Dict(1));
    EXPECT_EQ(form.LoadXFA(), c.loads);
    EXPECT_FALSE(form.ValidDatasetsXML());
    EXPECT_FALSE(form.ValidTemplateXML());
    // Whether or not an XFA object exists, no datasets packet was found, so even valid XML is
    // refused.
    if (form.XFA() != nullptr) {
      EXPECT_FALSE(form.XFA()->SetDatasetsXML(kDatasets));
      EXPECT_EQ(form.XFA()->DatasetsXML(), "");
    }
    // UpdateXFA is called in every state to show it tolerates a missing or broken XFA.
    form.UpdateXFA();
  }
}

}  // namespace
}  // namespace zenta
