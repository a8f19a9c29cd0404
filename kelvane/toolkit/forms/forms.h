// The window part of the toolkit: the application object, forms and buttons with their
// click events. A form keeps its properties as plain values; the window-system widgets
// exist only while the form is shown, so forms and their handlers also work without a
// display (the demo's batch mode, the tests).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelvane/toolkit/persistent.h"

class Fl_Button;
class Fl_Double_Window;

namespace kelvane {

class TForm;

// The handler of a click or of a form's creation; sender is the object the event came from.
using TNotifyEvent = std::function<void(TComponent* sender)>;

// A rectangle on its parent: position of the top-left corner and size, in pixels.
class TControl : public TComponent {
 public:
  // The control places itself on parent (which must outlive it); nullptr for a form.
  explicit TControl(TForm* parent);
  ~TControl() override;

  std::string ClassName() const override { return "TControl"; }

  TForm* Parent() const { return parent_; }
  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }

 protected:
  friend class TForm;
  // Creates the control's widget inside the parent's window while it is being built.
  virtual void CreateWidget() = 0;
  // Drops the widget; the control keeps its properties.
  virtual void DestroyWidget() = 0;

 private:
  TForm* parent_;
  int32_t left_ = 0;
  int32_t top_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::string caption_;
};

// A push button. Click runs OnClick; an error it raises goes to the application's
// exception handler instead of to the caller.
class TButton : public TControl {
 public:
  explicit TButton(TForm* parent);
  ~TButton() override;

  std::string ClassName() const override { return "TButton"; }

  const TNotifyEvent& OnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }
  // What a press of the button does. Returns false when the handler raised an error.
  bool Click();

 protected:
  void CreateWidget() override;
  void DestroyWidget() override;

 private:
  TNotifyEvent onClick_;
  std::unique_ptr<Fl_Button> widget_;
};

// A top-level window. The size is that of the client area; the window system decides
// about frames and decorations around it.
class TForm : public TControl {
 public:
  TForm();
  ~TForm() override;

  std::string ClassName() const override { return "TForm"; }

  int32_t ClientWidth() const { return Width(); }
  int32_t ClientHeight() const { return Height(); }
  void SetClientSize(int32_t width, int32_t height) { SetBounds(Left(), Top(), width, height); }
  const TNotifyEvent& OnCreate() const { return onCreate_; }
  void SetOnCreate(TNotifyEvent handler) { onCreate_ = std::move(handler); }

  // The controls placed on this form, in creation order (not owned).
  const std::vector<TControl*>& Controls() const { return controls_; }

  // Runs OnCreate; the application calls it once the form is fully constructed.
  void DoCreate();
  // Creates the window with its controls (once) and shows it.
  void Show();
  // Hides the window; a closed main form ends the application's message loop.
  void Close();
  bool Showing() const;

 protected:
  void CreateWidget() override;
  void DestroyWidget() override;

 private:
  friend class TControl;
  void AddControl(TControl* control);
  void RemoveControl(TControl* control);

  TNotifyEvent onCreate_;
  std::vector<TControl*> controls_;
  std::unique_ptr<Fl_Double_Window> window_;
};

// The program's application object: it holds the forms, runs the message loop and
// reports errors that event handlers raise. At most one exists at a time; Application()
// finds it.
class TApplication : public TComponent {
 public:
  using TExceptionEvent = std::function<void(TComponent* sender, const std::string& message)>;

  TApplication();
  ~TApplication() override;

  std::string ClassName() const override { return "TApplication"; }

  // Prepares the window system's defaults (nothing is opened yet).
  void Initialize();
  // The program's name, the caption of the error dialog.
  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }

  // Creates a form of class T, runs its OnCreate and keeps it until the application ends.
  // The first form created is the main form.
  template <class T>
  T& CreateForm() {
    auto form = std::make_unique<T>();
    T& created = *form;
    forms_.push_back(std::move(form));
    if (mainForm_ == nullptr) mainForm_ = &created;
    created.DoCreate();
    return created;
  }
  TForm* MainForm() const { return mainForm_; }

  // Shows the main form and delivers events until it is closed; returns the exit status.
  int Run();

  // Replaces the default report of errors (a message dialog while a window is shown,
  // otherwise a line on standard error).
  void SetOnException(TExceptionEvent handler) { onException_ = std::move(handler); }
  // Reports the error being handled; call it inside a catch block.
  void HandleException(TComponent* sender);
  // The default report.
  void ShowException(const std::string& message) const;
  // How many errors were reported so far.
  int32_t ErrorCount() const { return errorCount_; }

 private:
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
  std::string title_ = "Error";
  TExceptionEvent onException_;
  int32_t errorCount_ = 0;
};

// The running application, or nullptr when there is none.
TApplication* Application();

// The message of the error being handled (inside a catch block).
std::string CurrentExceptionMessage();

}  // namespace kelvane
