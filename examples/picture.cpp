// A picture on a sheet: a logo read from a file (or from bytes in memory), anchored to a
// cell, sized, described and linked, saved as ODS and .xlsx. Usage: example_picture [IMAGE]
// (PNG, JPEG or GIF; SVG in ODS only). Without an argument it draws a small GIF itself.
#include <kelvane/kelvane.h>

#include <cstdio>
#include <string>

using namespace kelvane;

namespace {

// A 2 x 2 GIF of four colours, so that the example runs without a file beside it.
std::string SmallGIF() {
  static const unsigned char kBytes[] = {0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x02, 0x00, 0x02, 0x00,
                                         0x81, 0x00, 0x00, 0x20, 0x50, 0xC8, 0xFA, 0x96, 0x14, 0xFF,
                                         0xFF, 0xFF, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                         0x02, 0x00, 0x02, 0x00, 0x00, 0x08, 0x07, 0x00, 0x01, 0x04,
                                         0x10, 0x00, 0x20, 0x20, 0x00, 0x3B};
  return std::string(reinterpret_cast<const char*>(kBytes), sizeof kBytes);
}

}  // namespace

int main(int argc, char** argv) {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetName("Cover");
  sheet.SetColumnCount(4);
  sheet.SetRowCount(12);
  sheet.Cell(0, 0)->SetData("Annual report");

  TKImage& logo = sheet.Drawings().AddImage();
  try {
    // The kind and size come from the image's header; a file that is no image raises.
    if (argc > 1)
      logo.LoadFromFile(argv[1]);
    else
      logo.LoadFromBytes(SmallGIF());
  } catch (const EKelvaneError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  logo.SetAnchor(1, 2, 6, 3);  // cell B3, 6 pt right and 3 pt down into it
  logo.SetSize(72, 72);        // one inch square; SetScale(2, 2) would double its own size
  logo.SetAnchorMode(KAMove);  // moves with B3, keeps its size
  logo.SetDescription("The company logo");
  logo.SetHRef("https://kelvane.example.org/");

  const int statuses[] = {SaveODSToFile(workbook, "picture.ods"),
                          SaveXLSXToFile(workbook, "picture.xlsx")};
  for (const int status : statuses)
    if (status != 0) {
      std::fprintf(stderr, "save failed with status %d\n", status);
      return 1;
    }
  return 0;
}
