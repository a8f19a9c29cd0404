// Sheet references that follow a sheet written under another name.
#include <string>
#include <vector>

#include "kelvane/formula/formula.h"

namespace kelvane {

namespace {

// Only the bytes A to Z change, whatever the locale, so the bytes of a UTF-8 letter outside ASCII
// pass through and names differing in the case of such a letter stay different keys.
std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace

std::string SheetRenameKey(std::string_view name) {
  return LowerAscii(name);
}

std::string RenameFormulaSheets(std::string_view formula, const TKSheetRenames& renamed) {
  const std::string unchanged(formula);
  if (renamed.empty() || !formula.starts_with('=')) return unchanged;
  const TKFormulaNotation notation = DetectFormulaNotation(formula);
  if (notation != TKFormulaNotation::A1 && notation != TKFormulaNotation::R1C1) return unchanged;
  const std::string_view expression = formula.substr(1);
  std::vector<TKFormulaToken> tokens;
  if (!TokenizeFormula(expression, notation, tokens)) return unchanged;
  std::string out = "=";
  // Counts the text as it was read, not as it is written, so a longer or shorter new name does not
  // disturb the comparison with the expression's size at the end.
  std::size_t covered = 0;
  bool changed = false;
  for (const TKFormulaToken& token : tokens) {
    covered += token.text.size();
    // The old sheet is cut off below by the prefix's length alone, which is right only when the
    // token really begins with it.
    if (token.kind == TKFormulaTokenKind::Reference && token.hasSheet &&
        token.text.starts_with(token.sheetPrefix)) {
      const auto target = renamed.find(SheetRenameKey(token.sheet));
      if (target != renamed.end()) {
        out += QuotedSheetName(target->second);
        out += '!';
        // What follows the old "!" is copied as written, so "$" signs and the second end of a
        // range survive.
        out += token.text.substr(token.sheetPrefix.size());
        changed = true;
        continue;
      }
    }
    out += token.text;
  }
  // The tokens must have spelt the whole formula, or nothing is changed.
  if (!changed || covered != expression.size()) return unchanged;
  return out;
}

}  // namespace kelvane
