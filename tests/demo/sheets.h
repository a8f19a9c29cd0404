// The sheets of written SpreadsheetML and ODS documents, read back into grids of cell
// elements so that tests can address cells by (column, row) in either format.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/demo/xmltree.h"

namespace demotest {

struct Area {
  int left, top, right, bottom;
  auto operator<=>(const Area&) const = default;
};

struct Sheet {
  XmlNode element = nullptr;  // ss:Worksheet or table:table
  std::string name;
  int columns = 0;  // SpreadsheetML: the expanded counts; ODS: the elements written
  int rows = 0;
  std::map<std::pair<int, int>, XmlNode> cells;  // (column, row) -> Cell / table:table-cell
  std::set<std::pair<int, int>> covered;         // ODS: positions of covered cells
  std::map<int, std::string> widths;             // column -> width text, only where one is written
  std::map<int, std::string> heights;            // row -> height text, only where one is written
  std::set<Area> merges;
};

// Every Worksheet of a SpreadsheetML document.
std::vector<Sheet> SpreadsheetMLSheets(const XmlDocument& doc);
// The text of a SpreadsheetML cell's value ("" without one).
std::string SmlData(const XmlDocument& doc, XmlNode cell);

// Every table of an ODS content.xml, widths and heights taken from the automatic styles.
std::vector<Sheet> OdsSheets(const XmlDocument& content);
// The paragraphs of an ODS cell (annotations left out).
std::vector<std::string> OdsParagraphs(const XmlDocument& content, XmlNode cell);

}  // namespace demotest
