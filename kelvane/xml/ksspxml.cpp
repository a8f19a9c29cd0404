#include "kelvane/xml/ksspxml.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "kelvane/xml/detail/xmldetail.h"

namespace kelvane {

namespace {

// The buffer a started writer holds: the flush threshold plus room for the piece that
// crosses it, so that ordinary pieces never make it grow.
constexpr std::size_t kInitialCapacity = 64 * 1024;
// Levels of indentation kept ready to copy; deeper lines build theirs.
constexpr std::size_t kPreparedLevels = 32;
// Input bytes escaped per step, so that the worst case room stays small for long texts.
constexpr std::size_t kEscapeChunk = 4096;

// memcpy for the short names, values and line starts most output is made of, without a
// call: two overlapping word copies cover every size from 4 to 16.
[[gnu::always_inline]] inline void CopyBytes(char* out, const char* in, std::size_t size) {
  if (size >= 8 && size <= 16) {
    uint64_t head;
    uint64_t tail;
    std::memcpy(&head, in, 8);
    std::memcpy(&tail, in + size - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + size - 8, &tail, 8);
  } else if (size >= 4 && size < 8) {
    uint32_t head;
    uint32_t tail;
    std::memcpy(&head, in, 4);
    std::memcpy(&tail, in + size - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + size - 4, &tail, 4);
  } else if (size < 4) {
    if (size == 0) return;
    out[0] = in[0];
    out[size / 2] = in[size / 2];
    out[size - 1] = in[size - 1];
  } else {
    std::memcpy(out, in, size);
  }
}

// Whether a and b hold the same size bytes, by the same word loads as CopyBytes.
[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, std::size_t size) {
  if (size >= 8 && size <= 16) {
    uint64_t a1, a2, b1, b2;
    std::memcpy(&a1, a, 8);
    std::memcpy(&a2, a + size - 8, 8);
    std::memcpy(&b1, b, 8);
    std::memcpy(&b2, b + size - 8, 8);
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
  }
  if (size >= 4 && size < 8) {
    uint32_t a1, a2, b1, b2;
    std::memcpy(&a1, a, 4);
    std::memcpy(&a2, a + size - 4, 4);
    std::memcpy(&b1, b, 4);
    std::memcpy(&b2, b + size - 4, 4);
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
  }
  if (size < 4) {
    for (std::size_t i = 0; i < size; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  return std::memcmp(a, b, size) == 0;
}

}  // namespace

[[gnu::always_inline]] inline void TKsspXMLWriter::Put(std::string_view text) {
  CopyBytes(Room(text.size()), text.data(), text.size());
  used_ += text.size();
}

[[gnu::always_inline]] inline void TKsspXMLWriter::Put(char c) {
  *Room(1) = c;
  ++used_;
}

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

void TKsspXMLWriter::SetUTF8Repair(bool repair) {
  if (started_) return;
  utf8Repair_ = repair;
}

bool TKsspXMLWriter::StartToStream(TStream* stream) {
  if (started_ || stream == nullptr) return false;
  used_ = 0;
  unchecked_ = 0;
  repairing_ = utf8Repair_ && !textConverter_;
  if (capacity_ < kInitialCapacity) {
    data_ = std::make_unique_for_overwrite<char[]>(kInitialCapacity);
    capacity_ = kInitialCapacity;
  }
  // The indentation settings cannot change while the writer is started.
  lineStarts_ = lineBreak_;
  lineStarts_.append(kPreparedLevels * static_cast<std::size_t>(tabLength_), tabSymbol_);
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
  if (repairing_) RepairPending();
  // On a failed write the buffer stays as it is, so nothing written so far is lost.
  if (used_ != 0) stream_->WriteBuffer(data_.get(), used_);
  used_ = 0;
  unchecked_ = 0;
}

void TKsspXMLWriter::Grow(std::size_t count) {
  const std::size_t capacity = std::max(2 * capacity_, used_ + count);
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (used_ != 0) std::memcpy(data.get(), data_.get(), used_);
  data_ = std::move(data);
  capacity_ = capacity;
}

// The piece leaves the buffer before the converter runs, so a converter that throws
// leaves the buffer as it was before the piece.
void TKsspXMLWriter::ConvertFrom(std::size_t mark) {
  piece_.assign(data_.get() + mark, used_ - mark);
  used_ = mark;
  Put(textConverter_(piece_));
}

// Valid text, the usual case, is only read; faulty output is rebuilt from its first fault.
void TKsspXMLWriter::RepairPending() {
  const std::string_view pending(data_.get() + unchecked_, used_ - unchecked_);
  const std::size_t fault = xmldetail::FirstXMLTextFault(pending);
  if (fault != pending.size()) {
    piece_.assign(pending.substr(fault));
    used_ = unchecked_ + fault;
    repaired_.clear();
    xmldetail::AppendRepairedXMLText(repaired_, piece_);
    Put(repaired_);
  }
  unchecked_ = used_;
}

// The piece from mark on stays as it is.
void TKsspXMLWriter::RepairBefore(std::size_t mark) {
  std::string piece(data_.get() + mark, used_ - mark);
  used_ = mark;
  RepairPending();
  Put(piece);
  unchecked_ = used_;
}

void TKsspXMLWriter::PutEscaped(std::string_view text, bool attribute) {
  if (xmldetail::NeedsNoEscaping(text)) {
    Put(text);
    return;
  }
  const xmldetail::EscapeMode mode =
      attribute ? xmldetail::EscapeMode::kAttribute : xmldetail::EscapeMode::kText;
  for (std::size_t from = 0; from < text.size(); from += kEscapeChunk) {
    const std::size_t to = std::min(text.size(), from + kEscapeChunk);
    char* const out = Room((to - from) * xmldetail::kMaxEscapedBytes);
    used_ =
        static_cast<std::size_t>(xmldetail::EscapeRange(out, text, from, to, mode) - data_.get());
  }
}

void TKsspXMLWriter::PutAttributes(const TKAttributes& attrs, bool checkEntity) {
  const char quote = quoteChar_ == '\'' ? '\'' : '"';
  for (int32_t i = 0; i < attrs.count_; ++i) {
    const TKAttrArray& pair = attrs.items_[static_cast<std::size_t>(i)];
    const std::string& name = pair[0];
    char* out = Room(name.size() + 3);
    *out++ = ' ';
    CopyBytes(out, name.data(), name.size());
    out += name.size();
    *out++ = '=';
    *out = quote;
    used_ += name.size() + 3;
    if (checkEntity)
      PutEscaped(pair[1], true);
    else
      Put(pair[1]);
    Put(quote);
  }
}

[[gnu::always_inline]] inline void TKsspXMLWriter::PutLineStart(int32_t offset) {
  const int32_t levels = std::max(depth_ + offset, 0);
  const std::size_t indent =
      static_cast<std::size_t>(levels) * static_cast<std::size_t>(tabLength_);
  const std::size_t size = lineBreak_.size() + indent;
  if (static_cast<std::size_t>(levels) <= kPreparedLevels) {
    CopyBytes(Room(size), lineStarts_.data(), size);
    used_ += size;
    return;
  }
  Put(lineBreak_);
  std::memset(Room(indent), tabSymbol_, indent);
  used_ += indent;
}

void TKsspXMLWriter::AppendPiece(std::string_view piece, bool convert) {
  const std::size_t mark = BeginPiece();
  Put(piece);
  EndPiece(mark, convert);
  FlushIfFull();
}

[[gnu::always_inline]] inline void TKsspXMLWriter::TagBody(
    std::string_view prefix, std::string_view name, const TKAttributes* attrs, bool checkEntity,
    std::string_view suffix, bool startInNewLine, int32_t offset) {
  const std::size_t mark = BeginPiece();
  if (startInNewLine && newLine_) PutLineStart(offset);
  char* out = Room(prefix.size() + name.size());
  CopyBytes(out, prefix.data(), prefix.size());
  CopyBytes(out + prefix.size(), name.data(), name.size());
  used_ += prefix.size() + name.size();
  if (attrs != nullptr && attrs->Count() > 0) PutAttributes(*attrs, checkEntity);
  Put(suffix);
  EndPiece(mark, true);
}

[[gnu::always_inline]] inline void TKsspXMLWriter::PushTag(const std::string& name,
                                                           bool closeTagNewLine) {
  const int32_t capacity = xmldetail::GrownCapacity(depth_ + 1, tagStackCapacity_);
  if (capacity != tagStackCapacity_) {
    tagStack_.resize(static_cast<std::size_t>(capacity));
    tagStackCapacity_ = capacity;
  }
  TagsProp& tag = tagStack_[static_cast<std::size_t>(depth_)];
  // A level mostly holds the same element again and again: its end tag is kept then.
  std::string& closing = tag.closing;
  if (closing.size() != name.size() + 3 ||
      !SameBytes(closing.data() + 2, name.data(), name.size())) {
    closing.assign("</");
    closing.append(name);
    closing.push_back('>');
  }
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
  const std::size_t mark = BeginPiece();
  if (tag.closeTagNewLine && newLine_) PutLineStart(-1);
  Put(tag.closing);
  EndPiece(mark, true);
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
  const std::size_t mark = BeginPiece();
  if (closeTagNewLine && newLine_) Put(lineBreak_);
  if (checkEntity)
    PutEscaped(text, false);
  else
    Put(text);
  EndPiece(mark, true);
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
  const std::size_t mark = BeginPiece();
  if (startInNewLine && newLine_) Put(lineBreak_);
  Put(text);
  EndPiece(mark, convert);
  FlushIfFull();
}

}  // namespace kelvane
