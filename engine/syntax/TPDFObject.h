#pragma once
// The base of every PDF value. Objects are made only by a TPDFStructure (its factories or its
// parser) and owned by it; a pointer to an object stays valid until that arena is cleared or
// destroyed, even after the arena has removed the object from its live list.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zenta {

class TPDFStructure;

// Only the arena can make this key, so only the arena can construct objects (its factories and its
// parser); the kinds' constructors stay public for std::make_unique.
class TPDFCreateKey {
 private:
  friend class TPDFStructure;
  TPDFCreateKey() = default;
};

// Containers nested deeper than this are not read, written, purged or renumbered; a container that
// contains itself is cut at the point where it would repeat.
constexpr int PDFMaxNesting = 512;

class TPDFObject {
 public:
  virtual ~TPDFObject() = default;
  // Objects of up to 256 bytes come from a small pool of freed blocks kept per thread: parsing a
  // page tree makes and frees thousands of small objects for every file read.
  static void* operator new(size_t Size);
  static void operator delete(void* Block, size_t Size) noexcept;
  TPDFObject(const TPDFObject&) = delete;
  TPDFObject& operator=(const TPDFObject&) = delete;

  TPDFStructure* Owner() const { return FOwner; }
  bool IsIndirect() const { return FIsIndirect; }
  int32_t IndObjNum() const { return FIndObjNum; }
  int32_t IndGenNum() const { return FIndGenNum; }
  // Marks the object as the body of indirect object ObjNum GenNum.
  void Own(int32_t ObjNum, int32_t GenNum) {
    FIndObjNum = ObjNum;
    FIndGenNum = GenNum;
    FIsIndirect = true;
  }
  // The kind tag: 'N' name, 'D' dictionary, '0' null, 'B' boolean, 'n' number, 's' string,
  // 'A' array, 'S' stream, 'I' indirect reference.
  char SpyType() const { return FSpyType; }

  // The PDF text of the object. Output replaces S; OutputTo appends to Out without copying.
  void Output(std::string& S) const {
    S.clear();
    OutputTo(S);
  }
  std::string Output() const {
    std::string text;
    OutputTo(text);
    return text;
  }
  void OutputTo(std::string& Out) const { WriteTo(Out, 1); }

  // Asks the arena to remove the object (containers first try their parts); see TPDFStructure.
  void Purge() { PurgeAt(1); }
  // Adds Offset to the object number of every reference inside the object (saturating).
  void ShiftIndRef(int32_t Offset) { ShiftAt(Offset, 1); }
  // True when AObject is one of this object's direct parts (identity, not text).
  virtual bool HasChild(const TPDFObject* AObject) const { return false; }

  // True while the object is in its arena's live list.
  bool IsLive() const { return FLive; }

 protected:
  TPDFObject(TPDFStructure* AOwner, char ASpyType) : FOwner(AOwner), FSpyType(ASpyType) {}

  // The recursive forms behind Output, Purge and ShiftIndRef. Depth counts the containers open
  // around this object, itself included; containers stop (see TWalkGuard) past PDFMaxNesting or on a
  // cycle, and a container cut that way writes "null".
  virtual void WriteTo(std::string& Out, int Depth) const = 0;
  virtual void PurgeAt(int Depth);
  virtual void ShiftAt(int32_t Offset, int Depth) {}
  static void WritePart(std::string& Out, const TPDFObject* Item, int Depth) {
    if (Item != nullptr) Item->WriteTo(Out, Depth + 1);
  }
  static void PurgePart(TPDFObject* Item, int Depth) {
    if (Item != nullptr) Item->PurgeAt(Depth + 1);
  }
  static void ShiftPart(TPDFObject* Item, int32_t Offset, int Depth) {
    if (Item != nullptr) Item->ShiftAt(Offset, Depth + 1);
  }

  // Containers may hold only live objects of their own arena (or nil); anything else is ignored so
  // that no container can point into another arena or at a removed object.
  bool CanHold(const TPDFObject* Item) const {
    return Item == nullptr || (Item->FOwner == FOwner && Item->FLive);
  }
  // Holder bookkeeping that lets the arena answer "does any live container hold this?" at once.
  void Hold(TPDFObject* Item) const {
    if (FLive && Item != nullptr) ++Item->FHolders;
  }
  void Release(TPDFObject* Item) const {
    if (FLive && Item != nullptr && Item->FHolders > 0) --Item->FHolders;
  }
  // Called when this container leaves the live list: its parts lose one holder each.
  virtual void ReleaseParts() {}

  // Guards a walk through containers against cycles and excessive depth.
  class TWalkGuard {
   public:
    TWalkGuard(const TPDFObject& Object, int Depth)
        : FObject(Object), FEntered(!Object.FBusy && Depth <= PDFMaxNesting) {
      if (FEntered) FObject.FBusy = true;
    }
    ~TWalkGuard() {
      if (FEntered) FObject.FBusy = false;
    }
    TWalkGuard(const TWalkGuard&) = delete;
    TWalkGuard& operator=(const TWalkGuard&) = delete;
    bool Entered() const { return FEntered; }

   private:
    const TPDFObject& FObject;
    bool FEntered;
  };

 private:
  friend class TPDFStructure;

  TPDFStructure* FOwner;
  uint64_t FSerial = 0;  // position in the arena's creation order
  int32_t FIndObjNum = 0;
  int32_t FIndGenNum = 0;
  uint32_t FHolders = 0;  // live containers of the same arena that hold this object
  char FSpyType;
  bool FIsIndirect = false;
  bool FLive = false;
  mutable bool FBusy = false;
};

// Checked downcast by kind tag: nullptr when Object is nil or of another kind.
template <typename T>
T* PDFCast(TPDFObject* Object) {
  return Object != nullptr && Object->SpyType() == T::Kind ? static_cast<T*>(Object) : nullptr;
}
template <typename T>
const T* PDFCast(const TPDFObject* Object) {
  return Object != nullptr && Object->SpyType() == T::Kind ? static_cast<const T*>(Object) : nullptr;
}

}  // namespace zenta
