// The document model: workbook, sheets, cells, options, merged areas, styles and defined
// names.
#pragma once

#include "kelvane/model/cellref.h"
#include "kelvane/model/definednames.h"
#include "kelvane/model/drawing.h"
#include "kelvane/model/enums.h"
#include "kelvane/model/mergecells.h"
#include "kelvane/model/options.h"
#include "kelvane/model/rowcol.h"
#include "kelvane/model/rowsource.h"
#include "kelvane/model/sheet.h"
#include "kelvane/model/sheetfeatures.h"
#include "kelvane/model/styles.h"
#include "kelvane/model/workbook.h"
