// Parses arbitrary bytes as one PDF object, writes it back and parses that text again: nothing may
// crash, hang or overrun, the consumed length stays within the input, and the engine's own text
// must read back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/syntax/TPDFObject.h"
#include "engine/syntax/TPDFStructure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  zenta::TPDFStructure arena;
  size_t length = 0;
  const zenta::TPDFObject* object = arena.DecodeWithLength(source, length);
  if (object == nullptr || length > size) std::abort();
  const std::string text = object->Output();

  zenta::TPDFStructure again;
  size_t againLength = 0;
  const zenta::TPDFObject* reparsed = again.DecodeWithLength(text, againLength);
  if (reparsed == nullptr || reparsed->Output() != text) std::abort();
  // All of the text is consumed, except the line feed that ends a dictionary.
  const size_t expected = !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
  if (object->SpyType() != '0' && againLength != expected) std::abort();
  return 0;
}
