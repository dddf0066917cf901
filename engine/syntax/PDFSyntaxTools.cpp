/*
 * Helpers that work on raw object text without building objects: they find where a literal string
 * ends, decode a literal string's escapes, lay object text out one token per line, and compact
 * object text while optionally renumbering references. The last two scan left to right, keeping a
 * position and a dictionary depth. Both stop reading tokens at a "stream" keyword outside any
 * dictionary, so stream data is never re-laid. Character classes come from the header's table.
 */
#include "engine/syntax/PDFSyntaxTools.h"

#include <array>
#include <charconv>

namespace zenta {

size_t SkipLiteralString(std::string_view Text, size_t Pos) {
  // Pos must be at "(". The first "(" raises depth to 1, so the matching ")" brings it back to 0.
  // A backslash skips the next character, so "\)" never closes: "(a\)b)" ends after the last ")".
  int depth = 0;
  while (Pos < Text.size()) {
    const char c = Text[Pos++];
    if (c == '\\') {
      ++Pos;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return Pos;
    }
  }
  // An unclosed string runs to the end of Text.
  return Text.size();
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A line feed is added only after text that does not already end in one. Runs of breaks therefore
// never make blank lines, and output never starts with one.
void NewLine(std::string& Out) {
  if (!Out.empty() && Out.back() != '\n') Out += '\n';
}

// Length of the literal string starting with "(" at Start (to its matching ")" or the end).
size_t LiteralLength(std::string_view Text, size_t Start) {
  size_t depth = 0;
  for (size_t i = Start; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == '\\') {
      ++i;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // Start holds "(", so depth is 1 before the first ")". The length counts both parentheses:
      // "(a(b))x" gives 6.
      if (--depth == 0) return i + 1 - Start;
    }
  }
  return Text.size() - Start;
}

}  // namespace

std::string DecodeLiteralStringText(std::string_view Source) {
  std::string bytes;
  // The first and last characters are taken as the parentheses and dropped unchecked; fewer than
  // two characters give no bytes.
  if (Source.size() < 2) return bytes;
  const std::string_view text = Source.substr(1, Source.size() - 2);
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c != '\\') {
      bytes += c;
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) break;  // a lone trailing backslash is dropped
    const char next = text[i + 1];
    switch (next) {
      case 'b':
        bytes += '\b';
        i += 2;
        continue;
      case 't':
        bytes += '\t';
        i += 2;
        continue;
      case 'n':
        bytes += '\n';
        i += 2;
        continue;
      case 'f':
        bytes += '\f';
        i += 2;
        continue;
      case 'r':
        bytes += '\r';
        i += 2;
        continue;
      case '(':
      case ')':
      case '\\':
        bytes += next;
        i += 2;
        continue;
      // A backslash before a line end is a line continuation. Both vanish, and for CR LF all three
      // bytes do.
      case '\n':
        i += 2;
        continue;
      case '\r':
        i += 2;
        if (i < text.size() && text[i] == '\n') ++i;
        continue;
      // Any other byte after the backslash goes on to the octal reading below.
      default:
        break;
    }
    // The longest of three, two or one digits that reads as an octal escape (at most 777, 77, 7).
    size_t digits = 0;
    while (digits < 3 && i + 1 + digits < text.size() && IsDigit(text[i + 1 + digits])) ++digits;
    int used = 0;
    int value = 0;
    // Tries three digits, then two, then one, and keeps the first count whose decimal reading is
    // within its limit; those digits are then read in base 8. "\101" gives 65; "\800" fails all
    // three counts, so "8" is written and "00" follows as plain text.
    for (size_t n = digits; n > 0 && used == 0; --n) {
      int decimal = 0;
      int octal = 0;
      for (size_t k = 0; k < n; ++k) {
        decimal = decimal * 10 + (text[i + 1 + k] - '0');
        octal = octal * 8 + (text[i + 1 + k] - '0');
      }
      const int limit = n == 3 ? 777 : n == 2 ? 77 : 7;
      if (decimal <= limit) {
        used = static_cast<int>(n);
        value = octal;
      }
    }
    // With no digits, or none accepted as in "\q" or "\9", the next byte stands for itself.
    if (used > 0) {
      // Only the low byte is kept: "\777" gives 511 & 255 = 255.
      bytes += static_cast<char>(value & 255);
      i += 1 + static_cast<size_t>(used);
    } else {
      bytes += next;  // the backslash is dropped
      i += 2;
    }
  }
  return bytes;
}

