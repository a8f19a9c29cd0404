// The extension module kelvane._kelvane: the C++ core of the Python package.
#include <pybind11/pybind11.h>

#include "book.h"
#include "errors.h"
#include "values.h"

PYBIND11_MODULE(_kelvane, m) {
  namespace kp = kelvane::python;
  m.doc() = "The C++ core of the kelvane package; use the names of the kelvane package.";
  kp::ImportDateTime();
  kp::BindErrors(m);
  kp::BindBook(m);
  kp::BindDrawings(m);
  kp::BindSave(m);
  kp::BindStreamed(m);
  kp::BindFrame(m);
  kp::BindFrameSource(m);
  m.attr("version") = KELVANE_VERSION_STRING;
}
