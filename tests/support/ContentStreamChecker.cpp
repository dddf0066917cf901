/*
 * Walks a content stream once, left to right, splitting it into strings, arrays, names, numbers
 * and operators. Operands pile up until an operator arrives. The operator is then checked against
 * the operand count table, the text-object and q/Q state, and the caller's resource sets, and the
 * pile is cleared. After the last byte, leftover operands, an open text object or unbalanced q/Q
 * fail the check. Each failure reports the byte offset held in pos, which is the start of the
 * token being handled.
 */
#include "tests/support/ContentStreamChecker.h"

#include <cctype>
#include <map>
#include <vector>

namespace contentcheck {

namespace {

enum class TokenKind { Number, Name, String, Array, Operator };

struct Token {
  TokenKind kind;
  std::string text;
};

bool IsDelimiter(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == '<' || c == '>' ||
         c == '[' || c == ']' || c == '/' || c == '{' || c == '}' || c == '%';
}

// Plain PDF number syntax: an optional sign, digits with at most one point, at least one digit.
bool PlainNumber(std::string_view text) {
  // Skips one leading sign; an empty text, "-" or "." ends with no digits and is rejected, while
  // "+.5" and "3." pass.
  size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  int digits = 0, points = 0;
  for (; i < text.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++digits;
    } else if (text[i] == '.') {
      ++points;
    } else {
      return false;
    }
  }
  return digits > 0 && points <= 1;
}

// Operand counts; -1 for the colour operators that take a variable number.
const std::map<std::string, int>& OperandCounts() {
  // Built once on first call; an operator missing here fails as unknown, so "nan" and "foo" are
  // caught by this lookup.
  static const std::map<std::string, int> counts = {
      {"q", 0},  {"Q", 0},  {"cm", 6}, {"w", 1},  {"J", 1},   {"j", 1},    {"M", 1},   {"d", 2},    {"ri", 1},
      {"i", 1},  {"gs", 1}, {"m", 2},  {"l", 2},  {"c", 6},   {"v", 4},    {"y", 4},   {"h", 0},    {"re", 4},
      {"S", 0},  {"s", 0},  {"f", 0},  {"F", 0},  {"f*", 0},  {"B", 0},    {"B*", 0},  {"b", 0},    {"b*", 0},
      {"n", 0},  {"W", 0},  {"W*", 0}, {"BT", 0}, {"ET", 0},  {"Tc", 1},   {"Tw", 1},  {"Tz", 1},   {"TL", 1},
      {"Tf", 2}, {"Tr", 1}, {"Ts", 1}, {"Td", 2}, {"TD", 2},  {"Tm", 6},   {"T*", 0},  {"Tj", 1},   {"'", 1},
      {"\"", 3}, {"TJ", 1}, {"CS", 1}, {"cs", 1}, {"SC", -1}, {"SCN", -1}, {"sc", -1}, {"scn", -1}, {"G", 1},
      {"g", 1},  {"RG", 3}, {"rg", 3}, {"K", 4},  {"k", 4},   {"Do", 1},   {"sh", 1}};
  return counts;
}

bool ForbiddenInText(const std::string& op) {
  // BT is listed so a nested BT fails; ET is not, so it can close the object.
  static const std::set<std::string> forbidden = {"cm", "q",  "Q",  "Do", "m", "l", "c",  "v",
                                                  "y",  "h",  "re", "S",  "s", "f", "F",  "f*",
                                                  "B",  "B*", "b",  "b*", "n", "W", "W*", "BT"};
  return forbidden.count(op) > 0;
}

}  // namespace

