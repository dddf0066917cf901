/*
 * Keeps a stream's bytes and its dictionary in step within the arena. Setting the bytes updates
 * /Length; replacing the dictionary releases the old one and offers it for removal. The writing,
 * purging and shifting walks pass through the dictionary under a depth guard.
 */
#include "engine/syntax/TPDFStream.h"

#include "engine/syntax/TPDFDictionary.h"
#include "engine/syntax/TPDFNumeric.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {

void TPDFStream::SetStream(std::string Value) {
  FStream = std::move(Value);
  if (FDictionary == nullptr) return;
  // The count of the stored bytes: setting 5 bytes gives /Length 5, updating a numeric entry in
  // place, or else adding a new number.
  const auto length = static_cast<double>(FStream.size());
  if (auto* number = PDFCast<TPDFNumeric>(FDictionary->FindValueByKeyName("Length", false)))
    number->SetTo(length);
  else
    FDictionary->Add("Length", Owner()->NewNumeric(length));
}

void TPDFStream::SetDict(TPDFDictionary* NewDictionary) {
  if (NewDictionary == nullptr || NewDictionary == FDictionary || !CanHold(NewDictionary)) return;
  TPDFDictionary* old = FDictionary;
  // Release must come before RemoveObject, because the arena refuses to remove an object that
  // still has holders.
  Release(old);
  if (old != nullptr) Owner()->RemoveObject(old);
  FDictionary = NewDictionary;
  Hold(NewDictionary);
}

bool TPDFStream::HasChild(const TPDFObject* AObject) const {
  return AObject != nullptr && FDictionary != nullptr &&
         (AObject == FDictionary || FDictionary->HasChild(AObject));
}

void TPDFStream::WriteTo(std::string& Out, int Depth) const {
  TWalkGuard guard(*this, Depth);
  // When the guard is not entered, null is written in place of the stream, so the output still
  // holds one object.
  if (!guard.Entered()) {
    Out += "null";
    return;
  }
  WritePart(Out, FDictionary, Depth);
  // Room for the data, "stream\n" (7 bytes) and kDataTail (10 bytes).
  Out.reserve(Out.size() + FStream.size() + 18);
  Out += "stream\n";
  Out += FStream;
  Out += kDataTail;
}

std::string TPDFStream::OutputHead() const {
  std::string out = FDictionary != nullptr ? FDictionary->Output() : std::string();
  out += "stream\n";
  return out;
}

void TPDFStream::PurgeAt(int Depth) {
  TWalkGuard guard(*this, Depth);
  if (!guard.Entered()) return;
  TPDFDictionary* dictionary = FDictionary;
  PurgePart(dictionary, Depth);
  Owner()->RemoveObject(this);
  // The dictionary could not leave the arena while this stream held it.
  if (dictionary != nullptr && !IsLive()) Owner()->RemoveObject(dictionary);
}

void TPDFStream::ShiftAt(int32_t Offset, int Depth) {
  TWalkGuard guard(*this, Depth);
  if (!guard.Entered()) return;
  ShiftPart(FDictionary, Offset, Depth);
}

void TPDFStream::ReleaseParts() { Release(FDictionary); }

}  // namespace zenta
