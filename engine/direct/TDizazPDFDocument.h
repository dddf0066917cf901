#pragma once
// The page-level view of one direct-access reader: it finds the catalog, the information
// dictionary, the root Pages node and the interactive form, finds pages by number, and keeps a
// table of changed and new objects. An object the view changes (or makes) is recorded under its
// number, and every later request for that number, through the view or through the reader's cache,
// returns the recorded object: one identity per number, so a change is never lost to a fresh
// parse after the cache let the object go. A copier writes the file's objects through GetObject
// and gets the changed versions.
//
// The split uses ExtractObjects (the chosen pages under a flat page list, and the numbers of every
// object a file of only those pages needs); the join links a second view into a first with the
// merging operations (TDizazPDFDocumentMerge.cpp) and TDizazPDFJoin.
//
// Page trees are walked by the one page walk (engine/xref/PageTreeWalk.h), which the document's page
// tree shares: the page count, the page lookups and WalkPageTree show the pages it shows. A blank
// page it shows for a kid that names nothing, and a page written directly in /Kids, become objects
// of the view's own when a lookup reaches them, so that a split carries them as pages. No count
// read from the file sizes anything.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/TPDFImageList.h"
#include "engine/base/TZentaPDFIntegerList2.h"
#include "engine/base/TZentaPDFPageList.h"
#include "engine/base/WideText.h"
#include "engine/direct/TDizazPDFDestinationIndex.h"
#include "engine/direct/TDizazPDFPageIndex.h"
#include "engine/direct/TPDFFontCollection.h"
#include "engine/xref/PageTreeWalk.h"

namespace zenta {

class TDizazPDFInfo;
class TDizazPDFReader;
class TPDFArray;
class TPDFDictionary;
class TPDFForm;
class TPDFIndRef;
class TPDFObject;
class TPDFStructure;

class TDizazPDFDocument {
 public:
  using TProgressEvent = std::function<void(int32_t Percent)>;
  // A page met by WalkPageTree, with the nodes above it from the root down to its parent.
  using TPageVisitor =
      std::function<void(TPDFDictionary& Page, const std::vector<TPDFDictionary*>& Ancestors)>;

  // Hooks the reader's changed-object lookup (until destruction), reads the catalog and the form.
  // A direct /AcroForm dictionary becomes an object of its own (number ObjectCount + 1).
  explicit TDizazPDFDocument(TDizazPDFReader& Reader);
  ~TDizazPDFDocument();
  TDizazPDFDocument(const TDizazPDFDocument&) = delete;
  TDizazPDFDocument& operator=(const TDizazPDFDocument&) = delete;

  TDizazPDFReader& Reader() const { return FReader; }
  // Where the view's new objects and the new parts of changed objects live: the reader's arena,
  // so that changed objects of the file and their new parts can hold each other.
  TPDFStructure& ReaderStructure() const;
  TPDFDictionary* RootDict() const { return FRootDict; }
  TPDFIndRef* RootRef() const { return FRootRef; }
  TPDFDictionary* InfoDict() const { return FInfoDict; }
  TPDFIndRef* InfoRef() const { return FInfoRef; }
  TPDFIndRef* PagesRef() const { return FPagesRef; }
  TPDFDictionary* PagesDict() const { return FPagesDict; }
  TPDFDictionary* AcroFormDict() const { return FAcroFormDict; }
  TPDFForm* AcroForm() const { return FAcroForm.get(); }
  // The information view of the same reader (not owned); set before ExtractObjects.
  TDizazPDFInfo* DizazInfo = nullptr;
  TProgressEvent OnProgress;
  // Told the number of each object recorded as changed, after it is recorded.
  std::function<void(int32_t ObjectNumber)> OnChanged;

  // ---- The changed table ----
  // Records Obj (an object of the reader's arena) under its object number; a later record of the
  // same number replaces it.
  void MarkChanged(TPDFObject* Obj);
  // The recorded object of ObjectNumber; nil when none.
  TPDFObject* ChangedObject(int32_t ObjectNumber) const;
  // Every recorded number, ascending.
  std::vector<int32_t> ChangedObjectNumbers() const;
  // Makes Obj (of the reader's arena) the new object ObjectCount + 1, generation 0, records it and
  // returns a new reference to it. The number lies past the file's table, and the reader reads
  // the file's references past the table as null: none of them names the new object.
  TPDFIndRef* AddLocalObject(TPDFObject* Obj);

