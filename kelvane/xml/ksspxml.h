// XML output: escaping, attribute lists and the buffered, indenting XML writer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/export.h"
#include "kelvane/toolkit/persistent.h"
#include "kelvane/toolkit/streams.h"

namespace kelvane {

/// Converts one whole piece of output (for example to another code page); empty: none.
using TTextConverter = std::function<std::string(const std::string&)>;

/// Name in element 0, value in element 1.
using TKAttrArray = std::array<std::string, 2>;

KELVANE_API TKAttrArray MakeAttrPair(const std::string& name, const std::string& value);

/// Escapes quote, apostrophe, less-than and greater-than signs, and the ampersand (always
/// when ampAlways, else through AppendAmpersand). Bytes that XML 1.0 forbids everywhere
/// (0x00-0x08, 0x0B, 0x0C, 0x0E-0x1F) are dropped; TAB, LF, CR and bytes >= 0x20 stay.
KELVANE_API std::string EscapeXML(const std::string& text, bool ampAlways);
/// The same, appended to out.
KELVANE_API void AppendEscapedXML(std::string& out, std::string_view text, bool ampAlways);

/// position is the 1-based index of an ampersand in text. Appends "&" when it begins one of
/// the five predefined entity references or a character reference to a character XML
/// allows, else "&amp;".
KELVANE_API void AppendAmpersand(const std::string& text, int32_t position, std::string& result);

/// An ordered list of attribute name/value pairs.
class KELVANE_API TKAttributes : public TPersistent {
 public:
  TKAttributes();
  ~TKAttributes() override;

  /// Copies the pairs of another list (pairs with an empty name are not copied).
  void Assign(const TPersistent* source) override;
  std::string ClassName() const override { return "TKAttributes"; }

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  /// A copy of pair index; two empty strings outside the list.
  TKAttrArray Items(int32_t index) const;
  void SetValueAt(int32_t index, const std::string& value);

  /// An empty name is ignored. With testMatch, an existing pair of that name gets the value.
  void Add(const std::string& name, const std::string& value, bool testMatch);
  void Add(const TKAttrArray& pair, bool testMatch);
  void Add(const std::vector<TKAttrArray>& pairs, bool testMatch);
  /// Inserts before index (0 <= index < Count); on an empty list behaves as Add.
  void Insert(int32_t index, const std::string& name, const std::string& value, bool testMatch);
  /// Count 0; the slots stay allocated.
  void Clear();

  /// " name=\"value\"" for each pair (all of them with addEmpty, else those with a value).
  /// With checkEntity the values are escaped, TAB, LF and CR as character references.
  virtual std::string ToText(char quote, bool checkEntity, bool addEmpty) const;
  virtual std::string ToText(char quote, bool checkEntity) const;
  virtual std::string ToText(char quote) const;
  virtual std::string ToText(bool checkEntity) const;
  virtual std::string ToText() const;
  /// What ToText(quote, checkEntity, addEmpty) returns, appended to out.
  void AppendText(std::string& out, char quote, bool checkEntity, bool addEmpty) const;

 private:
  friend class TKsspXMLWriter;  // renders the pairs straight into its buffer

  void Reserve(int32_t newCount);
  /// The match test: gives the first pair named name the value; false when there is none.
  bool UpdateMatch(const std::string& name, const std::string& value);

  int32_t count_ = 0;
  int32_t capacity_ = 15;
  std::vector<TKAttrArray> items_;
};

/// Writes XML to a stream: a stack of open elements, indentation by depth, CR LF line
/// breaks, escaping on request, an optional converter applied to every whole piece, and
/// a buffer written to the stream whenever it holds 4096 bytes or more.
class KELVANE_API TKsspXMLWriter {
 public:
  TKsspXMLWriter();
  TKsspXMLWriter(const TKsspXMLWriter&) = delete;
  TKsspXMLWriter& operator=(const TKsspXMLWriter&) = delete;
  /// Finishes a writer that is still started; a stream error raised then is swallowed.
  virtual ~TKsspXMLWriter();

  char QuoteChar() const { return quoteChar_; }
  void SetQuoteChar(char quote) { quoteChar_ = quote; }
  bool NewLine() const { return newLine_; }
  void SetNewLine(bool newLine) { newLine_ = newLine; }
  int32_t TabLength() const { return tabLength_; }
  void SetTabLength(int32_t length);
  char TabSymbol() const { return tabSymbol_; }
  void SetTabSymbol(char symbol);
  const TTextConverter& TextConverter() const { return textConverter_; }
  void SetTextConverter(TTextConverter converter);

  // For a UTF-8 document without a converter: every piece that a converter would get has
  // each ill-formed UTF-8 part replaced by U+FFFD and U+FFFE / U+FFFF dropped, so that no
  // text makes the document ill-formed. Off by default; set before StartToStream; no
  // effect while a converter is set.
  bool UTF8Repair() const { return utf8Repair_; }
  void SetUTF8Repair(bool repair);

