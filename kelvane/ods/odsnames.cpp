// A name that is one reference is a named range, which readers offer as a range; any other
// is a named expression in OpenFormula. The format has no hidden names.
#include "kelvane/ods/detail/odsnames.h"

#include "kelvane/formula/formula.h"
#include "kelvane/save/detail/sheetfeatures.h"

namespace kelvane {

namespace {

using detail::kBlock;
using detail::kOnNewLine;
using detail::TKElementWriter;

const std::string kName = "table:name";
const std::string kBaseCell = "table:base-cell-address";

void WriteName(TKElementWriter& out, const TKDefinedName& name, const std::string& base) {
  // An empty result means that the formula is not a single reference, and the name is then written
  // as an expression.
  const std::string range = OpenFormulaRangeAddress(name.Formula);
  if (!range.empty()) {
    out.Empty("table:named-range",
              {{kName, name.Name}, {kBaseCell, base}, {"table:cell-range-address", range}},
              kOnNewLine);
    return;
  }
  // The formula is converted relative to position 0, 0, which has to agree with the base cell $A$1
  // for relative references to keep their meaning.
  out.Empty("table:named-expression",
            {{kName, name.Name},
             {kBaseCell, base},
             {"table:expression", FormulaToOpenFormula(name.Formula, 0, 0)}},
            kOnNewLine);
}

}  // namespace

// Writes the names of one scope; the caller runs it once for each scope it wants.
void WriteODSNamedExpressions(TKElementWriter& out, const TKelvane& workbook, int32_t scope,
                              const std::string& baseSheet) {
  const TKDefinedNames& names = workbook.DefinedNames();
  const std::string base = "$" + QuotedSheetName(baseSheet) + ".$A$1";
  bool opened = false;
  for (int32_t i = 0; i < names.Count(); ++i) {
    if (names.Items(i).Scope != scope) continue;
    // The container opens at the first name that matches, so a scope without names writes nothing.
    if (!opened) out.Start("table:named-expressions", kBlock);
    opened = true;
    WriteName(out, names.Items(i), base);
  }
  if (opened) out.End();
}

// Empty when the sheet has no print area, or when the area cannot be given as a range address.
std::string ODSPrintRange(const std::string& sheetName, const TKSheetOptions& options) {
  const std::string area = detail::PrintAreaFormula(sheetName, options);
  return area.empty() ? area : OpenFormulaRangeAddress(area);
}

}  // namespace kelvane