  // ---- Links of a join ----
  // A reference that a merge wrote into one of this view's objects to name an object of another
  // file of the join, stored moved by that file's offset (TDizazPDFDocumentMerge.cpp). A join
  // moves it with the view's own references, while any other reference beyond the view's numbers
  // names nothing in its file and is written as null: moved, it would name another file's object.
  // Kept by identity; the arena never frees an object, so the address stays the reference's.
  void MarkLink(const TPDFIndRef* Ref);
  const std::unordered_set<const TPDFIndRef*>& Links() const { return FLinks; }
  // Ref names one of the view's numbers (1..ObjectCount()).
  bool OwnsNumber(const TPDFIndRef& Ref) const;

  // ---- Objects ----
  // The recorded object, else the reader's: a fresh parse into Structure, or the cached one when
  // Structure is nil.
  TPDFObject* GetObject(int32_t ObjectNumber, TPDFStructure* Structure);
  int32_t GetGenNum(int32_t ObjectNumber) const;
  // The larger of the reader's object count and the largest recorded number.
  int32_t ObjectCount() const;
  // The object of Ref through the reader's cache (which sees the changed table first).
  TPDFObject* FindObject(TPDFIndRef* Ref);
  // Value itself, or the object it refers to.
  TPDFObject* Resolve(TPDFObject* Value);
  // Number of the trailer's /Encrypt reference; 0 when it is not a reference.
  int32_t GetEncryptionDictObjNum() const;

  // ---- Pages ----
  // The pages the tree holds as WalkPageTree meets them (without mending anything); 1 without a
  // root node, so that asking for the page finds the damage.
  int32_t PageCount();
  // What the page walk met in the tree as the file holds it, for a later view of the same
  // unchanged file; nil without a root node, and once the view changed its tree.
  std::shared_ptr<const TDizazPDFPageIndex> PageIndex();
  // Takes what a view of the same unchanged file learnt (PageIndex) instead of walking the tree
  // again; ignored once the tree changed. The caller vouches that the file is the same.
  void UsePageIndex(std::shared_ptr<const TDizazPDFPageIndex> Index);
  // /Kids of the root node (resolved), nil when not an array; its holder is recorded as changed.
  TPDFArray* PageKids();
  // Ref names a page dictionary.
  bool IsPage(TPDFIndRef* Ref);
  // The page Page (1-based) found by its place in the tree; a new reference, nil when not found.
  TPDFIndRef* FindPageRef(int32_t Page);
  // The page after PrevRef among its parent's kids when that is a page, else FindPageRef(Page).
  TPDFIndRef* GetNextPageRef(int32_t Page, TPDFIndRef* PrevRef);
  // Visits every page of the tree in order, depth first, after mending the tree as MendPageTree
  // does (engine/xref/PageTreeWalk.h); besides, a page listed again is replaced there by a copy of
  // its page object under a new number (that of a protected file read without decryption stays as
  // it is: a copy would carry strings encrypted for another number). Each mended object is
  // recorded. Pages is the number of pages shown. False without a root node.
  bool WalkPageTree(const TPageVisitor& Visit, int32_t& Pages);
  // What the last walk of the tree found out of order (and, after WalkPageTree, mended).
  const TPageTreeMendings& PageTreeMendings() const { return FMendings; }

  // ---- Queries (TDizazPDFDocumentQueries.cpp) ----
  // Width and height of the page's /MediaBox, its own or the nearest node's above it where the
  // page walk met it (references resolved); 0 when it is not an array of four numbers or the page
  // is not there.
  double GetPageWidth(TPDFIndRef* PageRef);
  double GetPageHeight(TPDFIndRef* PageRef);
  // The catalog exists and has the key.
  bool HasCatalogEntry(std::string_view EntryName) const;
  // The optional-content groups the view shows. The view draws nothing, so none: always empty.
  std::vector<TPDFIndRef*> GetViewOCGList() const { return {}; }
  // The count, as decimal text, of the objects in the arena of the view's new objects.
  std::string Status() const;
  // Ref's object parsed from the file into TempStructure, for a page renderer's own scratch
  // arena; nil without TempStructure or Ref.
  TPDFObject* FindTempObject(TPDFIndRef* Ref);
  // A renderer's scratch arena (not owned); nil unless one is set.
  TPDFStructure* TempStructure = nullptr;
  // The fonts a renderer installs, found through FindTempObject; owned.
  TPDFFontCollection& FontCollection() { return *FFontCol; }
  // Image lists of the operations that draw pages, owned by the view.
  TPDFImageList* NewImageList();
  bool HasImageList(const TPDFImageList* ImageList) const;
  // ImageList's IntProperty of image ImageIndex (TPDFImageList::kImageType, kPixelWidth,
  // kPixelHeight); 0 for a nil list.
  static int32_t GetImageIntProperty(const TPDFImageList* ImageList, int ImageIndex, int PropertyID);
  // The caller sets /ModDate itself, so saving leaves it alone; false at creation.
  bool UserModDate = false;

