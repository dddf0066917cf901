// The content streams ("layers") of the selected page. Edits never change a stream other pages
// may share in a way they would see: joined or wrapped text goes into new streams.
#include "engine/document/ContentNesting.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// The /Filter of a stream is absent, or Flate alone (a name, or an array of that one name).
enum class TLayerFilter { lfNone, lfFlate, lfOther };

TLayerFilter FilterOf(const TPDFStream& Stream) {
  const TPDFDictionary* dict = Stream.Dictionary();
  TPDFObject* filter = dict != nullptr ? dict->FindValueByKeyName("Filter", true) : nullptr;
  if (filter == nullptr || filter->SpyType() == '0') return TLayerFilter::lfNone;
  if (auto* array = PDFCast<TPDFArray>(filter)) {
    if (array->Count() == 0) return TLayerFilter::lfNone;
    if (array->Count() != 1) return TLayerFilter::lfOther;
    filter = array->GetItem(0);
  }
  const auto* name = PDFCast<TPDFName>(filter);
  return name != nullptr && name->Name() == "FlateDecode" ? TLayerFilter::lfFlate : TLayerFilter::lfOther;
}

// The run of "Q" lines a layer appended behind other content starts with.
std::string_view WithoutRestorePrefix(std::string_view Text) {
  while (Text.size() >= 2 && Text[0] == 'Q' && Text[1] == '\n') Text.remove_prefix(2);
  return Text;
}

bool IsEngineLayer(const TPDFStream& Stream) {
  const TPDFDictionary* dict = Stream.Dictionary();
  const auto* lc = dict != nullptr ? PDFCast<TPDFName>(dict->FindValueByKeyName("LC", true)) : nullptr;
  return lc != nullptr && lc->Name() == "aLVM";
}

}  // namespace

void TPDFPageTree::SetLayer(int Value) {
  PrepareLayers();
  if (LayerCount() == 0) return;
  if (Value < 1) Value = 1;
  if (Value > LayerCount()) Value = LayerCount();
  FLayer = Value;
  FCanDraw = false;
  const TPDFStream& stream = *FPageContent[static_cast<size_t>(Value) - 1];
  if (FilterOf(stream) == TLayerFilter::lfOther) return;
  LoadPainter(stream.GetDecodedStream());
  FCanDraw = true;
}

std::string TPDFPageTree::ExtractContent() {
  PrepareLayers();
  if (FLayer < 1 || FLayer > LayerCount()) return {};
  return FPageContent[static_cast<size_t>(FLayer) - 1]->GetDecodedStream();
}

void TPDFPageTree::SetContent(std::string S) {
  PrepareLayers();
  if (FLayer < 1 || FLayer > LayerCount()) return;
  FPageContent[static_cast<size_t>(FLayer) - 1]->SetTo(std::move(S), false);
}

int TPDFPageTree::NewLayer() {
  if (FPageDict == nullptr) return 0;
  PrepareLayers();
  auto* contents = PDFCast<TPDFArray>(FPageDict->FindValueByKeyName("Contents", false));
  if (contents == nullptr) {
    // An array held by reference becomes the page's own first.
    if (PDFCast<TPDFIndRef>(FPageDict->FindValueByKeyName("Contents", false)) == nullptr) return 0;
    contents = ContentsArray();
    if (contents == nullptr) return 0;
  }
  if (contents->Count() == 0)
    contents->Add(NewEngineLayer(std::string()));
  else
    AppendIsolatedLayer(*contents);
  LoadLayers(*contents);
  SetLayer(LayerCount());
  return FLayer;
}