std::string TidyObjectText(std::string_view Text) {
  // The added line feed lets the last token end with a break like any other; a copied stream tail
  // keeps it too.
  const std::string source = std::string(Text) + '\n';
  std::string out;
  out.reserve(source.size() + source.size() / 4);
  int dictionaryDepth = 0;
  size_t i = 0;
  while (i < source.size()) {
    const char c = source[i];
    // A run of white space, however long, becomes at most one line feed.
    if (IsPDFWhiteSpace(c)) {
      while (i < source.size() && IsPDFWhiteSpace(source[i])) ++i;
      NewLine(out);
      continue;
    }
    if (c == '<' && i + 1 < source.size() && source[i + 1] == '<') {
      NewLine(out);
      out += "<<\n";
      ++dictionaryDepth;
      i += 2;
      continue;
    }
    // ">>" gets a line of its own only inside a dictionary; at depth 0 its bytes are copied as
    // ordinary characters.
    if (c == '>' && i + 1 < source.size() && source[i + 1] == '>' && dictionaryDepth > 0) {
      NewLine(out);
      out += ">>\n";
      --dictionaryDepth;
      i += 2;
      continue;
    }
    if (c == '/') {
      NewLine(out);
      // A name runs from "/" over regular characters, so "/Type/Page" gives two lines.
      const size_t start = i++;
      while (i < source.size() && IsPDFRegular(source[i])) ++i;
      out.append(source, start, i - start);
      out += '\n';
      continue;
    }
    if (c == '[' || c == ']') {
      NewLine(out);
      out += c;
      out += '\n';
      ++i;
      continue;
    }
    if (c == '(') {
      const size_t length = LiteralLength(source, i);
      out.append(source, i, length);
      out += '\n';
      i += length;
      continue;
    }
    if (c == '<') {
      // A single "<" opens a hexadecimal string up to the next ">" or the end. Spaces, CR and LF
      // inside it are dropped, other characters are kept, and no line feed follows it.
      const size_t close = source.find('>', i);
      const size_t end = close == std::string::npos ? source.size() : close + 1;
      for (size_t k = i; k < end; ++k)
        if (source[k] != ' ' && source[k] != '\r' && source[k] != '\n') out += source[k];
      i = end;
      continue;
    }
    // A comment is dropped only inside a dictionary and only when it begins an output line; its
    // line end is left to the white-space step.
    if (c == '%' && dictionaryDepth > 0 && (out.empty() || out.back() == '\n')) {
      while (i < source.size() && source[i] != '\r' && source[i] != '\n') ++i;
      continue;
    }
    // Outside any dictionary, the text from "stream" on is copied unchanged, so stream data is
    // never re-laid.
    if (dictionaryDepth == 0 && source.compare(i, 6, "stream") == 0) {
      out.append(source, i, std::string::npos);
      break;
    }
    out += c;
    ++i;
  }
  // Leading blank characters are trimmed; output made only of blanks becomes empty.
  const size_t first = out.find_first_not_of(" \t\r\n\f", 0);
  return first == std::string::npos ? std::string() : out.substr(first);
}

namespace {

// What a word can be in a reference, as the parser reads references: its number (an optional
// sign and digits; Value, clamped), its generation (a digit, then digits and at most one dot).
struct TReferenceWord {
  bool Number = false;
  bool Generation = false;
  int64_t Value = 0;
};

// Word must not be empty. Digits build Value only while it is below 2^40, so long numbers stop
// growing instead of overflowing. Any other character after the first makes the word neither kind.
// Examples: "12" is both kinds, "-3" only a number (Value -3), "0.0" only a generation, "1.2.3"
// neither.
TReferenceWord ReadReferenceWord(std::string_view Word) {
  TReferenceWord read;
  const char first = Word[0];
  const bool sign = first == '+' || first == '-';
  if (!sign && !IsDigit(first)) return read;
  bool digitsOnly = true;
  int dots = 0;
  int64_t value = 0;
  for (size_t i = sign ? 1 : 0; i < Word.size(); ++i) {
    const char c = Word[i];
    if (IsDigit(c)) {
      if (value < (int64_t{1} << 40)) value = value * 10 + (c - '0');
    } else if (c == '.') {
      digitsOnly = false;
      ++dots;
    } else {
      return read;
    }
  }
  read.Number = digitsOnly && Word.size() > (sign ? 1u : 0u);
  read.Generation = !sign && dots <= 1;
  read.Value = first == '-' ? -value : value;
  return read;
}

}  // namespace

