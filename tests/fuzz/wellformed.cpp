/*
 * Checks a document in one forward pass over its bytes, after a first scan for forbidden control
 * characters. The parsing methods share one position: each starts at it, moves it past what it
 * accepted and returns false at the first problem, whose description and byte offset go to the
 * caller's string. They cover a subset of XML, so CDATA sections and document type declarations
 * are refused. Namespace prefixes are not resolved, and bytes from 0x80 up are accepted without
 * decoding.
 */
#include "wellformed.h"

#include <cstdint>
#include <vector>

namespace kelvane::fuzz {

namespace {

// Takes an unsigned char because a signed one would make bytes from 0x80 up negative and so
// smaller than 0x20.
bool IsForbiddenControl(unsigned char c) {
  return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Any byte from 0x80 up counts as a letter, which lets names in other scripts through without
// decoding UTF-8.
bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Applied to the values of character references. It leaves out surrogates, 0xFFFE and 0xFFFF, so
// &#xD800; is refused.
bool IsXmlChar(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Good for one run, since the position is not reset. It keeps a view and a reference, so document
// and error string must outlive it.
class Checker {
 public:
  Checker(std::string_view doc, std::string& error) : doc_(doc), error_(error) {}

  bool Run() {
    // Done up front for the whole document, so the parsing methods need not look for control bytes
    // in text, comments or attribute values.
    for (std::size_t i = 0; i < doc_.size(); ++i)
      if (IsForbiddenControl(static_cast<unsigned char>(doc_[i])))
        return Fail("forbidden control byte", i);
    if (doc_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    // The space keeps targets that merely begin with xml, such as xml-stylesheet, from being taken
    // for the declaration.
    if (doc_.substr(pos_, 6) == "<?xml ") {
      if (!ProcessingInstruction(true)) return false;
    }
    if (!Misc()) return false;
    // Element reads the byte at pos_ without a bounds check and relies on this test.
    if (pos_ >= doc_.size() || doc_[pos_] != '<') return Fail("no root element", pos_);
    if (!Element()) return false;
    if (!Misc()) return false;
    if (pos_ != doc_.size()) return Fail("content after the root element", pos_);
    return true;
  }

 private:
  // Returns false so that callers can report and leave in one statement. Offsets count from the
  // document's first byte, a byte order mark included.
  bool Fail(const char* what, std::size_t at) {
    error_ = std::string(what) + " at byte " + std::to_string(at);
    return false;
  }

  // Near the end substr gives a shorter piece, which then compares unequal. pos_ must not exceed
  // the size, or substr throws.
  bool StartsWith(std::string_view prefix) const {
    return doc_.substr(pos_, prefix.size()) == prefix;
  }

  void SkipSpace() {
    while (pos_ < doc_.size() && IsSpace(doc_[pos_]))
      ++pos_;
  }

  // Whitespace, comments and processing instructions outside the root element.
  bool Misc() {
    for (;;) {
      SkipSpace();
      if (StartsWith("<?")) {
        if (!ProcessingInstruction(false)) return false;
      } else if (StartsWith("<!--")) {
        if (!Comment()) return false;
      } else {
        return true;
      }
    }
  }

  bool Name(std::string_view& name) {
    const std::size_t start = pos_;
    if (pos_ >= doc_.size() || !IsNameStart(static_cast<unsigned char>(doc_[pos_])))
      return Fail("name expected", pos_);
    ++pos_;
    while (pos_ < doc_.size() && IsNameChar(static_cast<unsigned char>(doc_[pos_])))
      ++pos_;
    name = doc_.substr(start, pos_ - start);
    return true;
  }

  // The flag is true only for the call at the very start of the document. Elsewhere the target xml
  // is refused in any letter case.
  bool ProcessingInstruction(bool declaration) {
    const std::size_t start = pos_;
    pos_ += 2;
    std::string_view target;
    if (!Name(target)) return false;
    // Setting bit 0x20 turns an ASCII capital into its small letter: X is 0x58 and becomes 0x78.
    const bool isXml = target.size() == 3 && (target[0] | 0x20) == 'x' &&
                       (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l';
    if (isXml && !declaration) return Fail("xml declaration not at the start", start);
    if (declaration) return Attributes("?>") && Expect("?>");
    const std::size_t end = doc_.find("?>", pos_);
    if (end == std::string_view::npos) return Fail("unterminated processing instruction", start);
    // When end equals pos_ the instruction has no content, as in <?a?>, and needs no space.
    if (end > pos_ && !IsSpace(doc_[pos_])) return Fail("space expected after target", pos_);
    pos_ = end + 2;
    return true;
  }

  bool Comment() {
    const std::size_t start = pos_;
    // The search starts behind the opening four bytes so that their own dashes do not count. The
    // first "--" found has to be the closing one, so a comment ending in "--->" fails too.
    const std::size_t end = doc_.find("--", pos_ + 4);
    if (end == std::string_view::npos) return Fail("unterminated comment", start);
    if (doc_.substr(end, 3) != "-->") return Fail("\"--\" inside a comment", end);
    pos_ = end + 3;
    return true;
  }

  bool Expect(std::string_view what) {
    if (!StartsWith(what)) return Fail("unexpected byte", pos_);
    pos_ += what.size();
    return true;
  }

  // "&" at pos_: a predefined entity or a character reference to an allowed character.
  bool Reference() {
    const std::size_t start = pos_;
    std::size_t end = start + 1;
    while (end < doc_.size() &&
           (IsNameChar(static_cast<unsigned char>(doc_[end])) || doc_[end] == '#'))
      ++end;
    if (end >= doc_.size() || doc_[end] != ';') return Fail("lone ampersand", start);
    const std::string_view body = doc_.substr(start + 1, end - start - 1);
    pos_ = end + 1;
    if (body == "amp" || body == "lt" || body == "gt" || body == "quot" || body == "apos")
      return true;
    if (body.size() < 2 || body[0] != '#') return Fail("undefined entity", start);
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return Fail("empty character reference", start);
    uint32_t value = 0;
    for (char c : digits) {
      uint32_t digit;
      if (c >= '0' && c <= '9')
        digit = static_cast<uint32_t>(c - '0');
      else if (hex && c >= 'a' && c <= 'f')
        digit = static_cast<uint32_t>(c - 'a' + 10);
      else if (hex && c >= 'A' && c <= 'F')
        digit = static_cast<uint32_t>(c - 'A' + 10);
      else
        return Fail("bad character reference", start);
      value = value * (hex ? 16 : 10) + digit;
      // Checked after each digit, before value can wrap: the largest value kept, times 16 plus 15,
      // still fits in 32 bits however many digits follow.
      if (value > 0x10FFFF) return Fail("character reference out of range", start);
    }
    if (!IsXmlChar(value)) return Fail("reference to a forbidden character", start);
    return true;
  }

  // Attributes up to the terminator ("/>", ">" or "?>"); names unique within the tag.
  bool Attributes(std::string_view terminator) {
    std::vector<std::string_view> names;
    for (;;) {
      // Remembers where the last attribute ended. If skipping space does not move past it, as in
      // a="1"b="2", the separating space is missing.
      const std::size_t before = pos_;
      SkipSpace();
      if (pos_ >= doc_.size()) return Fail("unterminated tag", before);
      // Stops in front of the terminator without consuming it, also at one that was not asked for.
      // The caller decides which it accepts.
      if (StartsWith(terminator) || StartsWith("/>") || StartsWith(">")) return true;
      if (pos_ == before) return Fail("space expected before attribute", pos_);
      std::string_view name;
      if (!Name(name)) return false;
      for (std::string_view seen : names)
        if (seen == name) return Fail("repeated attribute", before);
      names.push_back(name);
      SkipSpace();
      if (!Expect("=")) return false;
      SkipSpace();
      if (pos_ >= doc_.size() || (doc_[pos_] != '"' && doc_[pos_] != '\''))
        return Fail("unquoted attribute value", pos_);
      // Only the same kind of quote ends the value; the other kind is ordinary text inside it.
      const char quote = doc_[pos_++];
      for (;;) {
        if (pos_ >= doc_.size()) return Fail("unterminated attribute value", before);
        const char c = doc_[pos_];
        if (c == quote) {
          ++pos_;
          break;
        }
        if (c == '<') return Fail("\"<\" in attribute value", pos_);
        if (c == '&') {
          if (!Reference()) return false;
        } else {
          ++pos_;
        }
      }
    }
  }

  // An element and everything inside it, iteratively so that deep nesting cannot overflow.
  bool Element() {
    // Names of the elements not yet closed, innermost last. For <a><b/></a> it holds a until the
    // end tag, since b closes itself and is never pushed.
    std::vector<std::string_view> open;
    // The test comes last because nothing is open when the root's start tag is reached. A root
    // like <r/> ends the loop after one pass.
    do {
      if (doc_[pos_] != '<') {
        if (!Text()) return false;
      } else if (StartsWith("</")) {
        const std::size_t start = pos_;
        pos_ += 2;
        std::string_view name;
        if (!Name(name)) return false;
        SkipSpace();
        if (!Expect(">")) return false;
        if (open.empty() || open.back() != name) return Fail("end tag does not match", start);
        open.pop_back();
      } else if (StartsWith("<!--")) {
        // The comment test has to precede the one for "<!", which would otherwise refuse comments
        // as well.
        if (!Comment()) return false;
      } else if (StartsWith("<?")) {
        if (!ProcessingInstruction(false)) return false;
      } else if (StartsWith("<!")) {
        return Fail("CDATA or declaration not supported", pos_);
      } else {
        ++pos_;
        std::string_view name;
        if (!Name(name)) return false;
        if (!Attributes(">")) return false;
        if (StartsWith("/>")) {
          pos_ += 2;
        } else {
          if (!Expect(">")) return false;
          open.push_back(name);
        }
      }
      // Keeps the read of doc_[pos_] at the top of the loop within the document, and catches text
      // that runs to the end.
      if (!open.empty() && pos_ >= doc_.size()) return Fail("unclosed element", pos_);
    } while (!open.empty());
    return true;
  }

  bool Text() {
    // Reaching the end of the document is no error here; Element reports it as an unclosed
    // element.
    while (pos_ < doc_.size() && doc_[pos_] != '<') {
      if (doc_[pos_] == '&') {
        if (!Reference()) return false;
      } else {
        if (StartsWith("]]>")) return Fail("\"]]>\" in text", pos_);
        ++pos_;
      }
    }
    return true;
  }

  std::string_view doc_;
  std::string& error_;
  std::size_t pos_ = 0;
};

}  // namespace

// The error is emptied first, so after success it holds nothing from an earlier call.
bool CheckWellFormed(std::string_view document, std::string& error) {
  error.clear();
  return Checker(document, error).Run();
}

}  // namespace kelvane::fuzz
