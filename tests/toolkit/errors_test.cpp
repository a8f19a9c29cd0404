/*
 * Provokes three toolkit failures and checks that a handler for the common base receives each with
 * its own class and text. A table pairs every failing action with the type and message expected.
 * The loop runs each action twice, once per handler type, so an action must fail the same way when
 * repeated.
 */
#include "kelvane/toolkit/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <typeinfo>

#include "kelvane/toolkit/graphics.h"
#include "kelvane/toolkit/persistent.h"
#include "kelvane/toolkit/streams.h"

namespace kelvane {
namespace {

// Takes zero bytes from each call, so WriteBuffer meets a short write even for one byte.
class RefusingStream : public TStream {
 public:
  std::size_t Write(const void* /*buffer*/, std::size_t /*count*/) override { return 0; }
};

// Each error the toolkit raises is caught by one handler for EKelvaneError (and one for
// std::runtime_error), keeps its own class and keeps its message.
TEST(ErrorsTest, EveryToolkitErrorIsCaughtAsAKelvaneErrorWithItsOwnText) {
  // The parent folder must not exist, as the expected message ends in the system's text for that
  // cause.
  const std::string missing =
      (std::filesystem::temp_directory_path() / "kelvane-no-such-folder" / "out.xml").string();
  struct Case {
    const char* name;
    std::function<void()> action;
    const std::type_info& type;
    std::string message;
  };
  const Case cases[] = {
      {"assign", [] { TFont().Assign(nullptr); }, typeid(EConvertError),
       "Cannot assign a Nil to a TFont."},
      {"short write", [] { RefusingStream().WriteBuffer("x", 1); }, typeid(EWriteError),
       "Stream write error"},
      {"file not created", [&] { TFileStream stream(missing); }, typeid(EFileError),
       "Cannot create file \"" + missing + "\": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.action();
      ADD_FAILURE() << "no error";
    } catch (const EKelvaneError& error) {
      // typeid looks through the base reference to the class actually thrown; catching by value
      // would slice the error and lose it.
      EXPECT_EQ(typeid(error), c.type);
      EXPECT_EQ(error.what(), c.message);
    }
    EXPECT_THROW(c.action(), std::runtime_error);
  }
}

}  // namespace
}  // namespace kelvane
