// Rich text: a cell or comment text with markup split into runs of plain text, each with
// the character properties its tags give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelvane/export.h"

namespace kelvane {

enum class TKTextScript : uint8_t { Baseline, Superscript, Subscript };

/// What the tags around a run say. Tags only add: a property they do not set stays the
/// cell's own (false, empty or 0 here).
struct KELVANE_API TKTextProperties {
  bool Bold = false;                             // <B>, <Strong>
  bool Italic = false;                           // <I>, <Em>
  bool Underline = false;                        // <U>
  bool StrikeOut = false;                        // <S>, <Strike>
  TKTextScript Script = TKTextScript::Baseline;  // <Sup>, <Sub>
  std::string FontName;                          // <Font Face="...">
  double FontSize = 0;                           // <Font Size="..."> in points, 0 < size <= 409
  std::string Color;  // <Font Color="...">: "#RRGGBB" (upper case), from #RRGGBB, #RGB or
                      // one of the sixteen HTML colour names

  /// True when no tag set anything.
  bool IsPlain() const;
  bool operator==(const TKTextProperties& other) const = default;
};

struct KELVANE_API TKTextRun {
  std::string Text;
  TKTextProperties Properties;
};

/// Splits text as the markup-aware escaping reads it (EscapeMarkupText): the tag pairs that
/// escaping keeps give the properties, every other byte is text. Tag and attribute names
/// are matched ignoring ASCII case, attribute names also without their prefix
/// (html:Face is Face); tags of other names keep their text and add nothing.
///
/// runs holds the text as a reader of the escaped form shows it: the references that
/// escaping keeps (&amp;, &#10; and the like) decoded, CR LF and a lone CR as LF, bytes XML
/// forbids dropped, rejected tags as text; empty runs are left out and neighbours with equal
/// properties joined. Returns true when at least one tag pair was kept.
KELVANE_API bool RichTextRuns(const std::string& text, std::vector<TKTextRun>& runs);

}  // namespace kelvane
