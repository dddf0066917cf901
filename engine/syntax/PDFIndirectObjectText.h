#pragma once
// Parsing the text of one indirect object as a file holds it: "n g obj", the value, and for a
// dictionary followed by "stream" the stream data cut by its declared /Length (with "endstream"
// as the fallback). The document loader, the direct-access reader and the repair scan all parse
// object text through it, so that the same bytes give the same object whichever way a file is read.
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/syntax/TPDFStructure.h"

namespace zenta {

class TPDFDictionary;
class TPDFIndRef;
class TPDFObject;
class TPDFStructure;

// Resolves the reference a stream's /Length gives; nil when it names nothing.
using TPDFLengthLookup = std::function<TPDFObject*(TPDFIndRef& Reference)>;

// The header of an object's text, read tolerantly as damaged files need: anything before the
// object number is skipped, then the number, the generation and the keyword "obj" (followed by
// white space, a delimiter or nothing). Body is what follows the keyword and the white space after
// it. False when the two numbers are not followed by "obj"; a number that is no integer reads 0.
bool ReadIndirectObjectHeader(std::string_view Text, int32_t& ObjNum, int32_t& GenNum,
                              std::string_view& Body);

// ReadIndirectObjectHeader, true only when the header names ObjNum and GenNum. The one test of
// whether a text is the object a cross-reference entry names (number and generation, as other
// readers take it): the document loader and the direct-access reader, whole objects and streams
// copied by their stored bytes, all apply it.
bool ReadHeaderOfObject(std::string_view Text, int32_t ObjNum, int32_t GenNum, std::string_view& Body);

// Each reads a reference to a number above LargestNumber as null (TPDFStructure::DecodeWithLength):
// a file's objects are read with the largest number of its table.
//
// The object of Text, made in Arena: a null object when the text does not start with ObjNum,
// GenNum and "obj" (ReadHeaderOfObject); otherwise as ParseIndirectObjectBody reads what follows "obj". A
// /Length reference is resolved through the arena's lookup event.
TPDFObject* ParseIndirectObjectText(std::string_view Text, int32_t ObjNum, int32_t GenNum,
                                    TPDFStructure& Arena,
                                    int32_t LargestNumber = TPDFStructure::kAnyObjectNumber);

// The value ParseIndirectObjectText makes of Text, its stream data left out: the stream is empty
// and its /Length says how long the data is. What an object names, without a copy of its bytes.
TPDFObject* ParseIndirectObjectValue(std::string_view Text, int32_t ObjNum, int32_t GenNum,
                                     TPDFStructure& Arena,
                                     int32_t LargestNumber = TPDFStructure::kAnyObjectNumber);
// The same for the text after "obj" (ParseIndirectObjectBody without the stream data).
TPDFObject* ParseIndirectObjectBodyValue(std::string_view Body, TPDFStructure& Arena,
                                         int32_t LargestNumber = TPDFStructure::kAnyObjectNumber);

// The declared /Length of a stream dictionary: a number, or a reference to one resolved through
// Lookup (the reference's own object when Lookup is empty); false for anything else.
bool DeclaredStreamLength(const TPDFDictionary& Dict, const TPDFLengthLookup& Lookup, int64_t& Length);

// The value of an object's text after its "obj" keyword, made in Arena: a stream when a dictionary
// is followed by stream data, whose bytes CutStreamData finds from the declared /Length (a
// reference resolved through Lookup, or the arena's lookup event when Lookup is empty). Nil when
// no value reads.
TPDFObject* ParseIndirectObjectBody(std::string_view Body, TPDFStructure& Arena,
                                    const TPDFLengthLookup& Lookup = {},
                                    int32_t LargestNumber = TPDFStructure::kAnyObjectNumber);

}  // namespace zenta
