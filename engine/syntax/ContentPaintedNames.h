#pragma once
// The names a content stream paints with the operator "Do" (its XObjects), read by the content
// tokenizer, which skips strings, comments, dictionaries and inline image data. The text may come
// in pieces cut anywhere, so a page's content is read in bounded pieces, never held decoded whole.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/syntax/ContentTokenizer.h"

namespace zenta {

class TPDFDictionary;
class TPDFObject;
class TPDFStream;
class TPDFStructure;

class TContentPaintedNames {
 public:
  // The next piece of the text.
  void Feed(std::string_view Piece);
  // True when the text fed so far ends after white space between tokens, or in a comment (not
  // inside a string or inline image data).
  bool Complete() const { return FTokens.Complete(); }
  // The names (without the slash, #xx escapes decoded) that stood right before a "Do".
  const std::unordered_set<std::string>& Names() const { return FNames; }

 private:
  TContentTokenizer FTokens;
  std::unordered_set<std::string> FNames;
  std::string FLastName;  // the name just read, when nothing came after it yet
  bool FHasLastName = false;
};

// Adds to Names what Content paints, its data read in pieces through its filters. False when its
// text cannot be read completely: a filter the engine does not decode, data that is damaged, cut
// short or over the decoded-size ceiling, or text that ends inside a string or inline image data.
// Names may be partly filled then.
bool CollectPaintedNames(const TPDFStream& Content, std::unordered_set<std::string>& Names);

// The object number Value refers to; 0 when it is not a reference.
int32_t ReferenceNumber(const TPDFObject* Value);
// Adds the numbers of the content streams of a page or form to Numbers: its /Contents value Contents
// (one reference or an array of them).
void AddContentNumbers(const TPDFObject* Contents, std::vector<int32_t>& Numbers);

// The names of XObjects the content streams numbered Contents paint from XObjects, a resource
// dictionary's /XObject (object ResourcesNumber, its /XObject object XObjectsNumber; 0 when
// direct). A form painted from it is read as well when it paints with those same resources: it has
// none of its own, or they are object ResourcesNumber, or their /XObject is XObjectsNumber.
// Nullopt when any content cannot be read whole. Stream gives a stream object by number (nil when
// there is none), with its data when Data says so (else its dictionary is enough: a picture's data
// is never asked for).
std::optional<std::unordered_set<std::string>> PaintedXObjects(
    std::vector<int32_t> Contents, const TPDFDictionary& XObjects, int32_t ResourcesNumber,
    int32_t XObjectsNumber, const std::function<const TPDFStream*(int32_t Number, bool Data)>& Stream);

// A copy of Resources, made in Arena, whose /XObject (XObjects, the dictionary it names) keeps only
// the names in Painted; nil when every name is painted (nothing to leave out) or no copy is made.
TPDFDictionary* ResourcesKeepingPainted(const TPDFDictionary& Resources, const TPDFDictionary& XObjects,
                                        const std::unordered_set<std::string>& Painted, TPDFStructure& Arena);

// True when a font of Resources' /Font may paint what Resources holds: a Type 3 font without
// resources of its own, whose glyphs then paint with the page's (its XObjects among them), or a
// font that cannot be read. Resolve gives the object a value names (the value itself when direct).
bool FontsMayPaintWith(const TPDFDictionary& Resources,
                       const std::function<TPDFObject*(TPDFObject*)>& Resolve);

}  // namespace zenta
