// The console the program talks through: the screen model, the screen's text
// sink, the keyboard and, on a real terminal, the presenter that draws the
// model.
#ifndef KESTREL_CONSOLE_CONSOLE_H_
#define KESTREL_CONSOLE_CONSOLE_H_

#include "console/keyboard.h"
#include "console/screen.h"
#include "print/text_sink.h"

namespace kestrel {

// Draws the screen model somewhere the user can see it.
class ScreenPresenter {
 public:
  virtual ~ScreenPresenter() = default;
  // Brings the visible screen up to date with the model.
  virtual void Present(const Screen& screen) = 0;
};

// The screen as a text sink: items are fitted to the 80 columns, and the start
// of every item is a moment at which Ctrl+Break takes effect.
class ScreenSink : public TextSink {
 public:
  ScreenSink(Screen& screen, Keyboard& keyboard) : screen_(screen), keyboard_(keyboard) {}
  bool IsScreen() const override { return true; }
  int Column() const override { return screen_.column(); }
  void BeginItem() override;
  void Write(std::string_view bytes) override { screen_.Put(bytes); }
  void LineEnd() override { screen_.LineEnd(); }

 private:
  Screen& screen_;
  Keyboard& keyboard_;
};

class Console {
 public:
  Console(Screen& screen, Keyboard& keyboard, ScreenPresenter* presenter = nullptr)
      : screen_(screen), keyboard_(keyboard), presenter_(presenter), sink_(screen, keyboard) {}

  Screen& screen() { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  TextSink& sink() { return sink_; }
  void Present() {
    if (presenter_ != nullptr) presenter_->Present(screen_);
  }

 private:
  Screen& screen_;
  Keyboard& keyboard_;
  ScreenPresenter* presenter_;
  ScreenSink sink_;
};

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_CONSOLE_H_