::testing::AssertionResult WellFormedContent(std::string_view content, const Resources& resources) {
  std::vector<Token> operands;
  int saveDepth = 0;
  bool inText = false;
  size_t pos = 0;
  // Captures pos by reference, so the offset reported is wherever pos stands when the failure is
  // built.
  auto failure = [&](const std::string& what) {
    return ::testing::AssertionFailure() << what << " at byte " << pos << " in:\n" << content;
  };
  while (pos < content.size()) {
    const char c = content[pos];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++pos;
      continue;
    }
    if (c == '(') {
      // Depth counts nested parentheses and a backslash skips the next byte, so "(a\)b)" ends at
      // its last ')'; the whole literal, parentheses included, becomes one operand.
      int depth = 0;
      size_t i = pos;
      for (; i < content.size(); ++i) {
        if (content[i] == '\\') {
          ++i;
        } else if (content[i] == '(') {
          ++depth;
        } else if (content[i] == ')' && --depth == 0) {
          break;
        }
      }
      if (i >= content.size()) return failure("unterminated string");
      operands.push_back({TokenKind::String, std::string(content.substr(pos, i + 1 - pos))});
      pos = i + 1;
      continue;
    }
    if (c == '[') {
      size_t end = pos + 1;
      std::vector<Token> items;
      while (end < content.size() && content[end] != ']') {
        // Strings inside an array are skipped whole without being checked, as in the TJ form [(A)
        // -50 (V)].
        if (content[end] == '(') {
          int depth = 0;
          for (; end < content.size(); ++end) {
            if (content[end] == '\\') {
              ++end;
            } else if (content[end] == '(') {
              ++depth;
            } else if (content[end] == ')' && --depth == 0) {
              break;
            }
          }
          // Steps past the closing ')'; if the string never closed, end passes the size and the
          // unterminated-array test below catches it.
          ++end;
          continue;
        }
        if (std::isspace(static_cast<unsigned char>(content[end]))) {
          ++end;
          continue;
        }
        size_t tokenEnd = end + 1;
        while (tokenEnd < content.size() && !IsDelimiter(content[tokenEnd])) ++tokenEnd;
        const std::string item(content.substr(end, tokenEnd - end));
        if (!PlainNumber(item)) {
          // Moves pos to the bad item so the reported offset points at it rather than at '['.
          pos = end;
          return failure("array item '" + item + "' is not a plain number");
        }
        end = tokenEnd;
      }
      if (end >= content.size()) return failure("unterminated array");
      operands.push_back({TokenKind::Array, std::string(content.substr(pos, end + 1 - pos))});
      pos = end + 1;
      continue;
    }
    // Any other token runs to the next delimiter, its first byte included even when that byte is
    // '/' itself.
    size_t end = pos + 1;
    while (end < content.size() && !IsDelimiter(content[end])) ++end;
    const std::string text(content.substr(pos, end - pos));
    if (c == '/') {
      if (text.size() < 2) return failure("empty name");
      operands.push_back({TokenKind::Name, text.substr(1)});
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      // An exponent or comma stays inside the token, since neither is a delimiter, so "1e5" and
      // "1,5" fail here.
      if (!PlainNumber(text)) return failure("number '" + text + "' is not in plain decimal form");
      operands.push_back({TokenKind::Number, text});
    } else {
      if (content.substr(end).starts_with(",")) return failure("comma after '" + text + "'");
      auto known = OperandCounts().find(text);
      if (known == OperandCounts().end()) return failure("unknown operator '" + text + "'");
      // Variable-count colour operators (-1) only need at least one operand, as in "/Pat scn".
      if (known->second >= 0 && static_cast<int>(operands.size()) != known->second) {
        return failure("operator '" + text + "' with " + std::to_string(operands.size()) + " operands");
      }
      if (known->second < 0 && operands.empty()) return failure("operator '" + text + "' without operands");
      if (inText && ForbiddenInText(text)) return failure("'" + text + "' inside a text object");
      if (text == "q") ++saveDepth;
      if (text == "Q" && --saveDepth < 0) return failure("'Q' without 'q'");
      if (text == "BT") inText = true;
      if (text == "ET") {
        if (!inText) return failure("'ET' without 'BT'");
        inText = false;
      }
      auto namesListed = [&](const std::set<std::string>& names) {
        // Only the first operand is looked up, and only when it is a name: for "/F1 12 Tf" that is
        // F1.
        return !operands.empty() && operands[0].kind == TokenKind::Name && names.count(operands[0].text) > 0;
      };
      if (text == "Tf" && !namesListed(resources.fonts)) return failure("Tf names no listed font");
      if (text == "Do" && !namesListed(resources.xobjects)) return failure("Do names no listed XObject");
      if (text == "gs" && !namesListed(resources.extgstates)) return failure("gs names no listed state");
      // Clearing here keeps each operator's count to the operands since the previous operator.
      operands.clear();
    }
    pos = end;
  }
  if (!operands.empty()) return failure("operands without operator");
  if (inText) return failure("text object not closed");
  if (saveDepth != 0) return failure("unbalanced q/Q");
  return ::testing::AssertionSuccess();
}

}  // namespace contentcheck
