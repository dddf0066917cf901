#pragma once
// Joins a list of files in one pass into one output: the first view, then each further view in
// turn, linked (TDizazPDFJoin) and written as soon as it is appended. The output holds the same
// objects under the same numbers as the join of the first two files, joined with the third, and
// so on (each step writing a file that the next one reads), without reading and writing the
// growing result again for every file.
//
// A one-pass writer cannot rewrite what it wrote, so it writes an object only once nothing can
// change it any more; a PDF's objects may appear in any order. What later files change lies in
// a few objects only:
// - of the first view: the catalog, the root Pages node (and its /Kids), the form with its
//   /Fields, /CO and /DR fonts, the outline root and its last top-level item. These are written
//   by Finish; every other object of the first view is written with the first appended view.
// - of the views appended since: the outline root (when the first view had no outline) and the
//   last top-level outline item, kept as text until the next view's outline follows it.
// Per file, only the view being appended and the first view are held: memory does not grow with
// the number of files.
//
// The pairwise steps read back what the previous step wrote, where a reference that named no
// object of its file had become null. The first view's kept objects are written by the same rule
// as the first step writes them: a reference names one of the view's numbers or is a link that a
// merge wrote (every later step adds links only), else it becomes null.
//
//   TDizazPDFListJoin join(firstView, writer);   // writer.New(...) called already
//   join.Start();
//   for each further view v: join.Append(v); if first: join.WriteFirst(...); join.WriteAppended(v, ...);
//   join.Finish(trailer);
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/direct/TDizazPDFJoin.h"

namespace zenta {

class TDizazPDFDocument;
class TDizazPDFWriter;
class TPDFDictionary;
class TPDFStructure;

class TDizazPDFListJoin {
 public:
  using TProgressEvent = TDizazPDFJoin::TProgressEvent;

  // First and Writer must outlive the join; First's objects are written up to Finish.
  TDizazPDFListJoin(TDizazPDFDocument& First, TDizazPDFWriter& Writer);
  ~TDizazPDFListJoin();
  TDizazPDFListJoin(const TDizazPDFListJoin&) = delete;
  TDizazPDFListJoin& operator=(const TDizazPDFListJoin&) = delete;

  // As TDizazPDFJoin::Start.
  bool Start();
  // Links Next after everything joined so far; false when it cannot be joined (nothing of it is
  // linked then). Next must stay alive until WriteAppended.
  bool Append(TDizazPDFDocument& Next);
  // Writes the first view's objects that no later file can change; once, after the first Append.
  void WriteFirst(const TProgressEvent& Progress);
  // Writes the objects of Next, appended last.
  void WriteAppended(TDizazPDFDocument& Next, const TProgressEvent& Progress);
  // Writes the objects kept back, the table and Trailer (its /Size set).
  void Finish(TPDFDictionary* Trailer);

  int32_t ObjectCount() const { return FJoin.ObjectCount(); }

 private:
  // Where an object of the output's outline lives: in the first view, or kept as text.
  struct TPlace {
    bool Known = false;
    bool InFirst = false;
    int32_t Number = 0;  // in the output
    int32_t Gen = 0;
  };
  struct THeldObject {
    int32_t Gen = 0;
    std::string Text;
  };
  class TOutlineObjects;

  void JoinOutline(TDizazPDFDocument& Next, int32_t Offset);
  bool Hold(int32_t OutputNumber, int32_t GenNum, const std::function<std::string()>& Text);
  void KeepFirstObjects();
  void WriteHeld(bool All);

  TDizazPDFDocument& FFirst;
  TDizazPDFWriter& FWriter;
  TDizazPDFJoin FJoin;
  TPlace FOutlineRoot;
  TPlace FOutlineLast;
  // Objects of appended views kept as written, by output number.
  std::map<int32_t, THeldObject> FHeld;
  // Output numbers of the view being written that are to be kept.
  std::unordered_set<int32_t> FCapture;
  // The first view's objects written by Finish: the text the first step wrote for each, by number.
  std::map<int32_t, std::string> FFirstKept;
  // Those of them changed since.
  std::unordered_set<int32_t> FFirstTouched;
  bool FFirstChangedAfterWrite = false;
  bool FWritingFirst = false;
  bool FFirstWritten = false;
};

}  // namespace zenta