  // ---- View operations (TDizazPDFDocumentView.cpp) ----
  // Width, height (of the inherited /MediaBox) and /Rotate (inherited) of one page; 0 where the
  // page has none.
  struct TPDFPageInfo {
    double Width = 0;
    double Height = 0;
    double Rotate = 0;
  };
  // One entry per page, in the order of the page walk.
  std::vector<TPDFPageInfo> GetPageInfo();
  // The information entry Key as text (a string, or a stream's decoded text); empty without one.
  WideString GetInformation(std::string_view Key);
  // Information entry Key := NewValue as a text string; the dictionary is recorded as changed. False,
  // changing nothing, without an information dictionary.
  bool SetInformation(std::string_view Key, const WideString& NewValue);
  // Takes the page PageRef names out of its parent's /Kids and lowers /Count of the parent and of
  // every node above it (each once). False when the page has no parent node listing it.
  bool HidePage(const TPDFIndRef& PageRef);
  // Appends PageCount blank 612 x 792 pages to the root node; false without root /Kids.
  bool NewPages(int32_t PageCount);
  // Whether a stream among objects 1..ObjectCount names the filter FilterName (alone or in an
  // array); with StopOnFirst the search ends at the first match.
  bool SearchForFilter(std::string_view FilterName, bool StopOnFirst);
  // Streams whose data lies in an external file (/F): true when there is one. Each file that lies
  // inside RootPath (after following links; "/" separates folders) and can be read becomes the
  // stream's data: /F goes, /FFilter becomes /Filter, /Length the data's size. Files elsewhere
  // are never read.
  bool EmbedFileStreams(const WideString& RootPath);

  // ---- Extraction (the split) ----
  // Turns the root node into a flat list of the pages of PageList (1-based, in list order; a page
  // listed again is placed again as a copy of its page object under a new number) and collects in
  // ExtractList the numbers of every object a file of those pages needs: the /Encrypt dictionary,
  // then everything reachable from the changed catalog, then from the information dictionary. A
  // page that is not kept but that something kept names (a link) is collected without anything
  // it names: written, its references are free entries of the output's table. A page keeps what
  // it inherited from a node between it and the root (/Resources, /MediaBox,
  // /CropBox, /Rotate). With IgnoreOutlines the catalog loses /Outlines. False, with the tree and
  // the catalog as they were, when a listed page cannot be found.
  bool ExtractObjects(const TZentaPDFPageList& PageList, bool IgnoreOutlines);
  int ExtractObjectCount() const { return FExtractList.Count(); }
  // What the extraction's walk of the name tree of named destinations learnt (nil before one),
  // for a later view of the same unchanged file, which takes it by UseDestinationIndex and then
  // reads only the nodes that lead to its pages. The caller vouches that the file is the same.
  std::shared_ptr<const TDizazPDFDestinationIndex> DestinationIndex() const;
  void UseDestinationIndex(std::shared_ptr<const TDizazPDFDestinationIndex> Index);
  // The ExtractIndex-th (1-based) collected number; 0 out of range.
  int32_t GetExtractObjectNumber(int ExtractIndex) const { return FExtractList.GetValue(ExtractIndex - 1); }

  // ---- Reach ----
  // An object a walk of the references meets: the view's recorded object, or the file's, parsed
  // into Arena without its data.
  struct TReachedObject {
    int32_t Number;
    TPDFObject& Object;
    bool Recorded;
    TPDFStructure& Arena;
  };
  // What the walk follows of an object: the object whose references lead on (Object itself, or
  // another such as a copy changed for the output, made in Arena), nil for none of them.
  using TReachStep = std::function<TPDFObject*(const TReachedObject& Met)>;
  // Walks from Root through the references of the objects as the view holds them (recorded ones,
  // else the file's, parsed without their data) and adds to Reached every number of 1..ObjectCount()
  // met that it does not hold yet, in the order met: also a number whose object is missing, or is
  // an object or cross-reference stream (written as null, they lead nowhere). Step (nil: every
  // object's own references) decides what is followed.
  void CollectReachable(int32_t Root, TZentaPDFIntegerList2& Reached, const TReachStep& Step);

