/*
 * Keeps forms and buttons as plain values and builds FLTK widgets from them only when a form is
 * shown. Controls register with their form on construction, and the form walks that list to create
 * or drop their widgets. A press reaches TButton::Click through the widget callback; an exception
 * from the handler goes to the current application, which counts it and passes it to its handler
 * or the default report.
 */
#include "kelvane/toolkit/forms/forms.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_ask.H>

#include <algorithm>
#include <cstdio>

namespace kelvane {

namespace {

TApplication* currentApplication = nullptr;

// Errors outside any application end up on standard error.
void ReportToStandardError(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
}

}  // namespace

TApplication* Application() {
  return currentApplication;
}

std::string CurrentExceptionMessage() {
  try {
    // Rethrows the exception being handled to learn its type; with none active, this ends the
    // program through std::terminate.
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Unknown error";
  }
}

// ---- TControl

TControl::TControl(TForm* parent) : parent_(parent) {
  if (parent_ != nullptr) parent_->AddControl(this);
}

TControl::~TControl() {
  if (parent_ != nullptr) parent_->RemoveControl(this);
}

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  left_ = left;
  top_ = top;
  // Negative sizes become 0, so a width of -5 is stored as 0.
  width_ = std::max<int32_t>(width, 0);
  height_ = std::max<int32_t>(height, 0);
}

// ---- TButton

TButton::TButton(TForm* parent) : TControl(parent) {}

TButton::~TButton() = default;

bool TButton::Click() {
  if (!onClick_) return true;
  try {
    onClick_(this);
    return true;
  } catch (...) {
    if (TApplication* application = Application()) {
      application->HandleException(this);
    } else {
      ReportToStandardError(CurrentExceptionMessage());
    }
    return false;
  }
}

void TButton::CreateWidget() {
  widget_ = std::make_unique<Fl_Button>(Left(), Top(), Width(), Height());
  widget_->copy_label(Caption().c_str());
  widget_->labelsize(12);  // the captions fit 75-pixel buttons
  // The callback holds a bare pointer to this button, which stays valid because the button owns
  // the widget.
  widget_->callback([](Fl_Widget*, void* button) { static_cast<TButton*>(button)->Click(); }, this);
}

void TButton::DestroyWidget() {
  widget_.reset();
}

// ---- TForm

TForm::TForm() : TControl(nullptr) {}

TForm::~TForm() {
  // The controls' widgets go before the window that holds them.
  for (TControl* control : controls_)
    control->DestroyWidget();
  window_.reset();
}

void TForm::AddControl(TControl* control) {
  controls_.push_back(control);
}

// A control's own destructor has already dropped its widget.
void TForm::RemoveControl(TControl* control) {
  std::erase(controls_, control);
}

void TForm::DoCreate() {
  if (onCreate_) onCreate_(this);
}

void TForm::CreateWidget() {
  // An existing window is reused as it is, so captions or bounds changed after the first Show
  // don't reach it.
  if (window_) return;
  window_ = std::make_unique<Fl_Double_Window>(Left(), Top(), Width(), Height());
  window_->copy_label(Caption().c_str());
  // Widgets constructed between begin() and end() become children of this window.
  window_->begin();
  for (TControl* control : controls_)
    control->CreateWidget();
  window_->end();
}

void TForm::DestroyWidget() {
  // An FLTK group deletes the children it still has, so the buttons must release theirs first or
  // they would be deleted twice.
  for (TControl* control : controls_)
    control->DestroyWidget();
  window_.reset();
}

void TForm::Show() {
  CreateWidget();
  window_->show();
}

void TForm::Close() {
  // Only hides: the window and widgets stay for the next Show, and Fl::run returns once no window
  // is shown.
  if (window_) window_->hide();
}

bool TForm::Showing() const {
  return window_ && window_->shown() && window_->visible();
}

// ---- TApplication

TApplication::TApplication() {
  if (currentApplication == nullptr) currentApplication = this;
}

TApplication::~TApplication() {
  // Forms go last-created first, while the application can still report their errors.
  while (!forms_.empty())
    forms_.pop_back();
  if (currentApplication == this) currentApplication = nullptr;
}

void TApplication::Initialize() {
  Fl::scheme("gtk+");
}

int TApplication::Run() {
  if (mainForm_ == nullptr) return 0;
  mainForm_->Show();
  return Fl::run();
}

void TApplication::HandleException(TComponent* sender) {
  const std::string message = CurrentExceptionMessage();
  // Counted before the handler runs, so ErrorCount() already includes this error there.
  ++errorCount_;
  if (onException_) {
    onException_(sender, message);
  } else {
    ShowException(message);
  }
}

void TApplication::ShowException(const std::string& message) const {
  const bool windowShown =
      std::any_of(forms_.begin(), forms_.end(), [](const auto& form) { return form->Showing(); });
  if (windowShown) {
    fl_message_title(title_.c_str());
    // The message is passed as an argument, so a percent sign in it isn't read as a format.
    fl_alert("%s", message.c_str());
  } else {
    ReportToStandardError(message);
  }
}

}  // namespace kelvane
