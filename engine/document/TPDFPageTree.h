#pragma once
// The page tree of one document: an index of its pages made by one walk over /Kids, the selected
// page with the content stream the painter draws into (an engine layer, /LC /aLVM), page sizes and
// the attributes pages inherit, the registration of resource names in a page's /Resources, the
// layers of the selected page and the edits of the tree's shape.
//
// The pages are those the one page walk shows (engine/xref/PageTreeWalk.h), and the tree is
// mended to show them: what the walk passes over leaves /Kids, a blank or direct page becomes an
// object of its own, every /Count and /Parent is made true. No /Count from the file sizes anything.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/painter/TPDFPainter.h"
#include "engine/interactive/TPDFAnnots.h"
#include "engine/xref/PageTreeWalk.h"

namespace zenta {

class TPDFArray;
class TPDFDictionary;
class TPDFFont;
class TPDFImage;
class TPDFIndRef;
class TPDFObject;
class TPDFStream;
class TPDFStructure;

class TPDFPageTree {
 public:
  using TPageAccessEvent = std::function<void(TPDFDictionary* Page)>;
  using TFindPageEvent = std::function<int32_t(TPDFIndRef* PageRef)>;

  // A page as the walk met it: the /Kids entry naming it, the array and the node holding it.
  struct TPageSlot {
    TPDFDictionary* Page = nullptr;
    TPDFIndRef* Kid = nullptr;
    TPDFArray* Kids = nullptr;
    TPDFDictionary* Parent = nullptr;
    int Node = 0;         // the node holding it, in the walk's nodes
    int NextListing = 0;  // the next page number that lists the same page object; 0: none
  };

  // New objects are numbered through the arena's OnNewIndObj event. Pages nil: a tree without
  // pages; CatalogNum: the number of the catalog above it (0: none), never one of its pages. Page
  // 1 is selected when there is one.
  TPDFPageTree(TPDFStructure& Structure, TPDFDictionary* Pages, int32_t CatalogNum);
  ~TPDFPageTree();
  TPDFPageTree(const TPDFPageTree&) = delete;
  TPDFPageTree& operator=(const TPDFPageTree&) = delete;

  // ---- Pages ---------------------------------------------------------------------------------
  int PageCount() const { return static_cast<int>(FSlots.size()); }
  // nil outside 1..PageCount.
  TPDFDictionary* GetPage(int PageNum) const;
  // A walk of the tree below Pages, of the catalog numbered CatalogNum, shows exactly this tree's
  // pages, in order (nothing is mended).
  bool ShownBelow(TPDFDictionary& Pages, int32_t CatalogNum) const;
  const TPageSlot* Slot(int PageNum) const;
  // What the last walk of the tree (at creation, and after every change of its shape) mended.
  const TPageTreeMendings& Mendings() const { return FMendings; }
  // The /Kids entry naming the page; nil outside 1..PageCount.
  TPDFIndRef* GetPageRef(int PageNum) const;
  // The number of the first page whose object PageRef names; 0 when none (OnFindPage is asked).
  int FindPage(const TPDFIndRef* PageRef) const;
  // The first page number the tree lists page PageNum's object under: PageNum itself unless the
  // object is listed earlier too (one page object shown at several places); 0 outside 1..PageCount.
  int FirstListing(int PageNum) const;
  // Walks the tree again; called after every change of its shape.
  void ForgetPages();
  TPDFDictionary* PagesDict() const { return FPagesDict; }
  // The root's /Kids (a reference followed) when an array, else nil.
  TPDFArray* KidsArray() const;

  // ---- Inherited attributes -------------------------------------------------------------------
  // Key as page PageNum shows it: its own, else that of the nearest node above it where the walk
  // met it (engine/xref/PageTreeWalk.h), a reference followed; nil when none has it.
  TPDFObject* InheritedValue(int PageNum, std::string_view Key) const;
  // The same as written, with the page or node holding it.
  TInheritedValue Inherited(int PageNum, std::string_view Key) const;
  // A box of page PageNum as four numbers (x1 y1 x2 y2, as written); false when none is inherited.
  bool PageBox(int PageNum, std::string_view Key, double Box[4]) const;
  // /Rotate, inherited; 0 when absent.
  int PageRotation(int PageNum) const;

  // ---- The selected page ---------------------------------------------------------------------
  // Selects a page: outside 1..PageCount keeps the current one. Selecting leaves the page as it
  // is; the first drawing (or the first use of its layers) makes /Contents an array of streams
  // ending in an engine layer, which the painter then draws into.
  void SetPage(int Value);
  int Page() const { return FPage; }
  TPDFDictionary* ThisPage() const { return FPageDict; }
  TPDFPainter& Painter() { return *FPainter; }
  TPDFAnnots& Annots() { return FAnnots; }
  bool CanDraw() const { return FCanDraw; }
  // Draw into the page's last stream even when it is not an engine layer.
  bool UseUnsafeLayers = false;

  // Size of the selected page's media box (inherited); without one the default size (612 x 792),
  // which the page then gets.
  double PageWidth();
  double PageHeight();
  // /MediaBox and /CropBox of the selected page := [0 0 width height].
  void SetPageWidth(double Value);
  void SetPageHeight(double Value);