  // ---- Merging (TDizazPDFDocumentMerge.cpp) ----
  // Every reference these operations write to an object of the other file is recorded as a link.
  // A view without a form gets /AcroForm << /Fields [ ] /CO [ ] /NeedAppearances false >> as a new
  // object.
  void AddAcroForm();
  // Writes each page's inherited /MediaBox, /CropBox and /Rotate into the page (the defaults
  // [0 0 612 792] and 0 where nothing is inherited), mending the tree as WalkPageTree does. False
  // when the tree cannot be walked.
  bool FixPages();
  // The root node's /Parent := ObjNum GenNum (the other file's root node), and /Type /Pages.
  void SetPagesParent(int32_t ObjNum, int32_t GenNum);
  // Appends ObjNum GenNum to the root's /Kids and adds Count to its /Count (as a walk mended it:
  // the kids now name another file's objects); false without a root /Kids array.
  bool AddPages(int32_t ObjNum, int32_t GenNum, int32_t Count);
  bool HasFields() const { return FAcroFormDict != nullptr; }
  // The form's /Fields and /CO (resolved; made empty in the form when missing); nil without a form
  // or when not an array.
  TPDFArray* FieldsArray();
  TPDFArray* COArray();
  bool FormNeedAppearances();
  // Appends SourceFields' and SourceCO's references raised by Offset to this form's arrays; a
  // reference that names none of the source's numbers (1..SourceObjectCount) names no field.
  void AddFields(TPDFArray* SourceFields, TPDFArray* SourceCO, int32_t Offset, int32_t SourceObjectCount,
                 bool NeedAppearances);
  // A view has an outline when its outline root's /First names a dictionary.
  bool HasOutline();
  TPDFIndRef* GetOutlineRef();
  TPDFDictionary* GetOutlineDict();
  TPDFIndRef* GetNamedOutlineRef(std::string_view Key);
  TPDFDictionary* GetNamedOutlineDict(std::string_view Key);
  // The references of the top-level outline items in chain order: the chain ends at a reference
  // that names no dictionary, and at the first item met again.
  void GetTopLevelOutlines(std::vector<TPDFIndRef*>& List);
  // The last top-level item: the outline root's /Last when it names one of the view's numbers,
  // else the last of Items (the view's top-level items); nil when neither.
  const TPDFIndRef* LastOutlineItem(const std::vector<TPDFIndRef*>& Items);
  // The /Parent of each listed item (a reference of its own) := NewParentObjNum NewParentGenNum,
  // the other file's outline root.
  void SetOutlineParent(const std::vector<TPDFIndRef*>& List, int32_t NewParentObjNum,
                        int32_t NewParentGenNum);
  // The catalog's /Outlines := OutlineRef raised by Offset.
  void SetOutline(TPDFIndRef* OutlineRef, int32_t Offset);
  // Source's top-level items follow this view's in one chain under this view's root: their
  // /Parent and the first one's /Prev name this view's objects, the last item's /Next the first
  // of Source, the root's /Last the last of Source (its root's /Last when that names an object of
  // Source, else the end of its chain), and the root's /Count grows by Source's.
  void AppendOutline(TDizazPDFDocument& Source, int32_t Offset);

 private:
  // A page found in the tree: its object, the numbers of the nodes above it (root first), and its
  // place among its parent's kids (for the step to the next page).
  struct TPageLocation {
    TPDFDictionary* Page = nullptr;
    int32_t ObjNum = 0;
    int32_t GenNum = 0;
    std::vector<int32_t> Path;
    int Index = -1;
  };