// One pass hands each token to the token lambda, which decides on the single blank. Words starting
// with a digit or sign are remembered by their place in Out, so when an R word follows two of
// them, the number already written can be rewritten in place.
size_t AppendCompactObjectText(std::string_view Text, std::string& Out,
                               const TReferenceRenumbering* Renumber) {
  int dictionaryDepth = 0;
  // A blank is kept only between a token that ends in a regular character (a number, a keyword,
  // a name) and one that starts with one (a number, a keyword): joined, they would read as one.
  bool lastEndsRegular = false;
  bool blankSeen = false;
  // The words just before the current token (at most two), where they stand in Out: a
  // reference's number and generation when the keyword R follows (the parser takes a word that
  // starts with R, the rest of it then read as another token). Read only then.
  struct TWord {
    size_t At;
    size_t Length;
  };
  TWord words[2] = {};
  int wordCount = 0;
  size_t i = 0;
  // Writes a blank only when white space came between two regular tokens. "/Length 74" keeps it;
  // "/Type /Page" becomes "/Type/Page" because a name starts with a delimiter. Returns where the
  // token starts in Out.
  auto token = [&](std::string_view Bytes, bool StartsRegular, bool EndsRegular) {
    if (blankSeen && lastEndsRegular && StartsRegular) Out += ' ';
    const size_t at = Out.size();
    Out.append(Bytes);
    lastEndsRegular = EndsRegular;
    blankSeen = false;
    return at;
  };
  while (i < Text.size()) {
    const char c = Text[i];
    if (IsPDFWhiteSpace(c)) {
      blankSeen = true;
      ++i;
      continue;
    }
    if (c == '%') {
      size_t end = i;
      while (end < Text.size() && Text[end] != '\r' && Text[end] != '\n') ++end;
      // lastEndsRegular stays false, so nothing is added before the comment's line feed; the word
      // window is not reset.
      token(Text.substr(i, end - i), false, false);
      Out += '\n';
      i = end;
      continue;  // a comment is a blank between a reference's parts
    }
    const size_t before = i;
    if ((c == '<' || c == '>') && i + 1 < Text.size() && Text[i + 1] == c) {
      // ">>" never takes the depth below 0.
      dictionaryDepth += c == '<' ? 1 : dictionaryDepth > 0 ? -1 : 0;
      token(Text.substr(i, 2), false, false);
      i += 2;
    } else if (c == '(') {
      const size_t length = LiteralLength(Text, i);
      token(Text.substr(i, length), false, false);
      i += length;
    } else if (c == '<') {
      const size_t close = Text.find('>', i);
      const size_t end = close == std::string_view::npos ? Text.size() : close + 1;
      token(Text.substr(i, end - i), false, false);
      i = end;
    } else if (c == '/') {
      size_t end = i + 1;
      while (end < Text.size() && IsPDFRegular(Text[end])) ++end;
      token(Text.substr(i, end - i), false, true);
      i = end;
    } else if (IsPDFDelimiter(c)) {
      token(Text.substr(i, 1), false, false);
      ++i;
    }
    // Every delimiter token clears the word window, so a reference's parts may be separated only
    // by blanks or comments.
    if (i != before) {
      wordCount = 0;
      continue;
    }
    // What is left starts with a regular character, so word holds at least one byte.
    size_t end = i;
    while (end < Text.size() && IsPDFRegular(Text[end])) ++end;
    const std::string_view word = Text.substr(i, end - i);
    // The keyword is not written: Out ends with a line feed, and the caller copies from the
    // returned position.
    if (dictionaryDepth == 0 && word == "stream") {
      Out += '\n';
      return i;
    }
    i = end;
    // Any word beginning with R counts as the keyword; the rest, such as "x" of "Rx", is kept as
    // following text.
    if (Renumber != nullptr && wordCount == 2 && word[0] == 'R') {
      const TWord numberWord = words[0];
      const TReferenceWord number =
          ReadReferenceWord(std::string_view(Out).substr(numberWord.At, numberWord.Length));
      const TReferenceWord generation =
          ReadReferenceWord(std::string_view(Out).substr(words[1].At, words[1].Length));
      wordCount = 0;
      if (number.Number && generation.Generation) {
        // The number is the one the reference is written with; the generation's text stays.
        const int32_t renumbered = (*Renumber)(number.Value);
        // "12 0 R" with Renumber answering 7 becomes "7 0 R".
        if (renumbered > 0) {
          std::array<char, 16> digits{};
          const auto [last, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), renumbered);
          Out.replace(numberWord.At, numberWord.Length, digits.data(),
                      static_cast<size_t>(last - digits.data()));
          token(word, true, true);
        } else {
          // Cutting Out back to the number drops the number, the generation and any comment
          // between them, but the blank before the number stays. "12 0 R" becomes "null", and "12
          // 0 Rx" becomes "null x".
          Out.resize(numberWord.At);
          Out += "null";
          if (word.size() > 1) {
            Out += ' ';
            Out += word.substr(1);
          }
          lastEndsRegular = true;
          blankSeen = false;
        }
        continue;
      }
    }
    const size_t at = token(word, true, true);
    const char first = word[0];
    if (Renumber != nullptr && (IsDigit(first) || first == '+' || first == '-')) {
      // Keeps the last two numeric words. After "1 2 3" the window holds "2" and "3", so "1 2 3 R"
      // renumbers 2 and leaves 1.
      if (wordCount == 2) words[0] = words[1];
      words[wordCount == 2 ? 1 : wordCount++] = {at, word.size()};
    } else {
      wordCount = 0;
    }
  }
  // No stream keyword was found, so all of Text was consumed.
  return Text.size();
}

}  // namespace zenta
