#pragma once

// The grown-up gate: before the window opens a web address the game asked
// for (the store pages), a card over the game asks a question that takes
// reading and a sum ("Tap seven times three"), with four number tiles; the
// right tile opens the address, a wrong one closes the card without opening
// anything, as the cancel button does. A child who cannot read or multiply
// does not pass it by trying: one wrong tap and it is gone. While it is up it takes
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
    static constexpr int kTiles = 4;

    // A question: "Tap A times B", its answer and the tiles' numbers.
    struct Question {
        int a = 0, b = 0;
        int tiles[kTiles] = {};
        int answer() const { return a * b; }
        std::string text() const;
    };

    // Shows the card for `url`, with the next question of its list; asked
    // again while it is up, the newer address replaces the older.
    void ask(std::string url);
    bool shown() const { return url_.has_value(); }

    // The layout for a screen of this size with the game's view `viewport`.
    void setScreen(int width, int height, engine::Rect viewport);
    // The clock (seconds; the frame time the game runs on).
    void update(double now);
    // Offers the device pointer for this frame. True: the gate takes it and
    // the game must see the pointer up. Up, it takes every event; a tile or
    // cancel acts on the release of a press that began on it.
    bool takePointer(bool down, engine::Vec2 position);
    // Offers the device's back key for this frame. True: the gate takes it
    // and the game must see the key up. While the card is up, back closes it
    // as Cancel does; the press that closed it stays the gate's until it is
    // let go, so nothing beneath (the title's exit prompt) gets it.
    bool takeBack(bool held);
    // The address to open now that a grown-up has answered, once.
    std::optional<std::string> takeApproved();

    // The question on the card now.
    const Question& question() const;
    // Where things are, in screen pixels (for tests and for the shapes).
    engine::Rect cardRect() const;
    engine::Rect tileRect(int index) const;  // 0 to kTiles - 1, left to right, top to bottom
    engine::Rect cancelButtonRect() const;
    // The shapes to draw over the game, in order, appended to `out`.
    void appendShapes(std::vector<OverlayShape>& out) const;

private:
    enum class Press { None, Tile, Cancel, Elsewhere };
    void close();
    float unit() const { return viewport_.w; }

    std::optional<std::string> url_;
    std::optional<std::string> approved_;
    int screenW_ = 1, screenH_ = 1;
    engine::Rect viewport_{0, 0, 1, 1};
    double now_ = 0.0;
    bool wasDown_ = false;
    Press press_ = Press::None;
    int pressedTile_ = -1;
    size_t asked_ = 0;       // questions asked so far: the next one of the list
    bool keepBack_ = false;  // the back press that closed the gate, until it is let go
};

}  // namespace frontend
