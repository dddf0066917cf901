#pragma once
// What every whole-file target checks of a file it saved: it loads again without repair, with the
// page count, the document information and the trailer entries it was saved with. One check for
// every target, so that no target passes a save another would stop.
#include <map>
#include <optional>
#include <string>

#include "engine/base/WideText.h"

namespace zenta {
class TPDFDocument;
}

namespace zenta::fuzzcheck {

struct TSavedFacts {
  int Pages = 0;
  // The information values: every /Info entry that holds a string (its bytes) or a stream (its
  // decoded bytes), by key, as the engine's information reads them; none that holds the stream of
  // the catalog's /Metadata (which every save writes its packet into), and of an /Info that is the
  // catalog no /Metadata at all.
  std::map<std::string, std::string> Information;
  // Every trailer entry but those of the cross-reference sections (/Size, /XRefStm, /DecodeParms),
  // /ID and one holding the stream of the catalog's /Metadata, by key: a string's or stream's
  // bytes as above, a number's, name's, boolean's or null's text (a missing object reads as null),
  // a container by its kind only (the save numbers the objects it refers to afresh). None for a
  // file whose trailer is made anew (a join's).
  std::optional<std::map<std::string, std::string>> Trailer;
};

// The facts of Document as it stands (nothing is added to it: a missing /Info stays missing).
TSavedFacts FactsOf(TPDFDocument& Document);

// Aborts unless Saved loads with Password, without repair, with Expected's pages, information and
// trailer entries.
void CheckSavedFile(const std::string& Saved, const TSavedFacts& Expected, const WideString& Password = u"");

}  // namespace zenta::fuzzcheck
