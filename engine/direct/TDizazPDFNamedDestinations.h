#pragma once
// The named destinations of one file (the catalog's /Dests dictionary and its /Names /Dests name
// tree) and the rewrite that turns every use of a name into the explicit destination it names. A
// join does this to the files it appends: their catalogs are left behind, and with them their
// names, while their outline items, links and GoTo actions must still lead where they led.
#include <string>
#include <unordered_map>

namespace zenta {

class TDizazPDFDocument;
class TPDFDictionary;
class TPDFObject;

class TDizazPDFNamedDestinations {
 public:
  // Reads the names of View's catalog. Name trees are walked without recursion; a node met again
  // is not read twice.
  explicit TDizazPDFNamedDestinations(TDizazPDFDocument& View);

  bool Empty() const { return FByName.empty() && FByString.empty(); }
  size_t Count() const { return FByName.size() + FByString.size(); }
  // The explicit destination (an array's PDF text) that Name names; empty when unknown.
  // A name object is looked up in /Dests first, a string in the name tree first.
  std::string Lookup(const std::string& Name, bool IsNameObject) const;

  // Replaces, inside Object and everything it contains, a /Dest of a dictionary and the /D of a
  // GoTo action that give a name (or refer to a name or string object of the view) by the
  // explicit destination it names, parsed into Object's arena; a name the view does not hold
  // becomes null (the output's names are another file's). True when something was replaced.
  bool MakeExplicit(TPDFObject* Object);
  // Object holds something MakeExplicit would replace (it changes nothing).
  bool NamesDestinations(TPDFObject* Object);

 private:
  void ReadDestsDictionary(TPDFDictionary* Dests);
  void ReadNameTree(TPDFObject* Root);
  // The explicit destination of a value of the tables: an array, or a dictionary's /D.
  std::string DestinationText(TPDFObject* Value);
  // The text of the explicit destination that Dict's Key names when it gives a name or a string
  // (empty when the view holds no such name); false when it gives neither.
  bool NamedText(TPDFDictionary& Dict, const char* Key, std::string& Text);
  bool ReplaceInDictionary(TPDFDictionary& Dict, const char* Key);

  TDizazPDFDocument& FView;
  std::unordered_map<std::string, std::string> FByName;    // from /Dests
  std::unordered_map<std::string, std::string> FByString;  // from the name tree
};

}  // namespace zenta
