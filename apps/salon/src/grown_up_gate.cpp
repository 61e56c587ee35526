#include "grown_up_gate.h"

#include <algorithm>
#include <utility>

namespace frontend {

namespace {

// The title's palette: dark plum ink, pink, lilac, white.
constexpr engine::Color kPlum{0.42f, 0.18f, 0.42f, 1.0f};
constexpr engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color kPink{1.0f, 0.56f, 0.76f, 1.0f};
constexpr engine::Color kDeepPink{0.86f, 0.3f, 0.56f, 1.0f};
constexpr engine::Color kLilac{0.85f, 0.77f, 1.0f, 1.0f};
constexpr engine::Color kDim{0.1f, 0.05f, 0.14f, 0.72f};
constexpr engine::Color kClear{0.0f, 0.0f, 0.0f, 0.0f};  // a label alone

}  // namespace

void GrownUpGate::ask(std::string url) {
    url_ = std::move(url);
    press_ = Press::None;
}

void GrownUpGate::close() {
    url_.reset();
    press_ = Press::None;
}

void GrownUpGate::setScreen(int width, int height, engine::Rect viewport) {
    screenW_ = std::max(1, width);
    screenH_ = std::max(1, height);
    viewport_ = viewport;
}

void GrownUpGate::update(double now) { now_ = now; }

bool GrownUpGate::takePointer(bool down, engine::Vec2 p) {
    const bool pressed = down && !wasDown_;
    const bool released = !down && wasDown_;
    wasDown_ = down;
    if (!shown()) {
        if (!keepPress_) return false;
        keepPress_ = down;
        return true;
    }
    if (pressed) {
        press_ = inside(holdButtonRect(), p)     ? Press::Hold
                 : inside(cancelButtonRect(), p) ? Press::Cancel
                                                 : Press::Elsewhere;
        holdStart_ = now_;
    }
    if (down && press_ == Press::Hold) {
        if (!inside(holdButtonRect(), p)) {
            press_ = Press::Elsewhere;  // slid off: let go and hold again
        } else if (now_ - holdStart_ >= kHoldSeconds) {
            approved_ = std::move(url_);
            close();
            keepPress_ = true;
            return true;
        }
    }
    if (released) {
        if (press_ == Press::Cancel && inside(cancelButtonRect(), p)) close();
        press_ = Press::None;
    }
    return true;
}

bool GrownUpGate::takeBack(bool held) {
    if (!held) {
        keepBack_ = false;
        return false;
    }
    if (shown()) {
        close();
        keepBack_ = true;
    }
    return keepBack_;
}

std::optional<std::string> GrownUpGate::takeApproved() { return std::exchange(approved_, std::nullopt); }

double GrownUpGate::holdProgress() const {
    if (!shown() || press_ != Press::Hold) return 0.0;
    return std::clamp((now_ - holdStart_) / kHoldSeconds, 0.0, 1.0);
}

// Sizes in view widths (a phone's 65 mm or so): the hold button about 13 mm
// high, the cancel about 10 mm, 4 mm apart.
engine::Rect GrownUpGate::cardRect() const {
    const float u = unit();
    return {viewport_.x + 0.08f * u, viewport_.y + 0.5f * viewport_.h - 0.39f * u, 0.84f * u, 0.78f * u};
}

engine::Rect GrownUpGate::holdButtonRect() const {
    const engine::Rect card = cardRect();
    const float u = unit();
    return {card.x + 0.12f * u, card.y + 0.28f * u, 0.6f * u, 0.2f * u};
}

engine::Rect GrownUpGate::cancelButtonRect() const {
    const engine::Rect card = cardRect();
    const float u = unit();
    return {card.x + 0.17f * u, card.y + 0.55f * u, 0.5f * u, 0.16f * u};
}

void GrownUpGate::appendShapes(std::vector<OverlayShape>& out) const {
    if (!shown()) return;
    const float u = unit();
    const float line = 0.012f * u;
    out.push_back({{0, 0, static_cast<float>(screenW_), static_cast<float>(screenH_)}, kDim, "", 0, {}});
    const engine::Rect card = cardRect();
    out.push_back({card, kPlum, "", 0, {}});
    out.push_back({shrink(card, line), kWhite, "", 0, {}});
    out.push_back({{card.x, card.y + 0.05f * u, card.w, 0.11f * u}, kClear, "Ask a grown-up", 0.08f * u, kPlum});
    out.push_back({{card.x + 0.04f * u, card.y + 0.17f * u, card.w - 0.08f * u, 0.07f * u},
                   kClear,
                   "Hold the button for 2 seconds",
                   0.045f * u,
                   kPlum});

    const engine::Rect hold = holdButtonRect();
    out.push_back({hold, kPlum, "", 0, {}});
    const engine::Rect face = shrink(hold, line);
    out.push_back({face, kPink, "", 0, {}});
    const double progress = holdProgress();
    if (progress > 0.0)
        out.push_back({{face.x, face.y, face.w * static_cast<float>(progress), face.h}, kDeepPink, "", 0, {}});
    out.push_back({face, kClear, progress > 0.0 ? "Keep holding" : "Hold", 0.075f * u, kWhite});

    const engine::Rect cancel = cancelButtonRect();
    out.push_back({cancel, kPlum, "", 0, {}});
    out.push_back({shrink(cancel, line), kLilac, "Cancel", 0.06f * u, kPlum});
}

}  // namespace frontend
