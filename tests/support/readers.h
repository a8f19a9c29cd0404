// What real readers see in a written file, as a map from keys to texts, so that a test can
// compare what pandas, openpyxl or SheetJS read with what the model holds.
//
// Keys (see tests/readers/*): "Sheet!A1" -> the cell's value with its type, "float:2.5",
// "bool:True", "str:text", "datetime:2026-01-02T03:04:05" for pandas and openpyxl, SheetJS's
// own "n:2.5", "s:text", "b:true", "d:...", "e:#DIV/0!"; per cell ".f" (formula), ".w"
// (SheetJS's formatted text), ".z" (number format), ".c" (comment), ".h" and ".ch" (SheetJS's
// HTML of a cell's and a comment's rich-text runs), ".l" (link target),
// ".tip" (its screen tip), openpyxl's ".font", ".fill", ".align", ".border", ".ca" (comment
// author); per sheet "Sheet!merges" (sorted ranges), "Sheet!B:hidden", "Sheet!3:hidden",
// sizes, page set-up, "Sheet!state" and the view and print keys; Gnumeric's keys are those of
// tests/readers/read_gnumeric.py; "!warning" for every warning the reader gave. Line breaks, tabs
// and backslashes in texts are escaped as \n, \r, \t and \\.
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace kelvane::testsupport {

// Gnumeric: the native file ssconvert writes from the file, keys prefixed "file|".
// OpenpyxlDrawings: the pictures and charts openpyxl reads (read_openpyxl_drawings.py).
enum class Reader { Pandas, Openpyxl, SheetJS, Gnumeric, OpenpyxlDrawings };

inline std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (const char ch : text)
    out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

// Runs the reader on path; throws with the reader's output when it fails.
inline std::map<std::string, std::string> ReadBack(Reader reader, const std::string& path) {
  const std::string scripts = std::string(KELVANE_SOURCE_DIR) + "/tests/readers/";
  std::string command;
  switch (reader) {
    case Reader::Pandas:
      command = "/usr/bin/python3 " + ShellQuoted(scripts + "read_pandas.py");
      break;
    case Reader::Openpyxl:
      command = "/usr/bin/python3 " + ShellQuoted(scripts + "read_openpyxl.py");
      break;
    case Reader::SheetJS:
      command = "node " + ShellQuoted(scripts + "read_sheetjs.js");
      break;
    case Reader::Gnumeric:
      command = "/usr/bin/python3 " + ShellQuoted(scripts + "read_gnumeric.py");
      break;
    case Reader::OpenpyxlDrawings:
      command = "/usr/bin/python3 " + ShellQuoted(scripts + "read_openpyxl_drawings.py");
      break;
  }
  command += " " + ShellQuoted(path) + " 2>&1";
  struct Closer {
    void operator()(FILE* pipe) const { pclose(pipe); }
  };
  std::unique_ptr<FILE, Closer> pipe(popen(command.c_str(), "r"));
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[65536];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    output.append(buffer, n);
  const int status = pclose(pipe.release());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(command + " failed:\n" + output);
  std::map<std::string, std::string> items;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) throw std::runtime_error("unexpected reader output: " + line);
    const std::string key = line.substr(0, tab);
    std::string& value = items[key];
    // Repeated keys (warnings) are kept one per line.
    value = value.empty() ? line.substr(tab + 1) : value + "\n" + line.substr(tab + 1);
    start = end + 1;
  }
  return items;
}

// The value of key, or "<missing>".
inline std::string ValueOf(const std::map<std::string, std::string>& items,
                           const std::string& key) {
  const auto found = items.find(key);
  return found == items.end() ? "<missing>" : found->second;
}

}  // namespace kelvane::testsupport
