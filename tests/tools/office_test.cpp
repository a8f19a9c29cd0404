// Converts a CSV to both formats and reads them back with LibreOffice (CSV export): every
// text and every number must come back as it went in.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program.h"
#include "tools/csvreader.h"
#include "tools/numbers.h"

namespace kelvane::convert::testing {
namespace {

namespace fs = std::filesystem;

using Grid = std::vector<std::vector<std::string>>;

// Texts that a careless converter, writer or reader would change, and numbers in all the
// accepted spellings.
constexpr const char* kInput =
    "name,amount,note,code\r\n"
    "\"Smith, J\",3,\"say \"\"hi\"\"\",007\r\n"
    "Lee,,.5\r\n"
    "\"two\nlines\",1e5,Zürich €,\"1,5\"\r\n"
    ",-2.25e-3,+1e+05,1.\r\n"
    "3.14159265358979,123456789012,<b>not bold</b>,R&D; &amp; &lt;\r\n"
    "=1+1,-0.1,TRUE,2024-01-02\r\n"
    "  padded  ,0,,\r\n"
    "last\r\n";

Grid ReadCsv(const std::string& text) {
  Grid grid;
  CsvScanner scanner(SkipByteOrderMark(text), ',');
  CsvField field;
  bool startRecord = true;
  while (scanner.Next(field)) {
    if (startRecord) grid.emplace_back();
    std::string value;
    AppendFieldText(field, value);
    grid.back().push_back(value);
    startRecord = field.lastInRecord;
  }
  return grid;
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

// LibreOffice's export of the first sheet: comma, double quotes, UTF-8, full precision.
std::string ExportWithOffice(const ScratchFolder& folder, const std::string& file) {
  const std::string soffice = FindOnPath("soffice");
  const std::string timeout = FindOnPath("timeout");
  if (soffice.empty()) {
    ADD_FAILURE() << "soffice is missing: install libreoffice-calc-nogui (scripts/install-deps.sh)";
    return "";
  }
  const ScratchFolder profile;
  const std::vector<std::string> args = {
      "180",
      soffice,
      "-env:UserInstallation=file://" + profile.Path(),
      "--headless",
      "--convert-to",
      "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false",
      "--outdir",
      folder / ("export-" + fs::path(file).extension().string().substr(1)),
      file};
  const RunResult result = RunIn(folder.Path(), timeout, args);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return folder.Read("export-" + fs::path(file).extension().string().substr(1) + "/" +
                     fs::path(file).stem().string() + ".csv");
}

void ExpectSameCells(const Grid& input, const Grid& read, const std::string& format) {
  std::size_t width = 0;
  for (const auto& row : input)
    width = std::max(width, row.size());
  ASSERT_EQ(read.size(), input.size()) << format;
  for (std::size_t r = 0; r < input.size(); ++r) {
    ASSERT_EQ(read[r].size(), width) << format << " row " << r;
    for (std::size_t c = 0; c < width; ++c) {
      const std::string in = c < input[r].size() ? input[r][c] : "";
      const std::string& out = read[r][c];
      if (IsPlainNumber(in))
        EXPECT_EQ(std::strtod(out.c_str(), nullptr), std::strtod(in.c_str(), nullptr))
            << format << " row " << r << " column " << c << ": " << in << " read as " << out;
      else
        EXPECT_EQ(out, in) << format << " row " << r << " column " << c;
    }
  }
}

TEST(ConvertOffice, EveryFormatReadsBackAsTheInput) {
  ScratchFolder folder;
  folder.Write("data.csv", kInput);
  const Grid input = ReadCsv(kInput);
  for (const char* output : {"data.ods", "data.xml", "data.xlsx"}) {
    const RunResult result = RunIn(folder.Path(), ConverterPath(), {"data.csv", output});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ExpectSameCells(input, ReadCsv(ExportWithOffice(folder, folder / output)), output);
  }
}

TEST(ConvertOffice, HeaderAndTextOptionsKeepTheValues) {
  ScratchFolder folder;
  folder.Write("data.csv", kInput);
  const Grid input = ReadCsv(kInput);
  const RunResult result =
      RunIn(folder.Path(), ConverterPath(), {"--header", "--text", "data.csv", "data.ods"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // With --text every field is text, so even "1e5" comes back exactly as written.
  const Grid read = ReadCsv(ExportWithOffice(folder, folder / "data.ods"));
  ASSERT_EQ(read.size(), input.size());
  for (std::size_t r = 0; r < input.size(); ++r)
    for (std::size_t c = 0; c < input[r].size(); ++c)
      EXPECT_EQ(read[r][c], input[r][c]);
}

}  // namespace
}  // namespace kelvane::convert::testing
