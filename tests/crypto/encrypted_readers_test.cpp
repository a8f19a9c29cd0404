// What the readers make of encrypted packages: msoffcrypto-tool decrypts the .xlsx (checking
// its HMAC) with the password only, openpyxl reads the decrypted package without a warning,
// and LibreOffice opens both formats with the password only and shows the cells.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/readers.h"
#include "../support/testsupport.h"
#include "kelvane/kelvane.h"

namespace kelvane {
namespace {

using testsupport::ShellQuoted;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Saves workbooks with a password, hands the files to outside programs through Python scripts, and
// compares what those print. FillWorkbook makes the cells, and kOpenpyxlCells and kOfficeCells
// spell out the same cells as each script prints them, so a change to one has to be made in all
// three. The commands run through RunCommand, which returns only text: a script that crashes shows
// up as output that differs from what is expected.
const std::string kScripts = std::string(KELVANE_SOURCE_DIR) + "/tests/crypto/";
const std::string kAscii = "Secret-1";
// Holds UTF-8 sequences of two, three and four bytes; the last character needs a surrogate pair in
// UTF-16.
const std::string kNonAscii = "p\xC3\xA4ssw\xC3\xB6rd\xE2\x82\xAC\xF0\x9F\x98\x80";  // pässwörd€😀

// The command goes through the shell, so callers quote each argument. Standard error is merged
// into the result and the exit status is dropped, which leaves the text as the only sign of
// failure.
std::string RunCommand(const std::string& command) {
  struct Closer {
    void operator()(FILE* pipe) const { pclose(pipe); }
  };
  std::unique_ptr<FILE, Closer> pipe(popen((command + " 2>&1").c_str(), "r"));
  // Returned as text, which matches no expected output, so the calling test fails and shows the
  // reason.
  if (!pipe) return "cannot run " + command;
  std::string output;
  char buffer[4096];
  // Appends exactly the n bytes read, since the buffer has no terminating zero; a count of 0 ends
  // the loop.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    output.append(buffer, n);
  return output;
}

// Three rows of a text and a number, with non-ASCII text.
void FillWorkbook(TKelvane& workbook) {
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetName("Data");
  sheet.SetColumnCount(2);
  sheet.SetRowCount(3);
  const char* texts[] = {"alpha", "b\xC3\xA9ta", "\xCE\xB3\xCE\xAC\xCE\xBC\xCE\xBC\xCE\xB1"};
  for (int32_t r = 0; r < 3; ++r) {
    sheet.Cell(0, r)->SetData(texts[r]);
    sheet.Cell(1, r)->SetData(std::to_string(10 * (r + 1)));
    // The data was set as text. The type makes it a number, which openpyxl lists as 10 and not as
    // '10'.
    sheet.Cell(1, r)->SetCellType(KLNumber);
  }
}

// One line for each cell: address, tab, value. Texts stand in quotes and numbers do not, so a
// number saved as text would be noticed.
const std::string kOpenpyxlCells =
    "A1\t'alpha'\nB1\t10\nA2\t'b\xC3\xA9ta'\nB2\t20\n"
    "A3\t'\xCE\xB3\xCE\xAC\xCE\xBC\xCE\xBC\xCE\xB1'\nB3\t30\n";
// Here the numbers are quoted as well: this listing has cell contents as text and says nothing
// about their type.
const std::string kOfficeCells =
    "\"cells\": [[\"alpha\", \"10\"], [\"b\xC3\xA9ta\", \"20\"], "
    "[\"\xCE\xB3\xCE\xAC\xCE\xBC\xCE\xBC\xCE\xB1\", \"30\"]]";

TKSaveOptions WithPassword(const std::string& password) {
  TKSaveOptions options;
  options.Password = password;
  return options;
}

// An empty mode leaves the argument out instead of passing an empty one. The mode is not quoted,
// so it has to be a plain word such as "zip".
std::string Decrypt(const std::string& file, const std::string& password,
                    const std::string& mode = "") {
  return RunCommand("/usr/bin/python3 " + ShellQuoted(kScripts + "decrypt_xlsx.py") + " " +
                    ShellQuoted(file) + " " + ShellQuoted(password) +
                    (mode.empty() ? "" : " " + mode));
}

TEST(EncryptedReadersTest, MsoffcryptoDecryptsWithThePasswordOnly) {
  TKelvane workbook;
  FillWorkbook(workbook);
  TempFolder folder;
  for (const std::string& password : {kAscii, kNonAscii}) {
    // Both passwords use the same name, so the second save also replaces an encrypted file.
    const std::string file = folder.File("book.xlsx");
    ASSERT_EQ(SaveXLSXToFile(workbook, file, WithPassword(password)), 0);
    EXPECT_EQ(Decrypt(file, password), kOpenpyxlCells) << password;
    // Another password, none, one differing in case or in one character's form.
    for (const std::string& wrong :
         {std::string("Secret-2"), std::string(""), std::string("secret-1"),
          std::string("pa\xCC\x88ssw\xC3\xB6rd\xE2\x82\xAC\xF0\x9F\x98\x80")})
      EXPECT_EQ(Decrypt(file, wrong), "refused\n") << password << " / " << wrong;
  }
}

// TMPDIR set for one test, restored afterwards.
class ScopedTmpDir {
 public:
  explicit ScopedTmpDir(const std::string& folder) {
    // Copied into a string before setenv runs, because the pointer from getenv need not stay valid
    // once the variable changes.
    if (const char* old = std::getenv("TMPDIR")) previous_ = old;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~ScopedTmpDir() {
    if (previous_)
      setenv("TMPDIR", previous_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  // A copy would restore the variable a second time, possibly after another change to it.
  ScopedTmpDir(const ScopedTmpDir&) = delete;
  ScopedTmpDir& operator=(const ScopedTmpDir&) = delete;

 private:
  // Empty when TMPDIR was not set at all, which is not the same as set to an empty text: the
  // destructor then removes the variable.
  std::optional<std::string> previous_;
};

// A package larger than the 109 allocation-table sectors the header lists (about 7 MiB), with
// its segments kept in memory because no temporary file can be made.
TEST(EncryptedReadersTest, ALargePackageDecryptsWhole) {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  const int32_t rows = 250000;
  sheet.SetColumnCount(2);
  sheet.SetRowCount(rows);
  uint64_t state = 12345;
  for (int32_t r = 0; r < rows; ++r) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
      // Unsigned arithmetic wraps around at 64 bits, and the fixed start value gives the same
      // texts on every run. Digits without a pattern compress poorly, which keeps the package
      // large.
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      // Dropping 20 bits leaves a 44-bit number of up to 14 digits, so a cell gets at most 56.
      text += std::to_string(state >> 20);
    }
    sheet.Cell(0, r)->SetData(text);
  }
  TempFolder folder;
  const std::string file = folder.File("large.xlsx");
  // The folder named here is not created, so temporary files cannot be placed in it. The target
  // file lies in the existing folder beside it.
  const ScopedTmpDir noTemporaryFiles(folder.File("missing"));
  ASSERT_EQ(SaveXLSXToFile(workbook, file, WithPassword(kAscii)), 0);
  // 109 table sectors of 128 sectors of 512 bytes each.
  EXPECT_GT(std::filesystem::file_size(file), std::uintmax_t{109} * 128 * 512);
  EXPECT_EQ(Decrypt(file, kAscii, "zip"), "zip\t9 entries\tNone\n");
}

TEST(EncryptedReadersTest, LibreOfficeOpensBothFormatsWithThePasswordOnly) {
  TKelvane workbook;
  FillWorkbook(workbook);
  TempFolder folder;
  const std::string xlsx = folder.File("book.xlsx");
  const std::string ods = folder.File("book.ods");
  const std::string odsNonAscii = folder.File("other.ods");
  const std::string xlsxNonAscii = folder.File("other.xlsx");
  ASSERT_EQ(SaveXLSXToFile(workbook, xlsx, WithPassword(kAscii)), 0);
  ASSERT_EQ(SaveODSToFile(workbook, ods, WithPassword(kAscii)), 0);
  ASSERT_EQ(SaveODSToFile(workbook, odsNonAscii, WithPassword(kNonAscii)), 0);
  ASSERT_EQ(SaveXLSXToFile(workbook, xlsxNonAscii, WithPassword(kNonAscii)), 0);
  // A picture is a member of its own, encrypted like the others.
  const std::string picture = folder.File("picture.ods");
  // Added after the four saves above, so only picture.ods contains a shape. Moving this up would
  // break the "shapes": 0 checks.
  TKImage& image = workbook.Sheets().Sheet(0)->Drawings().AddImage();
  image.LoadFromFile(std::string(KELVANE_SOURCE_DIR) + "/tests/support/images/logo.png");
  image.SetAnchor(3, 1);
  ASSERT_EQ(SaveODSToFile(workbook, picture, WithPassword(kAscii)), 0);
  struct Request {
    std::string file;
    const char* password;  // null: none given
    bool opens;
  };
  const std::vector<Request> requests = {
      {xlsx, kAscii.c_str(), true},
      {xlsx, "Secret-2", false},
      {xlsx, nullptr, false},
      {ods, kAscii.c_str(), true},
      {ods, "secret-1", false},
      {ods, nullptr, false},
      {odsNonAscii, kNonAscii.c_str(), true},
      {odsNonAscii, "p\xC3\xA4ssw\xC3\xB6rd", false},
      {xlsxNonAscii, kNonAscii.c_str(), true},
      {picture, kAscii.c_str(), true},
      {picture, "Secret-2", false},
  };
  // The texts are put in without escaping, so no file name or password used here may contain a
  // quote or a backslash.
  std::ostringstream json;
  json << "[";
  for (std::size_t i = 0; i < requests.size(); ++i) {
    json << (i > 0 ? "," : "") << "{\"file\": \"" << requests[i].file << "\", \"password\": ";
    // JSON null stands for no password given, which is a different request from an empty one.
    if (requests[i].password == nullptr)
      json << "null}";
    else
      json << "\"" << requests[i].password << "\"}";
  }
  json << "]";
  const std::string requestFile = folder.File("requests.json");
  WriteFile(requestFile, json.str());
  // One run handles the whole list. If the time limit ends it early, the answers not yet printed
  // are missed by the count at the end.
  const std::string output =
      RunCommand("timeout 300 /usr/bin/python3 " + ShellQuoted(kScripts + "office_open.py") + " " +
                 ShellQuoted(folder.File("profile")) + " " + ShellQuoted(requestFile));
  std::istringstream lines(output);
  std::string line;
  std::size_t index = 0;
  while (std::getline(lines, line) && index < requests.size()) {
    // Skips messages that are not answers, since standard error is mixed into the output.
    if (line.rfind("{\"file\"", 0) != 0) continue;
    // Answers are matched to requests by position, so the script has to print one for each, in the
    // order of the list.
    const Request& request = requests[index++];
    const std::string what =
        request.file + " with " + (request.password ? request.password : "none");
    if (request.opens) {
      EXPECT_NE(line.find("\"result\": \"opened\""), std::string::npos) << what << "\n" << line;
      EXPECT_NE(line.find(kOfficeCells), std::string::npos) << what << "\n" << line;
      const bool withPicture = request.file == picture;
      EXPECT_NE(line.find(withPicture ? "\"shapes\": 1" : "\"shapes\": 0"), std::string::npos)
          << what << "\n"
          << line;
    } else {
      EXPECT_NE(line.find("\"result\": \"refused\""), std::string::npos) << what << "\n" << line;
    }
  }
  // Without this, a script that printed nothing would pass, because the checks above run only for
  // lines that arrive.
  EXPECT_EQ(index, requests.size()) << output;
}

}  // namespace
}  // namespace kelvane
