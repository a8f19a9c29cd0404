// What the reader tests share to run outside programs: LibreOffice, Gnumeric and jing.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "../support/readers.h"

namespace kelvane::odstest {

// The ODF 1.2 schemas jing checks the members against.
inline const std::string kSchemaDir = std::string(KELVANE_SOURCE_DIR) + "/tests/ods/schemas/";

// Fails the test (does not skip it) when the program is not installed.
inline bool HaveProgram(const std::string& name) {
  if (std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0) return true;
  ADD_FAILURE() << name << " is not installed; scripts/install-deps.sh test installs it";
  return false;
}

// Runs a shell command with its output in outputFile; the exit status.
inline int RunCommand(const std::string& command, const std::string& outputFile) {
  const int status =
      std::system((command + " >" + testsupport::ShellQuoted(outputFile) + " 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kelvane::odstest