  void ReadCatalog();
  void ReadAcroForm();
  void Progress(int32_t Percent) const;
  // An object for the page lookups and the form's walks: the recorded one, else the one met
  // before, else the reader's (then remembered).
  TPDFObject* TreeObject(int32_t ObjectNumber);
  TPDFObject* ResolveTreeValue(TPDFObject* Value);
  // The one page walk behind WalkPageTree, PageCount and the page lookups: with Mend it mends
  // and visits as WalkPageTree says, without it only reads. Either way it leaves what it met in
  // FPageIndex.
  bool WalkPages(bool Mend, const TPageVisitor& Visit, int32_t& Pages);
  // Runs the reading walk unless the index is current; false without a root node.
  bool EnsurePageIndex();
  // The tree changed: the index no longer holds, and none is handed out any more.
  void TreeChanged();
  // The /MediaBox the page shows; nil when it is no array.
  TPDFArray* InheritedMediaBox(TPDFIndRef* PageRef);
  double MediaBoxExtent(TPDFIndRef* PageRef, bool Vertical);
  bool LocatePage(int32_t Page, TPageLocation& Location);
  // Extraction (UnpaintedPictures.cpp): kept pages that share a resource dictionary (one object,
  // or the root's) get a copy of it whose /XObject lists only what their contents paint.
  void LeaveOutUnpaintedPictures(const std::vector<int32_t>& KeptPages);
  bool StepToNextPage(TPageLocation& Location);
  // Location := the page Kid (at Index of node NodeNum) shows; false when there is none.
  bool PlacePage(int32_t NodeNum, int Index, const TDizazPDFPageIndex::TKid& Kid, TPageLocation& Location);
  // The number of the view's own page made for the kid at Index of node NodeNum (once); 0 when
  // none can be made.
  int32_t MadePage(int32_t NodeNum, int Index, TDizazPDFPageIndex::TMade Made);
  // The node the page index knows by Key: an object, or (a negative key) a node written in /Kids.
  TPDFDictionary* IndexNode(int32_t Key);
  bool CopyRepeatedPages(TPageTreeShape& Shape);
  // What the page index keeps of a node, taken as the walk leaves it.
  struct TLeftNode {
    bool Inherits = false;
    bool HasKids = false;
    std::vector<TDizazPDFPageIndex::TKid> Kids;
  };
  // The index of a walk's Shape, with what it kept of each node (Left, by the shape's node order).
  std::shared_ptr<TDizazPDFPageIndex> IndexOf(const TPageTreeShape& Shape, std::vector<TLeftNode>& Left);
  // The nodes above the located page, the root first (engine/xref/PageTreeWalk.h,
  // FindInherited): nil for a node the index saw holding no inherited attribute, which is not read.
  std::vector<TPDFDictionary*> NodesAbove(const TPageLocation& Location);
  void KeepInheritedAttributes(const TPageLocation& Location);
  // The number of the page a destination leads to (by the reference its array starts with); 0
  // when it leads to none.
  int32_t DestinationPage(TPDFObject* Destination);
  // (TDizazPDFDocumentDestinations.cpp) With the destination index given (UseDestinationIndex),
  // else making one.
  void DropDestinationsOfOtherPages(const std::unordered_set<int32_t>& KeptPages);
  void DropDictionaryDestinations(const std::unordered_set<int32_t>& KeptPages,
                                  const TDizazPDFDestinationIndex* Given, TDizazPDFDestinationIndex* Made);
  void DropNameTreeDestinations(const std::unordered_set<int32_t>& KeptPages,
                                const TDizazPDFDestinationIndex* Given, TDizazPDFDestinationIndex* Made);
  // The object to record as changed when Value changes: its object when a reference, else Outer.
  TPDFObject* DestinationHolder(TPDFObject* Value, TPDFObject* Outer);

  TDizazPDFReader& FReader;
  TPDFDictionary* FRootDict = nullptr;
  TPDFIndRef* FRootRef = nullptr;
  TPDFDictionary* FInfoDict = nullptr;
  TPDFIndRef* FInfoRef = nullptr;
  TPDFIndRef* FPagesRef = nullptr;
  TPDFDictionary* FPagesDict = nullptr;
  TPDFIndRef* FAcroFormRef = nullptr;
  TPDFDictionary* FAcroFormDict = nullptr;
  std::unique_ptr<TPDFForm> FAcroForm;

  std::unordered_map<int32_t, TPDFObject*> FChanged;
  std::unordered_set<const TPDFIndRef*> FLinks;
  int32_t FLargestChanged = 0;
  // What the last page walk met; nil when the tree changed since.
  std::shared_ptr<const TDizazPDFPageIndex> FPageIndex;
  // What the name tree's nodes lead to: given for an unchanged file, else made by the extraction.
  std::shared_ptr<const TDizazPDFDestinationIndex> FDestinationIndex;
  bool FTreeChanged = false;
  TPageTreeMendings FMendings;
  // The view's own pages made for kids of the tree, by node number and place.
  std::map<std::pair<int32_t, int>, int32_t> FMadePages;
  // The objects the page lookups and the form's walks met, by number. Each page lookup descends
  // from the root, and each field looks up its type along its /Parent chain; fetched through the
  // reader's cache alone, an object the cache let go would be parsed again, into the reader's
  // arena that never frees, by every walk that passes it: a deep tree would take memory by the
  // square of its depth. Remembered, each is parsed once.
  std::unordered_map<int32_t, TPDFObject*> FTreeObjects;
  TZentaPDFIntegerList2 FExtractList;
  std::vector<std::unique_ptr<TPDFImageList>> FImageListArray;
  std::unique_ptr<TPDFFontCollection> FFontCol = NewFontCollection();
  std::unique_ptr<TPDFFontCollection> NewFontCollection();
};

}  // namespace zenta
