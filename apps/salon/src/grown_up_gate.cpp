/*
 * Puts a multiplication question over the game before a web address may open, and hands the
 * address out only after a correct tap. A request raises the card by storing its address, and the
 * card counts as up for as long as that address is held. Pointer and back-key states come in once
 * per frame, and the changes between frames answer or close the card. Hit testing and drawing use
 * the same rectangles, so what is seen is what can be tapped.
 */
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

// The questions, in turn: a product of two small numbers, written out in
// words, among three near misses (a neighbour's product, a sum, one off).
constexpr GrownUpGate::Question kQuestions[] = {
    {7, 3, {24, 21, 10, 18}}, {6, 4, {24, 10, 28, 20}}, {8, 3, {11, 21, 27, 24}}, {9, 2, {18, 11, 16, 20}},
    {5, 6, {35, 11, 30, 25}}, {4, 7, {11, 24, 28, 32}}, {3, 9, {27, 12, 24, 30}}, {6, 8, {42, 14, 56, 48}},
};
// Indexed directly by a question's factors, so both must stay within 0 to 9.
constexpr const char* kNumberWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

}  // namespace

std::string GrownUpGate::Question::text() const {
    return std::string("Tap ") + kNumberWords[a] + " times " + kNumberWords[b];
}

void GrownUpGate::ask(std::string url) {
    // A request made while the card is up keeps the question on it and swaps only the address.
    if (!shown()) ++asked_;
    url_ = std::move(url);
    // Forgets a press in progress, so a finger already on a tile cannot answer for the new address
    // when it lifts.
    press_ = Press::None;
}

const GrownUpGate::Question& GrownUpGate::question() const {
    constexpr size_t n = sizeof(kQuestions) / sizeof(kQuestions[0]);
    // The count is already 1 at the first question, hence the minus 1: with 8 questions, counts 1
    // and 9 both give entry 0. Adding n keeps the unsigned sum from wrapping at count 0, which
    // gives entry 7.
    return kQuestions[(asked_ + n - 1) % n];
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
    // Tracked even while the card is down, so a finger held since before it appeared is not taken
    // for a new press.
    wasDown_ = down;
    if (!shown()) return false;
    if (pressed) {
        press_ = inside(cancelButtonRect(), p) ? Press::Cancel : Press::Elsewhere;
        for (int i = 0; i < kTiles; ++i)
            if (inside(tileRect(i), p)) press_ = Press::Tile, pressedTile_ = i;
    }
    if (released) {
        if (press_ == Press::Cancel && inside(cancelButtonRect(), p)) {
            close();
        } else if (press_ == Press::Tile && inside(tileRect(pressedTile_), p)) {
            // The right number opens the address; any other closes the card.
            if (question().tiles[pressedTile_] == question().answer()) approved_ = std::move(url_);
            // Moving out of url_ leaves the optional engaged, so it takes this reset to bring the
            // card down.
            close();
        }
        press_ = Press::None;
    }
    // Also true on the frame that closes the card, so that release does not reach the game.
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
    // Still true after the card has closed, until a frame with the key up clears it.
    return keepBack_;
}

// The exchange empties approved_, so a second call gets nothing.
std::optional<std::string> GrownUpGate::takeApproved() { return std::exchange(approved_, std::nullopt); }

// Sizes in view widths (a phone's 65 mm or so): number tiles about 14 mm,
// 4 mm apart, the cancel about 10 mm high.
engine::Rect GrownUpGate::cardRect() const {
    const float u = unit();
    // Centred in the view: for a 1000 by 1600 view at the origin, the card is at (80, 350) and
    // measures 840 by 900.
    return {viewport_.x + 0.08f * u, viewport_.y + 0.5f * viewport_.h - 0.45f * u, 0.84f * u, 0.9f * u};
}

engine::Rect GrownUpGate::tileRect(int index) const {
    const engine::Rect card = cardRect();
    const float u = unit();
    const float size = 0.22f * u, gap = 0.06f * u;
    const int col = index % 2, row = index / 2;
    // Centres the two columns on the card. In that same view the tiles are 220 wide with a gap of
    // 60, so left is 80 + 420 - 220 - 30 = 250, and tile 3 starts at (530, 850).
    const float left = card.x + 0.5f * card.w - size - 0.5f * gap;
    return {left + static_cast<float>(col) * (size + gap), card.y + 0.22f * u + static_cast<float>(row) * (size + gap),
            size, size};
}

engine::Rect GrownUpGate::cancelButtonRect() const {
    const engine::Rect card = cardRect();
    const float u = unit();
    // Starts 0.02 of a view width below the lower tiles, which end at 0.72, so no point lies in
    // both.
    return {card.x + 0.17f * u, card.y + 0.74f * u, 0.5f * u, 0.13f * u};
}

void GrownUpGate::appendShapes(std::vector<OverlayShape>& out) const {
    if (!shown()) return;
    const float u = unit();
    const float line = 0.012f * u;
    // Dims the whole screen, beyond the game's view too; it goes first because later shapes cover
    // earlier ones.
    out.push_back({{0, 0, static_cast<float>(screenW_), static_cast<float>(screenH_)}, kDim, "", 0, {}});
    const engine::Rect card = cardRect();
    out.push_back({card, kPlum, "", 0, {}});
    out.push_back({shrink(card, line), kWhite, "", 0, {}});
    out.push_back({{card.x, card.y + 0.03f * u, card.w, 0.08f * u}, kClear, "For grown-ups", 0.06f * u, kPlum});
    out.push_back({{card.x + 0.04f * u, card.y + 0.11f * u, card.w - 0.08f * u, 0.08f * u},
                   kClear,
                   question().text(),
                   0.055f * u,
                   kPlum});
    for (int i = 0; i < kTiles; ++i) {
        const engine::Rect tile = tileRect(i);
        out.push_back({tile, kPlum, "", 0, {}});
        // Stays highlighted until release, even if the pointer slides off the tile.
        const bool held = press_ == Press::Tile && pressedTile_ == i;
        out.push_back(
            {shrink(tile, line), held ? kDeepPink : kPink, std::to_string(question().tiles[i]), 0.09f * u, kWhite});
    }
    const engine::Rect cancel = cancelButtonRect();
    out.push_back({cancel, kPlum, "", 0, {}});
    out.push_back({shrink(cancel, line), kLilac, "Cancel", 0.06f * u, kPlum});
}

}  // namespace frontend