bool TPDFPageTree::MoveLayer(int FromPos, int ToPos) {
  if (FPageDict == nullptr) return false;
  PrepareLayers();
  auto* contents = PDFCast<TPDFArray>(FPageDict->FindValueByKeyName("Contents", false));
  const int count = LayerCount();
  if (contents == nullptr || contents->Count() != count || FromPos < 1 || FromPos > count || ToPos < 1 ||
      ToPos > count)
    return false;
  if (FromPos == ToPos) return true;
  contents->Move(FromPos - 1, ToPos - 1);
  if (ToPos < count) {
    // Before other content now: a copy kept between its own q and Q, without the restoring "Q"
    // lines that only made sense behind the content it followed.
    const TPDFStream& moved = *FPageContent[static_cast<size_t>(FromPos) - 1];
    std::string body = moved.GetDecodedStream();
    if (IsEngineLayer(moved)) body = std::string(WithoutRestorePrefix(body));
    std::string text = "q\n" + body;
    if (!text.empty() && text.back() != '\n') text += '\n';
    for (int open = OpenLevelsAfter(body) + 1; open > 0; --open) text += "Q\n";
    TPDFStream* wrapped = FStructure.NewStream(std::move(text), false);
    if (IsEngineLayer(moved)) wrapped->Dictionary()->Add("LC", FStructure.NewName("aLVM"));
    if (TPDFIndRef* ref = Register(wrapped)) contents->Replace(ToPos - 1, ref);
  }
  SetPage(FPage);
  return true;
}

bool TPDFPageTree::DeleteLayer() {
  if (FPageDict == nullptr) return false;
  PrepareLayers();
  auto* contents = PDFCast<TPDFArray>(FPageDict->FindValueByKeyName("Contents", true));
  if (contents == nullptr || FLayer < 1 || FLayer > LayerCount() || contents->Count() != LayerCount())
    return false;
  contents->Delete(FLayer - 1);
  FPageContent.erase(FPageContent.begin() + (FLayer - 1));
  if (FLayer >= contents->Count()) --FLayer;
  if (FLayer < 1) FLayer = 1;
  if (LayerCount() == 0) {
    FLayer = 0;
    FCanDraw = false;
    return true;
  }
  SetLayer(FLayer);
  return true;
}

bool TPDFPageTree::CombineLayers() {
  FLayersCombined = true;
  if (FPageDict == nullptr) return false;
  PrepareLayers();
  auto* contents = PDFCast<TPDFArray>(FPageDict->FindValueByKeyName("Contents", true));
  if (contents == nullptr) return false;
  std::string text = "q\n";
  for (const TPDFStream* layer : FPageContent) {
    text += ' ';
    text += layer->GetDecodedStream();
  }
  text += "\nQ\n";
  TPDFStream* joined = nullptr;
  TPDFIndRef* ref = NewEngineLayer(std::move(text), &joined);
  if (ref == nullptr) return false;
  auto* own = PDFCast<TPDFArray>(FPageDict->FindValueByKeyName("Contents", false));
  if (own == nullptr) {
    own = FStructure.NewArray();
    FPageDict->Add("Contents", own);
  }
  own->Clear();
  own->Add(ref);
  FPageContent.assign(1, joined);
  FLayer = 1;
  SetLayer(1);
  return true;
}

void TPDFPageTree::Compress() {
  // Compressing adds no layer: a page nothing was drawn on has its streams compressed as they are.
  std::vector<TPDFStream*> streams = FPageContent;
  if (FLayersPending && FPageDict != nullptr) {
    TPDFObject* contents = FPageDict->FindValueByKeyName("Contents", true);
    if (auto* single = PDFCast<TPDFStream>(contents)) streams.push_back(single);
    if (const auto* array = PDFCast<TPDFArray>(contents))
      for (TPDFObject* item : array->Items()) {
        auto* ref = PDFCast<TPDFIndRef>(item);
        if (auto* stream = ref != nullptr ? PDFCast<TPDFStream>(ref->Obj()) : nullptr)
          streams.push_back(stream);
      }
  }
  for (TPDFStream* layer : streams) {
    // Data under a filter the engine may not decode would be stored wrong: only plain layers.
    if (FilterOf(*layer) != TLayerFilter::lfNone) continue;
    layer->SetTo(layer->GetDecodedStream(), true);
  }
}

}  // namespace zenta
