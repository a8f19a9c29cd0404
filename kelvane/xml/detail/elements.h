// Elements written with their attributes and layout stated where they are written: the
// writers' way to use TKsspXMLWriter, so that no element takes attributes an earlier call
// left in the writer's own list, and no call passes a row of unnamed flags.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "kelvane/xml/ksspxml.h"

namespace kelvane::detail {

// Where an element's tags stand and how its values go out; flags combine with |.
enum TKLayout : uint8_t {
  kInline = 0,        // the start tag follows what came before, on the same line
  kOnNewLine = 1,     // the start tag begins a new line, indented by its depth
  kEndOnNewLine = 2,  // the end tag begins a new line of its own, after the content
  kBlock = kOnNewLine | kEndOnNewLine,  // a container: both its tags begin a line
  kVerbatim = 4,  // attribute values and text are written as given (already escaped)
};

constexpr TKLayout operator|(TKLayout a, TKLayout b) {
  return static_cast<TKLayout>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

// One attribute of an element, left out when `when` is false.
struct TKAttr {
  const std::string& name;
  const std::string& value;
  bool when = true;
};

using TKAttrs = std::initializer_list<TKAttr>;

class TKElementWriter {
 public:
  explicit TKElementWriter(TKsspXMLWriter& writer) : writer_(writer) {}
  TKElementWriter(const TKElementWriter&) = delete;
  TKElementWriter& operator=(const TKElementWriter&) = delete;

  TKsspXMLWriter& Writer() { return writer_; }

  // An empty list for the attributes of an element that gathers them one by one; the call
  // that writes the element takes it. Lists that live longer belong to their writer.
  TKAttributes& NewList() {
    built_.Clear();
    return built_;
  }

  // An element without attributes, with the attributes listed, or with a list built for it.
  void Start(const std::string& name, TKLayout layout) { Start(name, nullptr, layout); }
  void Start(const std::string& name, TKAttrs attrs, TKLayout layout) {
    Start(name, &List(attrs), layout);
  }
  void Start(const std::string& name, const TKAttributes& attrs, TKLayout layout) {
    Start(name, &attrs, layout);
  }
  void End() { writer_.WriteEndTag(); }

  void Empty(const std::string& name, TKLayout layout) { Empty(name, nullptr, layout); }
  void Empty(const std::string& name, TKAttrs attrs, TKLayout layout) {
    Empty(name, &List(attrs), layout);
  }
  void Empty(const std::string& name, const TKAttributes& attrs, TKLayout layout) {
    Empty(name, &attrs, layout);
  }

  // Start tag, text and end tag.
  void Element(const std::string& name, const std::string& text, TKLayout layout) {
    Element(name, text, nullptr, layout);
  }
  void Element(const std::string& name, const std::string& text, TKAttrs attrs, TKLayout layout) {
    Element(name, text, &List(attrs), layout);
  }
  void Element(const std::string& name, const std::string& text, const TKAttributes& attrs,
               TKLayout layout) {
    Element(name, text, &attrs, layout);
  }

  void Instruction(const std::string& name, TKAttrs attrs, TKLayout layout) {
    writer_.WriteInstruction(name, &List(attrs), OnNewLine(layout), Escaped(layout));
  }

  // Markup that is ready as it is, converted like the rest of the document.
  void RawText(const std::string& text) { writer_.WriteRaw(text, true, false); }
  // Bytes that go out unconverted, such as a byte-order mark.
  void RawBytes(const std::string& bytes) { writer_.WriteRaw(bytes, false, false); }

 private:
  static bool OnNewLine(TKLayout layout) { return (layout & kOnNewLine) != 0; }
  static bool EndOnNewLine(TKLayout layout) { return (layout & kEndOnNewLine) != 0; }
  static bool Escaped(TKLayout layout) { return (layout & kVerbatim) == 0; }

  void Start(const std::string& name, const TKAttributes* attrs, TKLayout layout) {
    writer_.WriteStartTag(name, attrs, OnNewLine(layout), EndOnNewLine(layout), Escaped(layout));
  }
  void Empty(const std::string& name, const TKAttributes* attrs, TKLayout layout) {
    writer_.WriteEmptyTag(name, attrs, OnNewLine(layout), Escaped(layout));
  }
  void Element(const std::string& name, const std::string& text, const TKAttributes* attrs,
               TKLayout layout) {
    writer_.WriteElement(name, text, attrs, OnNewLine(layout), EndOnNewLine(layout),
                         Escaped(layout));
  }

  const TKAttributes& List(TKAttrs attrs) {
    list_.Clear();
    for (const TKAttr& attr : attrs)
      if (attr.when) list_.Add(attr.name, attr.value, false);
    return list_;
  }

  TKsspXMLWriter& writer_;
  TKAttributes list_;   // the listed attributes of the element being written
  TKAttributes built_;  // what NewList gives
};

}  // namespace kelvane::detail
