/*
 * Turns failures of the C++ side into Python exceptions. BindErrors creates the two exception
 * types, keeps them in file-level pointers and registers a translator, so it has to run before
 * anything here raises. The translator gives a file error its errno and file name back by
 * searching the message text, then shares SetFileError with RaiseFileError. RaiseSourceError
 * instead rethrows an exception that Python itself raised while a sheet's rows were read.
 */
#include "errors.h"

#include <cerrno>
#include <cstring>
#include <exception>

#include "streamed.h"

namespace kelvane::python {

namespace {

// Null until BindErrors has run. Each pointer owns the reference it was created with, which this
// code does not release.
PyObject* errorType = nullptr;
PyObject* fileErrorType = nullptr;

// The errno whose text the message gives as the system's reason (the library words file
// errors "... \"name\": reason"); EIO when it gives none.
int ErrnoOf(const std::string& message) {
  int found = EIO;
  std::size_t longest = 0;
  for (int error = 1; error < 134; ++error) {
    const char* text = std::strerror(error);
    const std::size_t length = std::strlen(text);
    // The longest match wins because one reason can contain another: with glibc's texts, "No such
    // device or address" (25 characters) also contains "No such device" (14).
    if (length > longest && message.find(text) != std::string::npos) {
      found = error;
      longest = length;
    }
  }
  return found;
}

// The file an error message names between its first pair of double quotes.
std::string QuotedName(const std::string& message) {
  const std::size_t open = message.find('"');
  // The closing quote is searched from the end, so a name with a quote inside stays whole. A lone
  // quote gives open == close and an empty name.
  const std::size_t close = open == std::string::npos ? open : message.rfind('"');
  if (close == std::string::npos || close <= open) return "";
  return message.substr(open + 1, close - open - 1);
}

void SetFileError(int error, const std::string& message, const std::string& path) {
  const py::object filename = path.empty() ? py::object(py::none()) : py::object(py::str(path));
  // Python builds an OSError subclass from these three arguments and fills errno, strerror and
  // filename from them; an empty path becomes None.
  const py::tuple arguments = py::make_tuple(error, message, filename);
  PyErr_SetObject(fileErrorType, arguments.ptr());
}

}  // namespace

void RaiseFileError(int error, const std::string& path) {
  SetFileError(error, std::strerror(error), path);
  throw py::error_already_set();
}

// Returns normally when no source holds an error, so the caller must have another exception ready.
// The first failing sheet in workbook order wins, and TakeError empties that source.
void RaiseSourceError(const Book& book) {
  const TKSheets& sheets = book.Workbook().Sheets();
  for (int32_t i = 0; i < sheets.Count(); ++i) {
    const auto* sheet = dynamic_cast<const TKRowSourceSheet*>(sheets.Sheet(i));
    if (sheet == nullptr) continue;
    auto* source = dynamic_cast<PythonRowSource*>(const_cast<TKRowSource*>(sheet->Source()));
    if (source == nullptr) continue;
    if (std::optional<py::error_already_set> error = source->TakeError()) throw *error;
  }
}

void BindErrors(py::module_& m) {
  errorType = PyErr_NewExceptionWithDoc("kelvane.Error",
                                        "Every error of the kelvane library: what failed and why.",
                                        PyExc_Exception, nullptr);
  if (errorType == nullptr) throw py::error_already_set();
  // With both bases, "except kelvane.Error" and "except OSError" each catch a file error.
  const py::tuple fileBases = py::make_tuple(py::handle(errorType), py::handle(PyExc_OSError));
  fileErrorType = PyErr_NewExceptionWithDoc(
      "kelvane.FileError",
      "A file or folder that cannot be written: an OSError with errno, strerror and filename.",
      fileBases.ptr(), nullptr);
  if (fileErrorType == nullptr) throw py::error_already_set();
  m.attr("Error") = py::handle(errorType);
  m.attr("FileError") = py::handle(fileErrorType);

  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      // An exception that neither handler matches leaves the lambda, and pybind11 offers it to the
      // next translator.
      if (failure) std::rethrow_exception(failure);
    } catch (const EFileError& error) {
      const std::string message = error.what();
      const int code = ErrnoOf(message);
      SetFileError(code, message, QuotedName(message));
    } catch (const EKelvaneError& error) {
      PyErr_SetString(errorType, error.what());
    }
  });
}

}  // namespace kelvane::python
