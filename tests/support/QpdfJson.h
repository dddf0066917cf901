#pragma once
// qpdf's JSON view of a file as an oracle: a by-value comparison of an engine object with
// qpdf's JSON value of the same object.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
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

// Two files' objects (QpdfObjects of each) paired by where they stand, for files that hold the
// same objects under other numbers (every file the engine writes numbers its objects afresh).
// Walked side by side from the trailers' common keys, a reference of the first file is paired
// with the reference at the same place in the second: Pairs maps "obj:N G R" keys of the first to
// those of the second. A stream's /Length is not followed (a save writes it in place); where the
// two differ in shape the walk goes no deeper there, and a reference met again with another
// partner counts in Conflicts.
struct ObjectPairs {
  std::map<std::string, std::string> Pairs;
  int Conflicts = 0;
};

inline bool IsReferenceText(const Json& Value) {
  return Value.type == Json::jString && Value.text.ends_with(" R");
}

inline ObjectPairs PairObjects(const Json& First, const Json& Second) {
  ObjectPairs result;
  struct TPending {
    const Json* A;
    const Json* B;
    bool StreamDict;
  };
  std::vector<TPending> pending;
  const auto body = [](const Json* Object) -> const Json* {
    if (Object == nullptr) return nullptr;
    if (const Json* value = Object->Find("value")) return value;
    return Object->Find("stream");
  };
  pending.push_back({body(First.Find("trailer")), body(Second.Find("trailer")), false});
  while (!pending.empty()) {
    const TPending next = pending.back();
    pending.pop_back();
    const Json* a = next.A;
    const Json* b = next.B;
    if (a == nullptr || b == nullptr) continue;
    if (IsReferenceText(*a)) {
      if (!IsReferenceText(*b)) continue;
      const std::string from = "obj:" + a->text;
      const std::string to = "obj:" + b->text;
      const auto [at, added] = result.Pairs.emplace(from, to);
      if (!added) {
        if (at->second != to) ++result.Conflicts;
        continue;
      }
      pending.push_back({body(First.Find(from)), body(Second.Find(to)), false});
      continue;
    }
    if (a->type != b->type) continue;
    if (a->type == Json::jArray) {
      for (size_t i = 0; i < a->items.size() && i < b->items.size(); ++i)
        pending.push_back({&a->items[i], &b->items[i], false});
      continue;
    }
    if (a->type != Json::jObject) continue;
    for (const auto& [key, value] : a->members)
      if (!(next.StreamDict && key == "/Length")) pending.push_back({&value, b->Find(key), key == "dict"});
  }
  return result;
}

// Whether First's value and Second's are the same once references are read through Pairs; in
// stream dictionaries /Length is left aside, and stream data is compared as qpdf gives it.
inline bool SameUpToNumbers(const Json& First, const Json& Second, const ObjectPairs& Pairs,
                            bool StreamDict = false) {
  if (IsReferenceText(First)) {
    const auto at = Pairs.Pairs.find("obj:" + First.text);
    return IsReferenceText(Second) && at != Pairs.Pairs.end() && at->second == "obj:" + Second.text;
  }
  if (First.type != Second.type || First.text != Second.text || First.flag != Second.flag) return false;
  if (First.items.size() != Second.items.size()) return false;
  for (size_t i = 0; i < First.items.size(); ++i)
    if (!SameUpToNumbers(First.items[i], Second.items[i], Pairs)) return false;
  std::vector<std::pair<std::string, const Json*>> a;
  std::vector<std::pair<std::string, const Json*>> b;
  for (const auto& [key, value] : First.members)
    if (!(StreamDict && key == "/Length")) a.emplace_back(key, &value);
  for (const auto& [key, value] : Second.members)
    if (!(StreamDict && key == "/Length")) b.emplace_back(key, &value);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const Json* other = Second.Find(a[i].first);
    if (other == nullptr || !SameUpToNumbers(*a[i].second, *other, Pairs, a[i].first == "dict")) return false;
  }
  return true;
}

}  // namespace qpdfjson
