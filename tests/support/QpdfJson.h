#pragma once
// qpdf's JSON view of a file as an oracle: a by-value comparison of an engine object with
// qpdf's JSON value of the same object.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/UnicodeCodec.h"
#include "engine/filters/PDFTextString.h"
#include "engine/syntax/PDFNumberText.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/support/JsonValue.h"
#include "tests/support/TestEnvironment.h"

namespace qpdfjson {

using testjson::Json;
using testjson::JsonReader;

inline std::string LowerHex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
  return hex;
}

inline std::string Base64Decode(const std::string& text) {
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    const char* at = std::strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", c);
    if (c == '=' || c == '\0' || at == nullptr) continue;
    bits = (bits << 6) |
           static_cast<unsigned>(at - "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// "N G R" as qpdf writes references in JSON.
inline bool ReadReference(const std::string& text, int& objNum, int& genNum) {
  char tail = 0;
  char extra = 0;
  return std::sscanf(text.c_str(), "%d %d %c%c", &objNum, &genNum, &tail, &extra) == 3 && tail == 'R';
}

// Compares an engine object with qpdf's JSON value of the same object. Text strings ("u:") are
// compared as text, binary ones ("b:") by their bytes.
inline void ExpectSame(const zenta::TPDFObject* object, const Json& json, const std::string& where) {
  using namespace zenta;
  ASSERT_NE(object, nullptr) << where;
  switch (json.type) {
    case Json::jNull:
      EXPECT_EQ(object->SpyType(), '0') << where;
      return;
    case Json::jBool:
      ASSERT_EQ(object->SpyType(), 'B') << where;
      EXPECT_EQ(PDFCast<TPDFBoolean>(object)->AsBoolean(), json.flag) << where;
      return;
    case Json::jNumber:
      ASSERT_EQ(object->SpyType(), 'n') << where;
      EXPECT_EQ(PDFCast<TPDFNumeric>(object)->AsDouble(), StrToFloatA(json.text))
          << where << " " << json.text;
      return;
    case Json::jString: {
      const std::string& text = json.text;
      int objNum = 0;
      int genNum = 0;
      if (!text.empty() && text[0] == '/') {
        ASSERT_EQ(object->SpyType(), 'N') << where;
        EXPECT_EQ("/" + PDFCast<TPDFName>(object)->Name(), text) << where;
      } else if (ReadReference(text, objNum, genNum)) {
        ASSERT_EQ(object->SpyType(), 'I') << where;
        EXPECT_EQ(PDFCast<TPDFIndRef>(object)->ObjNum, objNum) << where;
        EXPECT_EQ(PDFCast<TPDFIndRef>(object)->GenNum, genNum) << where;
      } else if (text.rfind("u:", 0) == 0) {
        ASSERT_EQ(object->SpyType(), 's') << where;
        EXPECT_EQ(Utf8FromWide(DecodeTextString(PDFCast<TPDFString>(object)->AsString())), text.substr(2))
            << where;
      } else if (text.rfind("b:", 0) == 0) {
        ASSERT_EQ(object->SpyType(), 's') << where;
        EXPECT_EQ(LowerHex(PDFCast<TPDFString>(object)->AsString()), text.substr(2)) << where;
      } else {
        ADD_FAILURE() << where << ": unexpected JSON string " << text;
      }
      return;
    }
    case Json::jArray: {
      const auto* array = PDFCast<TPDFArray>(object);
      ASSERT_NE(array, nullptr) << where;
      ASSERT_EQ(static_cast<size_t>(array->Count()), json.items.size()) << where;
      for (size_t i = 0; i < json.items.size(); ++i)
        ExpectSame(array->GetItem(static_cast<int>(i)), json.items[i], where + "[" + std::to_string(i) + "]");
      return;
    }
    case Json::jObject: {
      const auto* dictionary = PDFCast<TPDFDictionary>(object);
      ASSERT_NE(dictionary, nullptr) << where;
      ASSERT_EQ(static_cast<size_t>(dictionary->Count()), json.members.size()) << where;
      for (const auto& [key, value] : json.members)
        ExpectSame(dictionary->FindValueByKeyName(key.substr(1), false), value, where + key);
      return;
    }
  }
}

// qpdf's objects of a file (JSON version 2): each "obj:N G R" with its value or stream, and the
// trailer. StreamData is "none" (dictionaries as stored) or "inline" (data decoded, base64).
inline Json QpdfObjects(const std::filesystem::path& pdf, const std::string& streamData = "none") {
  const auto result = testenv::RunCommand(
      {"qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=" + streamData, pdf.string()});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  const Json root = JsonReader(result.output).Read();
  const Json* qpdf = root.Find("qpdf");
  return qpdf != nullptr && qpdf->items.size() == 2 ? qpdf->items[1] : Json();
}

}  // namespace qpdfjson
