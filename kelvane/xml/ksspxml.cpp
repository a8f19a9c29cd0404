#include "kelvane/xml/ksspxml.h"

#include <utility>

#include "kelvane/xml/xmldetail.h"

namespace kelvane {

TKsspXMLWriter::TKsspXMLWriter() {
  tagStack_.resize(static_cast<std::size_t>(tagStackCapacity_));
}

TKsspXMLWriter::~TKsspXMLWriter() {
  if (!started_) return;
  try {
    Finish();
  } catch (...) {
    // A destructor must not throw; an error already on its way out stays the one reported.
  }
}

void TKsspXMLWriter::SetTabLength(int32_t length) {
  if (started_ || length <= 0) return;
  tabLength_ = length;
}

void TKsspXMLWriter::SetTabSymbol(char symbol) {
  if (started_ || (symbol != '\t' && symbol != ' ')) return;
  tabSymbol_ = symbol;
}

void TKsspXMLWriter::SetTextConverter(TTextConverter converter) {
  if (started_) return;
  textConverter_ = std::move(converter);
}

bool TKsspXMLWriter::StartToStream(TStream* stream) {
  if (started_ || stream == nullptr) return false;
  buffer_.clear();
  buffer_.reserve(static_cast<std::size_t>(2 * flushThreshold_));
  stream_ = stream;
  started_ = true;
  return true;
}

void TKsspXMLWriter::Finish() {
  if (!started_) return;
  while (depth_ > 0)
    WriteEndTag();
  if (newLine_) AppendPiece(lineBreak_, true);
  Flush();
  stream_ = nullptr;
  started_ = false;
}

void TKsspXMLWriter::Flush() {
  if (!started_ || stream_ == nullptr) return;
  // On a failed write the buffer stays as it is, so nothing written so far is lost.
  if (!buffer_.empty()) stream_->WriteBuffer(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void TKsspXMLWriter::AppendConverted() {
  buffer_.append(textConverter_(piece_));
}

void TKsspXMLWriter::AppendPiece(const std::string& piece, bool convert) {
  BeginPiece(convert).append(piece);
  EndPiece(convert);
  FlushIfFull();
}

void TKsspXMLWriter::AppendIndent(std::string& piece, int32_t offset) const {
  const int32_t levels = depth_ + offset;
  if (levels <= 0 || tabLength_ <= 0) return;
  piece.append(static_cast<std::size_t>(levels) * static_cast<std::size_t>(tabLength_), tabSymbol_);
}

void TKsspXMLWriter::AppendLineStart(std::string& piece, int32_t offset) const {
  piece.append(lineBreak_);
  AppendIndent(piece, offset);
}

void TKsspXMLWriter::TagBody(std::string_view prefix, std::string_view name,
                             const TKAttributes* attrs, bool checkEntity, std::string_view suffix,
                             bool startInNewLine, int32_t offset) {
  std::string& piece = BeginPiece(true);
  if (startInNewLine && newLine_) AppendLineStart(piece, offset);
  piece.append(prefix);
  piece.append(name);
  if (attrs != nullptr && attrs->Count() > 0)
    attrs->AppendText(piece, quoteChar_, checkEntity, true);
  piece.append(suffix);
  EndPiece(true);
}

void TKsspXMLWriter::PushTag(const std::string& name, bool closeTagNewLine) {
  const int32_t capacity = xmldetail::GrownCapacity(depth_ + 1, tagStackCapacity_);
  if (capacity != tagStackCapacity_) {
    tagStack_.resize(static_cast<std::size_t>(capacity));
    tagStackCapacity_ = capacity;
  }
  TagsProp& tag = tagStack_[static_cast<std::size_t>(depth_)];
  tag.name = name;  // reuses the storage of an element closed earlier
  tag.closeTagNewLine = closeTagNewLine;
  ++depth_;
}

// The element goes onto the stack as soon as its tag is in the buffer, before a flush can
// fail, so that the buffer and the stack always describe the same open elements.
void TKsspXMLWriter::WriteStartTag(const std::string& name, const TKAttributes* attrs,
                                   bool startInNewLine, bool closeTagNewLine, bool checkEntity) {
  if (!started_) return;
  TagBody("<", name, attrs, checkEntity, ">", startInNewLine, 0);
  PushTag(name, closeTagNewLine);
  FlushIfFull();
}

void TKsspXMLWriter::WriteStartTag(const std::string& name, bool startInNewLine,
                                   bool closeTagNewLine, bool checkEntity) {
  WriteStartTag(name, &attributes_, startInNewLine, closeTagNewLine, checkEntity);
}

void TKsspXMLWriter::WriteStartTag(const std::string& name, const std::vector<TKAttrArray>& pairs,
                                   bool startInNewLine, bool closeTagNewLine, bool checkEntity) {
  if (!started_) return;
  pairsScratch_.Clear();
  pairsScratch_.Add(pairs, true);
  WriteStartTag(name, &pairsScratch_, startInNewLine, closeTagNewLine, checkEntity);
}

void TKsspXMLWriter::WriteEndTag() {
  if (!started_ || depth_ <= 0) return;
  const TagsProp& tag = tagStack_[static_cast<std::size_t>(depth_ - 1)];
  TagBody("</", tag.name, nullptr, false, ">", tag.closeTagNewLine, -1);
  --depth_;
  const int32_t capacity = xmldetail::GrownCapacity(depth_, tagStackCapacity_);
  if (capacity != tagStackCapacity_) {
    tagStack_.resize(static_cast<std::size_t>(capacity));
    tagStack_.shrink_to_fit();
    tagStackCapacity_ = capacity;
  }
  FlushIfFull();
}

void TKsspXMLWriter::WriteEmptyTag(const std::string& name, const TKAttributes* attrs,
                                   bool startInNewLine, bool checkEntity) {
  if (!started_) return;
  TagBody("<", name, attrs, checkEntity, "/>", startInNewLine, 0);
  FlushIfFull();
}

void TKsspXMLWriter::WriteEmptyTag(const std::string& name, bool startInNewLine, bool checkEntity) {
  WriteEmptyTag(name, &attributes_, startInNewLine, checkEntity);
}

void TKsspXMLWriter::WriteEmptyTag(const std::string& name) {
  WriteEmptyTag(name, &attributes_, true, true);
}

void TKsspXMLWriter::WriteElement(const std::string& name, const std::string& text,
                                  const TKAttributes* attrs, bool startInNewLine,
                                  bool closeTagNewLine, bool checkEntity) {
  if (!started_) return;
  WriteStartTag(name, attrs, startInNewLine, closeTagNewLine, checkEntity);
  // The content is one piece, with its line break when the end tag gets its own line.
  std::string& piece = BeginPiece(true);
  if (closeTagNewLine && newLine_) piece.append(lineBreak_);
  if (checkEntity)
    AppendEscapedXML(piece, text, true);
  else
    piece.append(text);
  EndPiece(true);
  FlushIfFull();
  WriteEndTag();
}

void TKsspXMLWriter::WriteElement(const std::string& name, const std::string& text,
                                  bool startInNewLine, bool closeTagNewLine, bool checkEntity) {
  WriteElement(name, text, &attributes_, startInNewLine, closeTagNewLine, checkEntity);
}

void TKsspXMLWriter::WriteElement(const std::string& name, const std::string& text) {
  WriteElement(name, text, &attributes_, true, false, true);
}

void TKsspXMLWriter::WriteInstruction(const std::string& name, const TKAttributes* attrs,
                                      bool startInNewLine, bool checkEntity) {
  if (!started_) return;
  TagBody("<?", name, attrs, checkEntity, "?>", startInNewLine, 0);
  FlushIfFull();
}

void TKsspXMLWriter::WriteInstruction(const std::string& name, bool startInNewLine,
                                      bool checkEntity) {
  WriteInstruction(name, &attributes_, startInNewLine, checkEntity);
}

void TKsspXMLWriter::WriteRaw(const std::string& text, bool convert, bool startInNewLine) {
  if (!started_) return;
  std::string& piece = BeginPiece(convert);
  if (startInNewLine && newLine_) piece.append(lineBreak_);
  piece.append(text);
  EndPiece(convert);
  FlushIfFull();
}

}  // namespace kelvane
