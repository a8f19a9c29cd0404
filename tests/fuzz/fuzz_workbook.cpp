// A one-cell workbook with arbitrary bytes in every text field always saves as a
// well-formed SpreadsheetML document, ODS members and .xlsx parts.
#include <fuzzer/FuzzedDataProvider.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kelvane/kelvane.h"
#include "wellformed.h"

using namespace kelvane;

namespace {

// libFuzzer takes the abort as a finding and keeps the input that led to it. The name printed
// first tells which of the many documents of one run broke, and error adds the byte offset.
void CheckDocument(const char* name, std::string_view document) {
  std::string error;
  if (!fuzz::CheckWellFormed(document, error)) {
    std::fprintf(stderr, "%s not well-formed: %s\n", name, error.c_str());
    std::abort();
  }
}

// Every XML part of the package, read back with libzip.
void CheckXLSXParts(std::string_view package) {
  zip_error_t error;
  zip_error_init(&error);
  // The last argument 0 leaves the buffer with the caller: libzip reads package in place, so its
  // bytes must outlive the archive.
  zip_source_t* source = zip_source_buffer_create(package.data(), package.size(), 0, &error);
  // A source that could not be created skips the open, so one null test covers both failures and
  // error describes whichever happened.
  zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (archive == nullptr) {
    std::fprintf(stderr, ".xlsx package unreadable: %s\n", zip_error_strerror(&error));
    std::abort();
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (file == nullptr || zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0)
      std::abort();
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    // A short read and the error result -1 both differ from the size, while an empty entry passes
    // with 0 equal to 0.
    if (zip_fread(file, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
      std::abort();
    zip_fclose(file);
    // Every entry is parsed, whatever its extension, so a part that is not XML would abort here.
    // stat.name belongs to the archive and has to be used before zip_close.
    CheckDocument(stat.name, bytes);
  }
  zip_close(archive);
}

}  // namespace

// The order of the Consume calls fixes which input bytes reach which field, so reordering them
// changes what saved inputs mean. Numbers and flags are taken from the end of the data, strings
// from the front. Once the data runs out, numbers get their minimum and strings are empty, so even
// an empty input gives a full run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  SetSaveThreads(0);  // the packages deflated on this thread: no thread per run
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(input.ConsumeIntegralInRange<int32_t>(1, 3));
  sheet.SetRowCount(1);
  // The style has to exist before the cell refers to it by index 0; its number format and font are
  // filled in further down.
  workbook.Styles().SetCount(1);

  TKCell& cell = *sheet.Cell(0, 0);
  cell.SetCellStyle(0);
  // The cast checks nothing, so the range 0 to 4 alone decides which cell types are tried.
  cell.SetCellType(static_cast<TKCellType>(input.ConsumeIntegralInRange<int>(0, 4)));
  cell.SetShowComment(input.ConsumeBool());
  cell.SetAlwaysShowComment(input.ConsumeBool());
  cell.SetData(input.ConsumeRandomLengthString(256));
  cell.SetFormula(input.ConsumeRandomLengthString(64));
  cell.SetComment(input.ConsumeRandomLengthString(256));
  cell.SetCommentAuthor(input.ConsumeRandomLengthString(32));
  cell.SetHRef(input.ConsumeRandomLengthString(64));
  cell.SetHRefScreenTip(input.ConsumeRandomLengthString(64));
  sheet.SetName(input.ConsumeRandomLengthString(32));
  sheet.SheetOptions().SetHeaderData(input.ConsumeRandomLengthString(32));
  TKStyle& style = workbook.Styles().Items(0);
  style.SetNumberFormat(input.ConsumeRandomLengthString(32));
  style.Font().SetName(input.ConsumeRandomLengthString(32));
  workbook.DocumentProperties().SetAuthor(input.ConsumeRandomLengthString(32));
  // This takes all that is left and so has to stay the last call: a Consume after it would get no
  // data.
  workbook.DocumentProperties().SetCompany(input.ConsumeRemainingBytesAsString());

  TMemoryStream stream;
  // A refused save counts as a failure just like a malformed document: no text in a field may make
  // a writer return an error.
  if (SaveSpreadsheetMLToStream(workbook, &stream) != 0) std::abort();
  CheckDocument("SpreadsheetML", stream.Bytes());

  const TKLSaveIntArray indexes = {0};
  const TKLSaveStrArray names = {"list"};
  TMemoryStream content, styles, meta, settings;
  // The member writers are called directly, so no package has to be unzipped. Content and settings
  // get the same sheet list, and the chain stops at the first writer that fails.
  if (WriteODSContent(workbook, &content, indexes, names, {}, "UTF-8", "") != 0 ||
      WriteODSStyles(workbook, &styles, {}, "UTF-8", "") != 0 ||
      WriteODSMeta(workbook, &meta, {}, "UTF-8", "") != 0 ||
      WriteODSSettings(workbook, &settings, indexes, names, {}, "UTF-8", "") != 0)
    std::abort();
  CheckDocument("content.xml", content.Bytes());
  CheckDocument("styles.xml", styles.Bytes());
  CheckDocument("meta.xml", meta.Bytes());
  CheckDocument("settings.xml", settings.Bytes());

  TMemoryStream xlsx;
  if (SaveXLSXToStream(workbook, &xlsx) != 0) std::abort();
  CheckXLSXParts(xlsx.Bytes());
  return 0;
}
