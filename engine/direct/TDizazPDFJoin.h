#pragma once
// Joins files at file level: the pages, form fields and outline of each appended view are linked
// into a first view, and the objects of all of them are written into one output, the first view's
// under their own numbers and each appended view's moved above everything before it. Those are
// the numbers the join works with; the writer numbers the output's objects 1..N in the order of
// those numbers (the first view and the view appended to it planned before either is written), so
// the output holds no gaps where the files had free numbers.
//
// The join keeps a running output: the object count so far (the next view's offset) and what the
// output's form already holds (top-level field names, /DR font names). Appending one view is
// therefore the same step whether the first view is a file written by an earlier join or the
// first of a list joined in one pass, and the output numbers its objects alike either way.
//
// What the join decides beyond moving numbers:
// - An appended view's top-level field whose name the output's form already holds is renamed
//   (name_2, name_3, ...): two filled copies of one form keep their own values.
// - Its /DR fonts are carried into the output's /DR under names still free there, its /DA texts
//   follow the new names, and its form-level /DA goes to its top-level fields that lack one.
// - Its named destinations are turned into the explicit destinations they name wherever its
//   objects use them (outline items, link annotations, GoTo actions): its catalog, which holds
//   the names, is not the output's.
// - Its pages keep what they inherited (TDizazPDFDocument::FixPages); page trees are mended
//   (/Count, /Parent; a node met again leaves the tree, a page listed again becomes a copy of its
//   own, as the split places it) by TDizazPDFDocument::WalkPageTree.
// - Only what the output reaches from its trailer is written: of the first view what its trailer
//   reaches, of an appended view what the links into it lead to (its page tree, fields, form
//   fonts and outline items), so that its catalog, its information and an outline root that is
//   not the output's stay behind. The numbers of each view that are written are settled once
//   everything that can link into it is linked (the first view's once the first view is appended
//   to it; the outline root of a first view without items is left out at the start, since a
//   later file's outline takes its place).
// - Object and cross-reference streams are written as null where something names them: the
//   output has a classic table, and every object they held is written as a plain object.
// - A reference to a number the view does not have (0, negative, beyond its count, free in its
//   file) is written as null: moved, it would name another file's object or nothing. Only the
//   links that the merge wrote on purpose (TDizazPDFDocument::MarkLink) name objects of the other
//   files; that holds for the first view too, whose strays beyond its count would otherwise name
//   appended objects.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/WideText.h"

namespace zenta {

class TDizazPDFDocument;
class TDizazPDFNamedDestinations;
class TDizazPDFWriter;
class TPDFDictionary;

class TDizazPDFJoin {
 public:
  // Step 0..100 of the view being written.
  using TProgressEvent = std::function<void(int32_t Step)>;

  explicit TDizazPDFJoin(TDizazPDFDocument& First);
  ~TDizazPDFJoin();
  TDizazPDFJoin(const TDizazPDFJoin&) = delete;
  TDizazPDFJoin& operator=(const TDizazPDFJoin&) = delete;

  // Gives the first view a form when it has none, mends its page tree and reads what its form
  // holds. False when its page tree cannot take more pages (no root node with /Kids).
  bool Start();
  // Links Next after everything joined so far; its numbers move by Offset(), the output's object
  // count before it (taken once Next's tree is mended). False when Next cannot be joined (no page
  // tree, numbers beyond what the output can hold); the output's form and tree are then as before.
  bool Append(TDizazPDFDocument& Next);
  // The offset of the view appended last.
  int32_t Offset() const { return FOffset; }
  // The join's numbers run 1..ObjectCount() (the file numbers those it writes 1..N).
  int32_t ObjectCount() const { return FObjectCount; }

  // Settles what the first view writes (FirstNumbers), once: what its trailer reaches as linked
  // so far. Later files only add links to their own objects.
  void SettleFirst();
  // Plans the first view's numbers and those of the view appended to it, then writes the first
  // view's objects (settled first).
  void WriteFirst(TDizazPDFWriter& Writer, const TProgressEvent& Progress);
  // Writes the objects of the view appended last (Appended), moved by its offset.
  void WriteAppended(TDizazPDFWriter& Writer, TDizazPDFDocument& Appended, const TProgressEvent& Progress);
  // The table and Trailer (the first view's; a reference there that names none of its objects
  // becomes null); the writer sets /Size.
  void Finish(TDizazPDFWriter& Writer, TPDFDictionary* Trailer);
  // The numbers the first view writes, ascending (known once SettleFirst ran): a reference of its
  // own objects to any other number of its file names nothing.
  const std::vector<int32_t>& FirstNumbers() const { return FFirstNumbers; }

  // For a join that keeps a running output over many views (TDizazPDFListJoin), where the
  // output's outline may live in views written already:
  // links an appended view's outline (asked only when it has one) in place of the built-in step,
  // which works on the first view's outline.
  using TOutlineEvent = std::function<void(TDizazPDFDocument& Next, int32_t NextOffset)>;
  TOutlineEvent OnJoinOutline;
  // Asked with each object's output number, generation and text before it is written: true when
  // the caller keeps it to write it itself before Finish (it counts as written). The text is made
  // only when asked for (a stream's data is otherwise copied by ranges, never held).
  using THoldEvent =
      std::function<bool(int32_t OutputNumber, int32_t GenNum, const std::function<std::string()>& Text)>;
  THoldEvent OnHoldObject;

 private:
  // Roots gets the numbers of Next that the output's form now names.
  void JoinForm(TDizazPDFDocument& Next, int32_t NextOffset, std::vector<int32_t>& Roots);
  void RenameTopLevelFields(TDizazPDFDocument& Next);
  std::unordered_map<std::string, std::string> CarryFonts(TDizazPDFDocument& Next, int32_t NextOffset,
                                                          std::vector<int32_t>& Roots);
  void RewriteAppearances(TDizazPDFDocument& Next,
                          const std::unordered_map<std::string, std::string>& Renamed);
  void PlanAppended(TDizazPDFWriter& Writer);
  void WriteView(TDizazPDFWriter& Writer, TDizazPDFDocument& View, int32_t ViewOffset,
                 const std::vector<int32_t>& Numbers, TDizazPDFNamedDestinations* Destinations,
                 const TProgressEvent& Progress);

  TDizazPDFDocument& FFirst;
  int32_t FOffset = 0;
  int32_t FObjectCount = 0;
  std::vector<int32_t> FFirstNumbers;
  bool FFirstSettled = false;
  TDizazPDFDocument* FAppended = nullptr;
  // The numbers of the view appended last that the output links to (its own numbers).
  std::vector<int32_t> FAppendedRoots;
  std::optional<std::vector<int32_t>> FAppendedNumbers;  // once planned
  std::unordered_set<WideString> FFieldNames;            // top-level field names of the output's form
  std::unordered_set<std::string> FFontNames;            // /DR /Font names of the output's form
  std::unique_ptr<TDizazPDFNamedDestinations> FAppendedDestinations;
};

}  // namespace zenta
