// Writing to memory instead of a file: to TMemoryStream, or to a TStream of one's own
// (here one that counts the bytes), for example to send a workbook over a network.
#include <kelvane/kelvane.h>

#include <cstdio>

using namespace kelvane;

namespace {

// A stream overrides Write only; it returns how many bytes it took. Taking fewer makes
// the save raise EWriteError.
class TCountingStream : public TStream {
 public:
  std::size_t Write(const void* /*buffer*/, std::size_t count) override {
    bytes_ += count;
    return count;
  }
  std::size_t Bytes() const { return bytes_; }

 private:
  std::size_t bytes_ = 0;
};

}  // namespace

int main() {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet* sheet = workbook.Sheets().Sheet(0);
  sheet->SetColumnCount(1);
  sheet->SetRowCount(1);
  sheet->Cell(0, 0)->SetData("in memory");

  try {
    TMemoryStream xml;
    TMemoryStream xlsx;
    TCountingStream counter;
    if (SaveSpreadsheetMLToStream(workbook, &xml) != 0 || SaveXLSXToStream(workbook, &xlsx) != 0 ||
        SaveSpreadsheetMLToStream(workbook, &counter) != 0)
      return 1;
    // The stream stays the caller's: its bytes are there to use.
    std::printf("SpreadsheetML: %zu bytes, starting %.5s\n", xml.Size(), xml.Bytes().data());
    std::printf(".xlsx package: %zu bytes\n", xlsx.Size());
    std::printf("counted: %zu bytes\n", counter.Bytes());
    return counter.Bytes() == xml.Size() ? 0 : 1;
  } catch (const EKelvaneError& error) {  // every error the library raises
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