  // The selected page's /Resources as Inherited reads them: its own, else the nearest ancestor's
  // (resources shared with that node's other pages; a null of the page's own, or a reference to
  // nothing, then leaves the page), else a new empty dictionary on the page. Nil without a page.
  TPDFDictionary* GetResources();
  // Name := reference under Category of Resources (nil: the selected page's, at every place the
  // tree lists its page object, each with what the page inherits there): added when absent,
  // replaced when it names another object; any other value is left.
  void UseResource(std::string_view Category, const std::string& Name, const TPDFIndRef* Ref,
                   TPDFDictionary* Resources = nullptr);
  void UseFont(const TPDFFont& Font);
  void UseImage(const TPDFImage& Image);
  void UseGS(const std::string& GSName, const TPDFIndRef* GS, TPDFDictionary* Resources = nullptr);
  void UsePattern(const std::string& CSName, const TPDFIndRef* CS);

  // ---- Layers of the selected page -------------------------------------------------------------
  // Both make the selected page's layers ready for drawing, as every operation on layers does.
  int LayerCount();
  int Layer();
  // Selects a layer (clamped to 1..LayerCount) for drawing; a layer with a filter other than Flate
  // cannot be drawn on.
  void SetLayer(int Value);
  std::string ExtractContent();
  void SetContent(std::string S);
  // Appends an engine layer that starts from the page's initial graphics state and selects it;
  // the new Layer, or 0 when /Contents is not an array.
  int NewLayer();
  // Moves a stream within /Contents (positions 1-based); a stream moved before other content is
  // wrapped in its own q and Q. False out of range.
  bool MoveLayer(int FromPos, int ToPos);
  // Drops the current layer's entry from /Contents (the stream itself is left as it is).
  bool DeleteLayer();
  // /Contents := one new engine layer holding "q" LF, each layer's data after a space, LF "Q" LF.
  bool CombineLayers();
  // Stores every layer without a filter compressed with Flate.
  void Compress();

  // ---- Shape of the tree ---------------------------------------------------------------------
  // Inserts Count blank pages so that the first becomes page StartPos (1..PageCount+1), then
  // selects page StartPos.
  void NewPages(int StartPos, int Count, double Width, double Height);
  // Appends copies of pages StartPage..EndPage, RepeatCount times; each copy keeps every content
  // stream and the attributes it inherited (not its annotations) and gets a new layer.
  void ClonePages(int StartPage, int EndPage, int RepeatCount);
  // Takes pages StartPage..StartPage+Count-1 out of their parents' /Kids (the range clipped to
  // the document), lowering /Count on the way, and walks the tree again. Page objects and their
  // content are left as they are. Answers the dictionaries of the pages taken out.
  std::vector<TPDFDictionary*> DeletePages(int StartPage, int Count);
  // The root's /Count (a reference followed), when it is a number, := NewPageCount as asked,
  // whatever the tree holds; the next walk of the tree (the file read again) counts its pages.
  void SetPageCount(int NewPageCount);
  // Copies inherited /Resources, /MediaBox, /CropBox, /Rotate (and with AllBoxes /BleedBox,
  // /TrimBox, /ArtBox) into the selected page.
  void CloneResources(bool AllBoxes);
  // Link annotations on the selected page; Y is the rectangle's top edge.
  void AddLinkToWeb(double X, double Y, double W, double H, const std::string& Link, int Options);
  void AddLinkToPage(double X, double Y, double W, double H, int TargetPage, double Position, int Options);

  TPageAccessEvent OnPageAccess;
  TFindPageEvent OnFindPage;

  static constexpr double kDefaultWidth = 612;
  static constexpr double kDefaultHeight = 792;
  // A last stream whose encoded data is longer than this gets a new layer after it.
  static constexpr size_t kMaxLayerBytes = 500000;

 private:
  void Reindex();
  // The walk of the tree below Pages, its objects as the document holds them.
  static TPageTreeShape WalkBelow(TPDFDictionary& Pages, int32_t CatalogNum);
  // A new empty stream marked /LC /aLVM holding Text, registered; its reference.
  TPDFIndRef* NewEngineLayer(std::string Text, TPDFStream** Stream = nullptr);
  TPDFIndRef* Register(TPDFObject* Obj);
  // The selected page's /Contents as a direct array of references; nil when it cannot be one.
  TPDFArray* ContentsArray();
  // Appends an engine layer behind the content /Contents holds: a "q" stream goes first and the
  // layer starts with as many "Q" as that leaves open.
  void AppendIsolatedLayer(TPDFArray& Contents);
  void LoadLayers(TPDFArray& Contents);
  // Once per selection, before the first drawing: /Contents made an array of streams ending in an
  // engine layer, whose content goes before what the painter holds.
  void PrepareLayers();
  // The painter takes Data of layer FLayer.
  void LoadPainter(const std::string& Data);
  void PainterChange();
  void ReadPageSize();
  void SetPageSize(double Width, double Height);
  TPDFArray* NewBox(double Width, double Height);
  TPDFArray* PageAnnotsArray();
  void AddResourceName(TPDFDictionary& Resources, std::string_view Category, const std::string& Name,
                       const TPDFIndRef& Ref);

  TPDFStructure& FStructure;
  TPDFDictionary* FPagesDict = nullptr;
  int32_t FCatalogNum = 0;
  std::vector<TPageSlot> FSlots;
  std::vector<TPageTreeShape::TNode> FNodes;       // as the last walk met them, mended
  std::unordered_map<int32_t, int> FPageOfObject;  // object number -> first page number
  TPageTreeMendings FMendings;

  int FPage = 0;
  TPDFDictionary* FPageDict = nullptr;
  std::vector<TPDFStream*> FPageContent;
  int FLayer = 0;
  bool FCanDraw = false;
  bool FLayersPending = false;
  bool FLayersCombined = false;
  bool FGotPageSize = false;
  double FPageWidth = 0;
  double FPageHeight = 0;
  std::unique_ptr<TPDFPainter> FPainter;
  TPDFAnnots FAnnots;
};

}  // namespace zenta
