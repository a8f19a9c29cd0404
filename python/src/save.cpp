// Saving a Book to a file or to bytes in each format, with the GIL released.
#include <pybind11/stl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <vector>

#include "book.h"
#include "errors.h"

namespace kelvane::python {

namespace {

enum class Format { kXlsx, kOds, kSpreadsheetML, kOdsFolder };

// Names are compared exactly, so "XLSX" is refused.
Format ParseFormat(const std::string& name) {
  if (name == "xlsx") return Format::kXlsx;
  if (name == "ods") return Format::kOds;
  if (name == "xml") return Format::kSpreadsheetML;
  if (name == "ods-folder") return Format::kOdsFolder;
  throw py::value_error("unknown format '" + name + "': use 'xlsx', 'ods', 'xml' or 'ods-folder'");
}

// The arguments of one save as C++ values, so they can be read while the GIL is released.
struct SaveRequest {
  std::vector<int32_t> sheets;
  std::vector<std::string> names;
  std::optional<int32_t> threads;
  std::string password;

  TKSaveOptions Options() const {
    TKSaveOptions options;
    options.SheetIndexes = sheets;
    options.SheetNames = names;
    // No thread count from Python means the automatic one.
    options.Threads = threads.value_or(kAutomaticSaveThreads);
    options.Password = password;
    return options;
  }
};

// Runs without the GIL and therefore touches no Python object. The status it returns is given its
// meaning later by CheckStatus.
int SaveToFile(const Book& book, Format format, const std::string& path,
               const SaveRequest& request) {
  const TKelvane& workbook = book.Workbook();
  const TKSaveOptions options = request.Options();
  switch (format) {
    case Format::kXlsx:
      return SaveXLSXToFile(workbook, path, options);
    case Format::kOds:
      return SaveODSToFile(workbook, path, options);
    case Format::kSpreadsheetML:
      return SaveSpreadsheetMLToFile(workbook, path, options);
    case Format::kOdsFolder:
      return SaveODSToFolder(workbook, path, options);
  }
  return 0;
}

// A file name beside nothing: the ODS package is written through a file only.
std::filesystem::path TemporaryPackage() {
  // Two random numbers make the name, so that saves running at the same time do not share a file.
  // Nothing is created here; the writer does that.
  std::random_device random;
  const auto name = "kelvane-" + std::to_string(random()) + std::to_string(random()) + ".ods";
  return std::filesystem::temp_directory_path() / name;
}

// Raises what a status other than 0 means.
void CheckStatus(int status, Format format, const std::string& path) {
  // Needs the GIL, as each failing case raises a Python exception. RaiseFileError does not return,
  // so status 1 cannot run on into case 2.
  switch (status) {
    case 0:
      return;
    case 1:
      RaiseFileError(ENOENT, path);
    case 2:
      throw py::value_error("no sheet to save: the workbook has none, or none was chosen");
    case 3:
      // Status 3 becomes a file error for a folder save; for the other formats it falls through to
      // the general message.
      if (format == Format::kOdsFolder) RaiseFileError(ENOENT, path);
      [[fallthrough]];
    default:
      throw std::runtime_error("the save ended with status " + std::to_string(status));
  }
}

// Runs save without the GIL; a Python exception a streamed sheet's rows raised is the one
// reported for the failure it caused.
template <typename Save>
int Unlocked(const Book& book, Save save) {
  // The exception is carried out of the block as a pointer, because turning it into a Python error
  // needs the GIL, which is not held inside.
  std::exception_ptr failure;
  int status = 0;
  {
    // Declared before the release, so it is destroyed after it: the GIL is back by the time the
    // scope ends.
    const Book::SaveScope scope(book);
    py::gil_scoped_release release;
    try {
      status = save();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    // Returns if no streamed sheet holds a Python exception, and the original failure is then
    // rethrown.
    RaiseSourceError(book);
    std::rethrow_exception(failure);
  }
  return status;
}

// The packages are encrypted, SpreadsheetML and folders cannot be: a password for them is
// refused rather than leaving the file readable.
void CheckPassword(Format format, const SaveRequest& request) {
  // An empty password means that no protection was asked for and passes with each format.
  if (!request.password.empty() && format != Format::kXlsx && format != Format::kOds)
    throw py::value_error("a password protects .xlsx and .ods packages only");
}

void Save(const Book& book, const std::string& path, const std::string& formatName,
          const SaveRequest& request) {
  const Format format = ParseFormat(formatName);
  // Both the format name and the password are settled before the writer runs, so a refused request
  // leaves an existing file at path untouched.
  CheckPassword(format, request);
  const int status = Unlocked(book, [&] { return SaveToFile(book, format, path, request); });
  CheckStatus(status, format, path);
}

// The ODS package of book, written through a temporary file.
int SaveODSBytes(const TKelvane& workbook, const SaveRequest& request, std::string& bytes) {
  const std::filesystem::path temporary = TemporaryPackage();
  // Deletes the temporary file on each way out, including a throw. It is declared before the input
  // stream, so the stream is closed first, which Windows needs to delete a file. The error code
  // overload keeps the destructor from throwing, for example when no file was made.
  struct Remove {
    const std::filesystem::path& path;
    ~Remove() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  } remove{temporary};
  const int status = SaveODSToFile(workbook, temporary.string(), request.Options());
  if (status != 0) return status;
  std::ifstream in(temporary, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) throw EFileError("Cannot read file \"" + temporary.string() + "\"");
  return 0;
}

py::bytes SaveBytes(const Book& book, const std::string& formatName, const SaveRequest& request) {
  const Format format = ParseFormat(formatName);
  CheckPassword(format, request);
  // Refused before the save starts, since a folder is many files and has no single run of bytes.
  if (format == Format::kOdsFolder)
    throw py::value_error("an ODS folder cannot be written to a stream");
  std::string bytes;
  // The lambda fills a plain std::string while the GIL is released; the Python bytes object is
  // made after Unlocked has taken the GIL back.
  const int status = Unlocked(book, [&] {
    const TKelvane& workbook = book.Workbook();
    if (format == Format::kOds) return SaveODSBytes(workbook, request, bytes);
    TMemoryStream stream;
    const int result = format == Format::kXlsx
                           ? SaveXLSXToStream(workbook, &stream, request.Options())
                           : SaveSpreadsheetMLToStream(workbook, &stream, request.Options());
    // Taken whatever the result is. CheckStatus raises on a failed status before these bytes could
    // reach Python.
    bytes = stream.TakeBytes();
    return result;
  });
  // There is no path to name here, so a file error raised from the status has None as its
  // filename.
  CheckStatus(status, format, "");
  return py::bytes(bytes);
}

}  // namespace

void BindSave(py::module_& m) {
  m.def(
      "save",
      [](const Book& book, const std::string& path, const std::string& format,
         std::vector<int32_t> sheets, std::vector<std::string> names,
         std::optional<int32_t> threads, std::string password) {
        // pybind11 has already copied the Python lists and strings into these vectors and strings,
        // and they are moved on rather than copied again.
        Save(book, path, format,
             SaveRequest{std::move(sheets), std::move(names), threads, std::move(password)});
      },
      py::arg("book"), py::arg("path"), py::arg("format"), py::arg("sheets"), py::arg("names"),
      py::arg("threads"), py::arg("password") = "",
      "Saves book to path in format; the GIL is released meanwhile.");
  m.def(
      "save_bytes",
      [](const Book& book, const std::string& format, std::vector<int32_t> sheets,
         std::vector<std::string> names, std::optional<int32_t> threads, std::string password) {
        return SaveBytes(
            book, format,
            SaveRequest{std::move(sheets), std::move(names), threads, std::move(password)});
      },
      py::arg("book"), py::arg("format"), py::arg("sheets"), py::arg("names"), py::arg("threads"),
      py::arg("password") = "", "The bytes of book saved in format.");
  m.def("set_save_threads", &SetSaveThreads, py::arg("count"),
        "Sets the deflate worker threads of every later save (-1: automatic).");
  m.def("save_threads", &SaveThreads, "The count set with set_save_threads (-1: automatic).");
  m.def(
      "effective_save_threads", [] { return EffectiveSaveThreads(); },
      "The worker threads a save starting now uses.");
}

}  // namespace kelvane::python
