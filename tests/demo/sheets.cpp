/*
 * Turns two table formats into the same zero-based grid. SpreadsheetML may skip positions and
 * gives one-based indexes, so its reader carries a running position; the ODS reader counts
 * elements instead and throws when a row does not fill the columns declared before it. The sheets
 * hold pointers into the parsed tree, not copies, so the XmlDocument must outlive them. SmlData
 * and OdsParagraphs then take such a cell and fetch its text.
 */
#include "tests/demo/sheets.h"

#include <stdexcept>

namespace demotest {

namespace {

int IntAttr(XmlNode node, const std::string& name, int fallback) {
  const std::string value = Attr(node, name);
  // Attr gives "" for an absent attribute as well as an empty one, so both take the fallback; text
  // that does not start with a number makes std::stoi throw.
  return value.empty() ? fallback : std::stoi(value);
}

}  // namespace

std::vector<Sheet> SpreadsheetMLSheets(const XmlDocument& doc) {
  std::vector<Sheet> sheets;
  for (XmlNode worksheet : doc.Select("/ss:Workbook/ss:Worksheet")) {
    Sheet sheet;
    sheet.element = worksheet;
    sheet.name = Attr(worksheet, "ss:Name");
    XmlNode table = doc.One("ss:Table", worksheet);
    sheet.columns = IntAttr(table, "ss:ExpandedColumnCount", -1);
    sheet.rows = IntAttr(table, "ss:ExpandedRowCount", -1);

    int column = -1;
    for (XmlNode element : doc.Select("ss:Column", table)) {
      // ss:Index is one-based and optional, so column + 2 is the one-based number of the next
      // column. The first column without an index gets 1 - 1 = 0; after ss:Index="5" column is 4,
      // and the next one gets 6 - 1 = 5. Rows and cells below work alike.
      column = IntAttr(element, "ss:Index", column + 2) - 1;
      if (HasAttr(element, "ss:Width")) sheet.widths[column] = Attr(element, "ss:Width");
    }
    int row = -1;
    for (XmlNode rowElement : doc.Select("ss:Row", table)) {
      row = IntAttr(rowElement, "ss:Index", row + 2) - 1;
      if (HasAttr(rowElement, "ss:Height")) sheet.heights[row] = Attr(rowElement, "ss:Height");
      int cellColumn = -1;
      for (XmlNode cell : doc.Select("ss:Cell", rowElement)) {
        cellColumn = IntAttr(cell, "ss:Index", cellColumn + 2) - 1;
        sheet.cells[{cellColumn, row}] = cell;
        const int across = IntAttr(cell, "ss:MergeAcross", 0);
        const int down = IntAttr(cell, "ss:MergeDown", 0);
        if (across > 0 || down > 0) {
          // The merge attributes count the cells added, so the area's edges are inclusive: column
          // 2 with MergeAcross 3 ends at column 5.
          sheet.merges.insert({cellColumn, row, cellColumn + across, row + down});
        }
      }
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

std::string SmlData(const XmlDocument& doc, XmlNode cell) {
  const std::vector<XmlNode> data = doc.Select("ss:Data", cell);
  return data.empty() ? "" : Text(data.front());
}

std::vector<Sheet> OdsSheets(const XmlDocument& content) {
  auto styleProperty = [&content](const std::string& styleName, const std::string& properties,
                                  const std::string& attribute) {
    // One throws unless exactly one such property element exists; only a missing attribute yields
    // "".
    return Attr(content.One("/office:document-content/office:automatic-styles/style:style"
                            "[@style:name='" +
                            styleName + "']/" + properties),
                attribute);
  };

  std::vector<Sheet> sheets;
  for (XmlNode table : content.Select("//office:spreadsheet/table:table")) {
    Sheet sheet;
    sheet.element = table;
    sheet.name = Attr(table, "table:name");
    for (XmlNode column : content.Select("table:table-column", table)) {
      sheet.widths[sheet.columns++] = styleProperty(
          Attr(column, "table:style-name"), "style:table-column-properties", "style:column-width");
    }
    for (XmlNode row : content.Select("table:table-row", table)) {
      sheet.heights[sheet.rows] = styleProperty(Attr(row, "table:style-name"),
                                                "style:table-row-properties", "style:row-height");
      int column = 0;
      // Plain and covered cells share one column count, so the children are walked in document
      // order. Their names carry no prefix in libxml2.
      for (XmlNode cell = row->children; cell != nullptr; cell = cell->next) {
        if (cell->type != XML_ELEMENT_NODE) continue;
        const std::string name = reinterpret_cast<const char*>(cell->name);
        if (name == "covered-table-cell") {
          sheet.covered.insert({column, sheet.rows});
        } else if (name == "table-cell") {
          sheet.cells[{column, sheet.rows}] = cell;
          const int across = IntAttr(cell, "table:number-columns-spanned", 1);
          const int down = IntAttr(cell, "table:number-rows-spanned", 1);
          if (across > 1 || down > 1) {
            // Spans include the cell itself, hence the - 1: column 2 spanning 3 ends at column 4.
            sheet.merges.insert({column, sheet.rows, column + across - 1, sheet.rows + down - 1});
          }
        } else {
          throw std::runtime_error("unexpected element in a table row: " + name);
        }
        ++column;
      }
      if (column != sheet.columns) {
        throw std::runtime_error("row " + std::to_string(sheet.rows) + " of " + sheet.name +
                                 " holds " + std::to_string(column) + " cells");
      }
      ++sheet.rows;
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

std::vector<std::string> OdsParagraphs(const XmlDocument& content, XmlNode cell) {
  std::vector<std::string> paragraphs;
  // Matches direct children only, so paragraphs nested in an annotation are not reached.
  for (XmlNode paragraph : content.Select("text:p", cell))
    paragraphs.push_back(Text(paragraph));
  return paragraphs;
}

}  // namespace demotest
