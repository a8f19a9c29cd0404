// A workbook whose sheets stream the rows of another workbook's sheets through
// TKRowSourceSheet, for comparing what the writers make of both.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelvane/model/kelvane.h"

namespace kelvane::testsupport {

// Produces the rows of an ordinary sheet, counting how often each row is filled.
class CopyingRowSource : public TKRowSource {
 public:
  CopyingRowSource(const TKSheet& model, bool restartable)
      : model_(model),
        restartable_(restartable),
        fills_(static_cast<std::size_t>(model.RowCount())) {}

  int32_t ColumnCount() const override { return model_.ColumnCount(); }
  int32_t RowCount() const override { return model_.RowCount(); }
  void FillRowOptions(int32_t row, TKRowOptions& options) override {
    if (row != next_) throw std::logic_error("row " + std::to_string(row) + " out of order");
    options.Assign(model_.Rows(row));
  }
  void FillRow(int32_t row, std::span<TKCell> cells) override {
    if (row != next_) throw std::logic_error("row " + std::to_string(row) + " out of order");
    for (std::size_t c = 0; c < cells.size(); ++c)
      cells[c].Assign(model_.Cell(static_cast<int32_t>(c), row));
    ++fills_[static_cast<std::size_t>(row)];
    ++next_;
  }
  bool Restart() override {
    if (!restartable_) return false;
    next_ = 0;
    ++restarts_;
    return true;
  }

  // How often each row was filled, and how often the source started again.
  const std::vector<int32_t>& Fills() const { return fills_; }
  int32_t Restarts() const { return restarts_; }

 private:
  const TKSheet& model_;
  bool restartable_;
  int32_t next_ = 0;
  std::vector<int32_t> fills_;
  int32_t restarts_ = 0;
};

// The workbook's own settings, without its sheets: styles, properties, pixel sizes.
inline void CopyWorkbookSettings(const TKelvane& model, TKelvane& target) {
  target.Styles().Assign(&model.Styles());
  target.DocumentProperties().Assign(&model.DocumentProperties());
  target.SetHorPixelSize(model.HorPixelSize());
  target.SetVertPixelSize(model.VertPixelSize());
}

// Gives target (a new workbook) the styles, properties and pixel sizes of model, and one
// row-source sheet per sheet of model that copies everything the sheet itself holds and
// streams its rows. Returns the sources, owned by target's sheets.
inline std::vector<CopyingRowSource*> StreamedCopy(const TKelvane& model, TKelvane& target,
                                                   bool restartable = false) {
  CopyWorkbookSettings(model, target);
  std::vector<CopyingRowSource*> sources;
  for (int32_t i = 0; i < model.Sheets().Count(); ++i) {
    const TKSheet& from = *model.Sheets().Sheet(i);
    auto source = std::make_unique<CopyingRowSource>(from, restartable);
    sources.push_back(source.get());
    auto sheet = std::make_unique<TKRowSourceSheet>(&target, std::move(source));
    sheet->SetName(from.Name());
    sheet->SetTabColor(from.TabColor());
    sheet->SetProtected(from.Protected());
    sheet->SetRightToLeft(from.RightToLeft());
    sheet->SetSelected(from.Selected());
    sheet->SetDefaultRowHeight(from.DefaultRowHeight());
    sheet->SetDefaultColumnWidth(from.DefaultColumnWidth());
    for (int32_t c = 0; c < from.ColumnCount(); ++c)
      sheet->SetColumns(c, from.Columns(c));
    sheet->SheetOptions().Assign(&from.SheetOptions());
    sheet->Features() = from.Features();
    sheet->Drawings() = from.Drawings();
    target.Sheets().Add(std::move(sheet));
  }
  return sources;
}

}  // namespace kelvane::testsupport
