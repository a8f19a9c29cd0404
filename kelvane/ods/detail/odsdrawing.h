// The drawings of content.xml (frames of pictures and charts, their graphic styles) and the
// package members they bring: the pictures and one chart object per chart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelvane/model/kelvane.h"
#include "kelvane/save/detail/drawingplan.h"
#include "kelvane/save/detail/packageplan.h"
#include "kelvane/save/savehelpers.h"
#include "kelvane/toolkit/streams.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane {

// content.xml with the frames of the save's drawings; streamed sheets hand the rows that
// charts show to drawings while they are written.
void WriteODSContentWithDrawings(const TKelvane& workbook, TStream* stream,
                                 const TKLSaveIntArray& sheetIndexes,
                                 const TKLSaveStrArray& sheetNames,
                                 const TTextConverter& textConverter,
                                 const std::string& codePageName, const std::string& bom,
                                 savedetail::TKDrawingPlan& drawings);

// The graphic styles the frames name, when there are frames.
void WriteODSGraphicStyles(detail::TKElementWriter& out, const savedetail::TKDrawingPlan& drawings);

// The frames of one table. Frames that move with the cells stand in their anchor cell, the
// others in table:shapes before the columns; on a sheet that streams its rows every frame
// stands in its cell and keeps its size (the rows below are not known yet).
class TKODSFrames {
 public:
  TKODSFrames(const savedetail::TKDrawingPlan& drawings, const TKSheet& sheet,
              std::size_t position);
  void WriteShapes(detail::TKElementWriter& out) const;
  // Whether the cell holds frames; ask for the cells in the order they are written.
  bool InCell(int32_t column, int32_t row) const {
    return next_ < inCells_.size() && inCells_[next_].row == row &&
           inCells_[next_].column == column;
  }
  // The frames of the cell InCell said holds some.
  void WriteCellFrames(detail::TKElementWriter& out);

 private:
  struct TKFrame {
    int32_t row;
    int32_t column;
    const TKImage* image;  // a picture, else
    const savedetail::TKPlannedChart* chart;
    int32_t media;
    int32_t z;
    int32_t number;  // among the sheet's pictures, or its charts: 1 onward
  };
  void WriteFrame(detail::TKElementWriter& out, const TKFrame& frame, bool inCell) const;

  const savedetail::TKDrawingPlan& drawings_;
  const TKSheet& sheet_;
  std::size_t position_;
  std::vector<TKFrame> shapes_;
  std::vector<TKFrame> inCells_;  // by row, then column
  std::size_t next_ = 0;
};

// The package path of a picture ("Pictures/image1.png") and of a chart object ("Object 1").
std::string ODSPicturePath(const savedetail::TKMedia& media);
std::string ODSChartObjectName(const savedetail::TKPlannedChart& chart);

// Adds the drawings' members to the package's plan, so that the manifest lists them: the
// pictures, and each chart object with its content and styles.
void PlanODSDrawingMembers(detail::TKPackagePlan& plan, const savedetail::TKDrawingPlan& drawings);

// A chart object's content.xml (the chart, with its cached values in a local table) and
// its styles.xml.
void WriteODSChartContent(TStream* stream, const TTextConverter& textConverter,
                          const std::string& codePageName, const std::string& bom,
                          const savedetail::TKDrawingPlan& drawings, std::size_t position,
                          const savedetail::TKPlannedChart& chart);
void WriteODSChartStyles(TStream* stream, const TTextConverter& textConverter,
                         const std::string& codePageName, const std::string& bom);

}  // namespace kelvane
