// The window layer without a display: the form description of Form1, click delivery and
// the routing of handler errors to the application.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo/unit1.h"
#include "kelvane/toolkit/forms/forms.h"

namespace {

using kelvane::TApplication;
using kelvane::TButton;
using kelvane::TComponent;
using kelvane::TControl;
using kelvane::TForm;

struct ControlDescription {
  std::string name, caption;
  int left, top, width, height;
};

// Compares the form and its buttons with a fixed table. The table lists the form first and then
// its controls in the order they joined it, so reordering the buttons fails the test even if their
// positions are right.
TEST(Form1Test, MatchesItsFormDescription) {
  kelvane_demo::TForm1 form;
  const std::vector<ControlDescription> expected{
      {"Form1", "Form1", 467, 252, 320, 240},
      {"btnCreate", "btnCreate", 96, 120, 75, 25},
      {"btnFormula", "btnFormula", 104, 160, 75, 25},
  };
  std::vector<const TControl*> controls{&form};
  controls.insert(controls.end(), form.Controls().begin(), form.Controls().end());
  // Must stop the test on a mismatch, because the loop indexes controls by the size of expected.
  ASSERT_EQ(controls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ControlDescription& e = expected[i];
    const TControl& control = *controls[i];
    EXPECT_EQ(control.Name(), e.name);
    EXPECT_EQ(control.Caption(), e.caption) << e.name;
    EXPECT_EQ(control.Left(), e.left) << e.name;
    EXPECT_EQ(control.Top(), e.top) << e.name;
    EXPECT_EQ(control.Width(), e.width) << e.name;
    EXPECT_EQ(control.Height(), e.height) << e.name;
  }
  EXPECT_EQ(form.ClientWidth(), 320);
  EXPECT_EQ(form.ClientHeight(), 240);
  EXPECT_TRUE(form.btnCreate.OnClick());
  EXPECT_TRUE(form.btnFormula.OnClick());
  EXPECT_TRUE(form.OnCreate());
  EXPECT_FALSE(form.Showing());
}

// A form for the tests below. first is a plain member, while second is held by pointer so that a
// test can destroy it while the form lives on. Members are built in declaration order, which fixes
// the order in Controls(). created counts the OnCreate calls.
class TTwoButtonForm : public TForm {
 public:
  TTwoButtonForm() {
    SetOnCreate([this](TComponent*) { ++created; });
  }
  TButton first{this};
  std::unique_ptr<TButton> second = std::make_unique<TButton>(this);
  int created = 0;
};

TEST(FormsTest, ControlsJoinTheirFormInOrderAndLeaveItWhenDestroyed) {
  TTwoButtonForm form;
  EXPECT_EQ(form.Controls(), (std::vector<TControl*>{&form.first, form.second.get()}));
  EXPECT_EQ(form.first.Parent(), &form);
  // The button's destruction must take it off the form's list, which would otherwise keep a
  // dangling pointer.
  form.second.reset();
  EXPECT_EQ(form.Controls(), (std::vector<TControl*>{&form.first}));
}

TEST(FormsTest, ApplicationCreatesFormsRunsOnCreateAndKeepsTheFirstAsMain) {
  TApplication application;
  EXPECT_EQ(kelvane::Application(), &application);
  TTwoButtonForm& main = application.CreateForm<TTwoButtonForm>();
  TTwoButtonForm& other = application.CreateForm<TTwoButtonForm>();
  // Still 1 after the second form was made: each CreateForm runs OnCreate for its own form only.
  EXPECT_EQ(main.created, 1);
  EXPECT_EQ(other.created, 1);
  EXPECT_EQ(application.MainForm(), &main);
}

TEST(FormsTest, ClickPassesTheButtonAsSender) {
  TTwoButtonForm form;
  std::vector<TComponent*> senders;
  form.first.SetOnClick([&senders](TComponent* sender) { senders.push_back(sender); });
  EXPECT_TRUE(form.first.Click());
  EXPECT_TRUE(form.first.Click());
  EXPECT_TRUE(form.second->Click());  // no handler: nothing happens
  EXPECT_EQ(senders, (std::vector<TComponent*>{&form.first, &form.first}));
}

// Errors of every kind end the click and reach the application's handler with the sender.
TEST(FormsTest, HandlerErrorsReachTheApplication) {
  TApplication application;
  std::vector<std::string> reports;
  application.SetOnException([&reports](TComponent* sender, const std::string& message) {
    reports.push_back(sender->Name() + ": " + message);
  });
  // Built directly and not through CreateForm, yet its errors must still reach the application.
  TTwoButtonForm form;
  form.first.SetName("first");
  form.first.SetOnClick([](TComponent*) { throw std::runtime_error("disk full"); });
  form.second->SetName("second");
  // An int carries no message to pass on, so the report falls back to "Unknown error".
  form.second->SetOnClick([](TComponent*) { throw 42; });

  EXPECT_FALSE(form.first.Click());
  EXPECT_FALSE(form.second->Click());
  EXPECT_EQ(reports, (std::vector<std::string>{"first: disk full", "second: Unknown error"}));
  EXPECT_EQ(application.ErrorCount(), 2);
}

TEST(FormsTest, WithoutAWindowErrorsGoToStandardError) {
  // The first round has an application with no exception handler set, the second has no
  // application at all. Both must print the bare message and a newline, without the sender's name.
  for (const bool withApplication : {true, false}) {
    SCOPED_TRACE(withApplication ? "application" : "no application");
    // Declared before form, so the application, when there is one, outlives it.
    std::unique_ptr<TApplication> application;
    if (withApplication) application = std::make_unique<TApplication>();
    TTwoButtonForm form;
    form.first.SetOnClick([](TComponent*) { throw std::runtime_error("cannot write x.ods"); });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(form.first.Click());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot write x.ods\n");
  }
}

}  // namespace