  TKAttributes& Attributes() { return attributes_; }
  const TKAttributes& Attributes() const { return attributes_; }

  bool Started() const { return started_; }
  int32_t Depth() const { return depth_; }

  /// false when already started or when stream is nullptr. The stream stays the caller's.
  bool StartToStream(TStream* stream);
  /// Closes every open element, writes a final line break and flushes; then not started.
  void Finish();
  /// Writes the whole buffer to the stream in one write.
  void Flush();

  void WriteStartTag(const std::string& name, const TKAttributes* attrs, bool startInNewLine,
                     bool closeTagNewLine, bool checkEntity);
  void WriteStartTag(const std::string& name, bool startInNewLine, bool closeTagNewLine,
                     bool checkEntity);
  void WriteStartTag(const std::string& name, const std::vector<TKAttrArray>& pairs,
                     bool startInNewLine, bool closeTagNewLine, bool checkEntity);
  void WriteEndTag();
  void WriteEmptyTag(const std::string& name, const TKAttributes* attrs, bool startInNewLine,
                     bool checkEntity);
  void WriteEmptyTag(const std::string& name, bool startInNewLine, bool checkEntity);
  void WriteEmptyTag(const std::string& name);
  void WriteElement(const std::string& name, const std::string& text, const TKAttributes* attrs,
                    bool startInNewLine, bool closeTagNewLine, bool checkEntity);
  void WriteElement(const std::string& name, const std::string& text, bool startInNewLine,
                    bool closeTagNewLine, bool checkEntity);
  void WriteElement(const std::string& name, const std::string& text);
  void WriteInstruction(const std::string& name, const TKAttributes* attrs, bool startInNewLine,
                        bool checkEntity);
  void WriteInstruction(const std::string& name, bool startInNewLine, bool checkEntity);
  void WriteRaw(const std::string& text, bool convert, bool startInNewLine);

 private:
  struct TagsProp {
    std::string closing;  // the whole end tag, "</name>"
    bool closeTagNewLine = false;
  };

  /// Pending output is data_[0, used_) in a block of capacity_ bytes that only grows. A
  /// piece is written straight into it; when a converter applies, EndPiece takes the piece
  /// (everything from the mark BeginPiece returned) back out and appends it converted.
  /// FlushIfFull then writes the pending bytes once they reach the flush threshold.
  std::size_t BeginPiece() const { return used_; }
  // The UTF-8 repair runs over the pending bytes from unchecked_ when they are flushed
  // (one pass over the whole buffer costs less than one per piece), and before a piece
  // that is not to be converted, which it then leaves alone.
  void EndPiece(std::size_t mark, bool convert) {
    if (convert) {
      if (textConverter_) ConvertFrom(mark);
    } else if (repairing_) {
      RepairBefore(mark);
    }
  }
  void FlushIfFull() {
    if (used_ >= static_cast<std::size_t>(flushThreshold_)) Flush();
  }
  /// Room for count more bytes at the end of the pending output.
  char* Room(std::size_t count) {
    if (capacity_ - used_ < count) Grow(count);
    return data_.get() + used_;
  }
  void Put(std::string_view text);
  void Put(char c);
  void Grow(std::size_t count);
  void ConvertFrom(std::size_t mark);
  void RepairPending();
  void RepairBefore(std::size_t mark);
  void PutEscaped(std::string_view text, bool attribute);
  void PutAttributes(const TKAttributes& attrs, bool checkEntity);
  void PutLineStart(int32_t offset);
  void AppendPiece(std::string_view piece, bool convert);
  void TagBody(std::string_view prefix, std::string_view name, const TKAttributes* attrs,
               bool checkEntity, std::string_view suffix, bool startInNewLine, int32_t offset);
  void PushTag(const std::string& name, bool closeTagNewLine);

  char quoteChar_ = '"';
  TKAttributes attributes_;
  TKAttributes pairsScratch_;  // the list the pairs form of WriteStartTag fills
  std::vector<TagsProp> tagStack_;
  int32_t depth_ = 0;
  int32_t tagStackCapacity_ = 20;
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::size_t unchecked_ = 0;  // pending bytes from here on are not yet repaired
  std::string piece_;          // a piece handed to the converter, or being repaired
  std::string repaired_;       // a repaired piece
  int32_t flushThreshold_ = 4096;
  bool started_ = false;
  TStream* stream_ = nullptr;
  TTextConverter textConverter_;
  bool utf8Repair_ = false;
  bool repairing_ = false;  // UTF8Repair without a converter, fixed while started
  bool newLine_ = true;
  std::string lineBreak_ = "\r\n";
  std::string lineStarts_;  // the line break, then indentation for the first levels
  char tabSymbol_ = ' ';
  int32_t tabLength_ = 0;
};

}  // namespace kelvane
