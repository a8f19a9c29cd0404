// The package's exceptions: kelvane.Error for every error of the library, kelvane.FileError
// (also an OSError, with errno and filename) for files that cannot be written.
#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "book.h"

namespace kelvane::python {

/// Creates the exception types in module and translates the library's exceptions to them.
void BindErrors(py::module_& module);
/// Raises kelvane.FileError for error (an errno value) and path; the GIL is held.
[[noreturn]] void RaiseFileError(int error, const std::string& path);
/// Raises the Python exception that a row source of book's sheets met while it was read,
/// if one did; the GIL is held.
void RaiseSourceError(const Book& book);

}  // namespace kelvane::python
