#pragma once

// The grown-up gate: before the window opens a web address the game asked
// for (the store pages), a card over the game asks for a grown-up, who holds
// its button for two seconds; a tap, or a hold let go early, does nothing. A
// cancel button closes it without opening anything. While it is up it takes
// every pointer event, so the game beneath sees the pointer up. This is the
// platform's confirmation, like an operating system's: the game's own request
// (the world's url event) is made and reported as before.
//
// Nothing here knows SDL: the card is laid out as shapes (OverlayShape) that
// the renderer draws over everything else.

#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "overlay.h"

namespace frontend {

class GrownUpGate {
public:
    static constexpr double kHoldSeconds = 2.0;

    // Shows the card for `url`; asked again while it is up, the newer address
    // replaces the older and the hold starts afresh.
    void ask(std::string url);
    bool shown() const { return url_.has_value(); }

    // The layout for a screen of this size with the game's view `viewport`.
    void setScreen(int width, int height, engine::Rect viewport);
    // The clock (seconds; the frame time the game runs on).
    void update(double now);
    // Offers the device pointer for this frame. True: the gate takes it and
    // the game must see the pointer up. Up, it takes every event; once passed,
    // it keeps the press that passed it until that is let go.
    bool takePointer(bool down, engine::Vec2 position);
    // Offers the device's back key for this frame. True: the gate takes it
    // and the game must see the key up. While the card is up, back closes it
    // as Cancel does; the press that closed it stays the gate's until it is
    // let go, so nothing beneath (the title's exit prompt) gets it.
    bool takeBack(bool held);
    // The address to open now that a grown-up has held the button, once.
    std::optional<std::string> takeApproved();

    // 0 to 1: how far the hold has come.
    double holdProgress() const;
    // Where things are, in screen pixels (for tests and for the shapes).
    engine::Rect cardRect() const;
    engine::Rect holdButtonRect() const;
    engine::Rect cancelButtonRect() const;
    // The shapes to draw over the game, in order, appended to `out`.
    void appendShapes(std::vector<OverlayShape>& out) const;

private:
    enum class Press { None, Hold, Cancel, Elsewhere };
    void close();
    float unit() const { return viewport_.w; }

    std::optional<std::string> url_;
    std::optional<std::string> approved_;
    int screenW_ = 1, screenH_ = 1;
    engine::Rect viewport_{0, 0, 1, 1};
    double now_ = 0.0;
    double holdStart_ = 0.0;
    bool wasDown_ = false;
    Press press_ = Press::None;
    bool keepPress_ = false;  // the press that passed the gate, until it is let go
    bool keepBack_ = false;   // the back press that closed the gate, until it is let go
};

}  // namespace frontend
