#pragma once
// One indirect object of a document. It knows where its text lies (a byte range of the document's
// source, or a slot of an object stream) and parses it on first use; the parsed object belongs to
// the document's arena. It can write itself back as a numbered object and be re-serialised into
// a text of its own (kept in memory or in the document's spool file).
#include <cstdint>
#include <string>
#include <string_view>

namespace zenta {

class TPDFDocument;
class TPDFObject;

class TPDFIndObj {
 public:
  explicit TPDFIndObj(TPDFDocument& AParent) : FParent(AParent) {}
  TPDFIndObj(const TPDFIndObj&) = delete;
  TPDFIndObj& operator=(const TPDFIndObj&) = delete;

  // The parsed object, parsed (and decrypted) on first use. Nil only while the object is being
  // parsed (a reference back to it from inside its own text), or when objects are nested too deep
  // in each other to parse this one now.
  TPDFObject* Obj();
  // Parses the text into a new object: a null object when the text does not start with this
  // object's numbers and "obj"; a stream when a dictionary is followed by stream data.
  void Decode();
  // The object's text: a view into the document's source, into the re-serialised text or into
  // Storage (object-stream slots and spooled texts are built there).
  std::string_view SourceView(std::string& Storage) const;
  void Source(std::string& Text) const;
  // "N G obj", a line feed, the object's PDF text, a line feed unless the text ends in one,
  // "endobj" and a line feed. Parses first when needed (no decryption here).
  void Output(std::string& Text);
  // The same text for Obj under the given numbers (a nil Obj writes nothing between the lines).
  static void OutputObject(int32_t ObjNum, int32_t GenNum, const TPDFObject* Obj, std::string& Text);
  // "N G obj" and a line feed.
  static std::string ObjectHeader(int32_t ObjNum, int32_t GenNum);
  // Re-serialises the object into a text of its own, which the next Obj parses again. A text of
  // more than 1024 bytes goes to the document's spool file when the document has one. When writing
  // fails, the object and its previous text stay as they were.
  void Recode();
  // Encryption bookkeeping around saving; the conversion itself is the security handler's.
  void Encrypt();
  void Decrypt();

  int32_t ObjNum() const { return FObjNum; }
  int32_t GenNum() const { return FGenNum; }
  bool Decoded() const { return FDecoded; }
  bool Decrypted() const { return FDecrypted; }
  bool Recoded() const { return FRecoded; }
  bool Spooled() const { return FSpooled; }
  bool Compact() const { return FCompact; }
  int64_t Position() const { return FPosition; }
  int64_t Length() const { return FLength; }
  int32_t ObjStrNum() const { return FObjStrNum; }
  int32_t ObjStrIndex() const { return FObjStrIndex; }

 private:
  friend class TPDFDocument;

  TPDFObject* ParseText(std::string_view Text);
  void ReleaseObject();

  TPDFDocument& FParent;
  int32_t FObjNum = 0;
  int32_t FGenNum = 0;  // always 0 for objects inside object streams
  bool FDecoded = false;
  TPDFObject* FObj = nullptr;
  int64_t FPosition = 0;  // offset of the text in the document's source; 0 for new and compact objects
  int64_t FLength = 0;
  bool FDecrypted = false;
  bool FRecoded = false;
  std::string FNewSource;
  bool FSpooled = false;
  bool FCompact = false;
  int32_t FObjStrNum = 0;
  int32_t FObjStrIndex = 0;
};

}  // namespace zenta
