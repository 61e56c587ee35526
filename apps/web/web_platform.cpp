#include "web_platform.h"

namespace frontend {

void WebPlatform::pageHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    const double real = sdl_->now();
    if (hidden)
        hiddenSince_ = real;
    else
        hiddenTotal_ += real - hiddenSince_;
}

double WebPlatform::now() {
    const double real = sdl_->now();
    return (hidden_ ? hiddenSince_ : real) - hiddenTotal_;
}

DeviceInput WebPlatform::pollInput() {
    DeviceInput in = sdl_->pollInput();
    if (backPending_) {
        in.backHeld = true;
        backPending_ = false;
    }
    in.quit = false;  // a page is never closed from inside; leaving is the game's own quit
    return in;
}

}  // namespace frontend
