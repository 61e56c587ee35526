// The layout rules of a child's game, measured on the reference phone (a
// 6.1-inch phone, the 2:3 view letterboxed to its full width: 1 world unit =
// 9.7 mm), on every scene as it is played: the committed playthroughs (and the
// title's exit prompt) are run, and whenever the game stands still (no finger
// down) everything a child can touch that shows is measured:
//
// - sizes: tools and choices in a grid at least 15 mm both ways, the title's
//   and the menus' main buttons at least 20 mm, anything else at least 9 mm;
// - gaps: at least 3 mm between tap areas shown together, and 8 mm between
//   what leaves the game (the store pages) and anything else;
// - the banner's corner: nothing tappable under the top-left standard banner
//   (320 x 50 points of a 360-point-wide view, about 58 x 9 mm) nor within
//   3 mm of it;
// - the view: everything a child touches lies wholly inside it, and the
//   hairstyles' guides (arrow and dots) at least 5 mm from its left and right
//   edges, where phones take an edge swipe as "back".
//
// A tap area is where the engine reacts: a button's image (or text)
// rectangle, the box collider of an object that takes the pointer, at its
// size at rest (a pulse or a lift of its own scale is not its size). Something
// moving (sliding in, flying off) is measured once it has stopped. A failure
// names the scene, the objects and the measure.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/script.h"
#include "common/script_runner.h"
#include "driver_run.h"
#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/world.h"
#include "harness.h"

namespace game {
namespace {

constexpr float kMmPerUnit = 9.7f;
constexpr float mm(float units) { return units * kMmPerUnit; }

// Sizes and gaps, in mm.
constexpr float kToolMm = 15.0f;
constexpr float kMainActionMm = 20.0f;
constexpr float kSmallestMm = 9.0f;
constexpr float kGapMm = 3.0f;
constexpr float kLeavesGameGapMm = 8.0f;
constexpr float kBannerClearMm = 3.0f;
constexpr float kEdgeSwipeMm = 5.0f;

// The buttons that start an activity or a style, and those that open a store page.
const std::set<std::string> kMainActions{"playButton", "spabtn", "makeupbtn", "dressupbtn", "hairstylebtn",
                                         "hair1",      "hair2",  "hair3",     "hair4"};
// Handlers that take a number but are no choice of a grid: the exit prompt's buttons, a grid's page arrows.
const std::set<std::string> kNotChoices{"exit_btns", "showPage"};
bool leavesTheGame(const engine::Button::Binding& b) {
    return b.handler == "rateButton" || b.handler == "moreFunButton" ||
           (b.handler == "exit_btns" && b.argument && (*b.argument == 1 || *b.argument == 4));
}

struct Box {
    float left, bottom, right, top;
    float width() const { return right - left; }
    float height() const { return top - bottom; }
    // The distance between two boxes (0 when they touch or overlap).
    float gap(const Box& o) const {
        const float dx = std::max({0.0f, o.left - right, left - o.right});
        const float dy = std::max({0.0f, o.bottom - top, bottom - o.top});
        return std::hypot(dx, dy);
    }
    bool overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
    bool within(const Box& o) const {
        return left >= o.left - 1e-4f && right <= o.right + 1e-4f && bottom >= o.bottom - 1e-4f && top <= o.top + 1e-4f;
    }
    bool contains(engine::Vec2 p) const { return p.x > left && p.x < right && p.y > bottom && p.y < top; }
    engine::Vec2 centre() const { return {(left + right) / 2, (bottom + top) / 2}; }
};

Box around(engine::Vec3 c, float w, float h, engine::Vec2 offset = {}) {
    return {c.x + offset.x - w / 2, c.y + offset.y - h / 2, c.x + offset.x + w / 2, c.y + offset.y + h / 2};
}

// The scale of the object's parents: its own scale (a pulse, a lift) is not its size.
engine::Vec2 parentScale(const engine::GameObject& o) {
    const engine::Vec3 s = o.transform().lossyScale();
    const engine::Vec3 own = o.transform().localScale();
    if (own.x == 0 || own.y == 0) return {0, 0};
    return {std::fabs(s.x / own.x), std::fabs(s.y / own.y)};
}

enum class Kind { Button, MainAction, GridChoice, Tool, LeavesTheGame };

struct Touchable {
    const engine::GameObject* object;
    std::string name;
    Kind kind;
    Box box;
    bool canvas;
    size_t order;
    bool live;  // a button that reacts (a disabled one is measured, but a tap beside it does nothing)  // depth-first
                // authored order: what is drawn later is on top
};

struct Guide {
    std::string name;
    std::vector<engine::Vec2> corners;  // the picture as drawn, turned with its object
};

bool isAncestor(const engine::GameObject* a, const engine::GameObject* of) {
    for (const engine::GameObject* p = of->parent(); p != nullptr; p = p->parent())
        if (p == a) return true;
    return false;
}

std::string describe(const engine::GameObject& o) {
    std::string path = o.name();
    if (o.parent() != nullptr) path = o.parent()->name() + "/" + path;
    return "\"" + path + "\"";
}

std::string format(float v) {
    std::ostringstream s;
    s.precision(1);
    s << std::fixed << v;
    return s.str();
}

class LayoutCheck {
public:
    explicit LayoutCheck(engine::World& world) : world_(world) {}

    void sample() {
        if (world_.input().pointerDown()) {
            previous_.clear();
            return;
        }
        collect();
        std::map<const engine::GameObject*, engine::Vec3> now;
        for (const Touchable& t : touchables_) now[t.object] = t.object->transform().position();
        auto still = [&](const engine::GameObject* o) {
            auto it = previous_.find(o);
            if (it == previous_.end()) return false;
            const engine::Vec3 a = it->second, b = now[o];
            return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f;
        };
        const Box view = viewBox();
        const Box banner = bannerBox();
        const Box bannerClear{banner.left - 1, banner.bottom - kBannerClearMm / kMmPerUnit,
                              banner.right + kBannerClearMm / kMmPerUnit, banner.top + 1};
        std::vector<const Touchable*> shown;
        for (const Touchable& t : touchables_)
            if (still(t.object) && !covered(t) && t.box.overlaps(view)) shown.push_back(&t);
        if (getenv("LAYOUT_DEBUG") != nullptr) {
            fprintf(stderr, "frame %llu:", static_cast<unsigned long long>(world_.frame()));
            for (const Touchable* t : shown) fprintf(stderr, " %s", t->name.c_str());
            fprintf(stderr, "\n");
        }
        for (const Touchable* t : shown) {
            const float least = t->kind == Kind::Tool || t->kind == Kind::GridChoice ? kToolMm
                                : t->kind == Kind::MainAction                        ? kMainActionMm
                                                                                     : kSmallestMm;
            if (mm(t->box.width()) < least - 0.05f || mm(t->box.height()) < least - 0.05f)
                report(t->name + " is " + format(mm(t->box.width())) + " x " + format(mm(t->box.height())) +
                       " mm (at least " + format(least) + " mm both ways)");
            if (!t->box.within(view)) report(t->name + " pokes out of the view");
            if (t->box.overlaps(bannerClear)) report(t->name + " lies under the banner's corner or within 3 mm of it");
        }
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const Touchable& a = *shown[i];
                const Touchable& b = *shown[j];
                if (isAncestor(a.object, b.object) || isAncestor(b.object, a.object)) continue;
                // A button that does not react (the title's under the exit prompt) takes no tap meant for its
                // neighbour.
                if (!a.live && !b.live) continue;
                const bool store =
                    a.live && b.live && (a.kind == Kind::LeavesTheGame) != (b.kind == Kind::LeavesTheGame);
                const float least = store ? kLeavesGameGapMm : kGapMm;
                const float gap = mm(a.box.gap(b.box));
                if (gap < least - 0.05f) {
                    const auto& [first, second] = std::minmax(a.name, b.name);
                    report(first + " and " + second + (gap == 0 ? " overlap" : " are " + format(gap) + " mm apart") +
                           " (at least " + format(least) + " mm)");
                }
            }
        const float edge = kEdgeSwipeMm / kMmPerUnit;
        for (const Guide& g : guides_)
            for (const engine::Vec2 c : g.corners)
                if (c.x < view.left + edge - 1e-3f || c.x > view.right - edge + 1e-3f || c.y < view.bottom ||
                    c.y > view.top) {
                    report("the guide " + g.name + " reaches within 5 mm of the view's side or out of it");
                    break;
                }
        previous_ = std::move(now);
    }

    // Every finding once, with the scene it was found in.
    const std::map<std::string, std::string>& findings() const { return findings_; }

private:
    void report(const std::string& what) { findings_.emplace(world_.sceneName() + ": " + what, what); }

    Box viewBox() const {
        const engine::Camera& c = world_.camera();
        const float h = c.orthographicSize, w = h * c.aspect;
        return {c.position.x - w, c.position.y - h, c.position.x + w, c.position.y + h};
    }
    Box bannerBox() const {
        const Box v = viewBox();
        const float point = v.width() / 360.0f;
        return {v.left, v.top - 50 * point, v.left + 320 * point, v.top};
    }

    // Under a card, panel or picture drawn above it (a canvas picture shown
    // over it that is not its own), so the child does not see it.
    bool covered(const Touchable& t) const {
        const engine::Vec2 c = t.box.centre();
        for (const auto& [order, object, box] : cards_) {
            if (object == t.object || isAncestor(object, t.object) || isAncestor(t.object, object)) continue;
            if ((!t.canvas || order > t.order) && box.contains(c)) return true;
        }
        return false;
    }

    void collect() {
        touchables_.clear();
        cards_.clear();
        guides_.clear();
        size_t order = 0;
        world_.forEachObject([&](engine::GameObject& o) {
            ++order;
            if (!o.activeInHierarchy() || o.destroyRequested()) return;
            const engine::Vec3 pos = o.transform().position();
            const engine::Vec2 ps = parentScale(o);
            const auto* image = o.find<engine::Image>();
            const auto* text = o.find<engine::Text>();
            const bool imageShown = image != nullptr && image->enabled && image->color.a > 0.01f;
            const bool textShown = text != nullptr && text->enabled;
            if (imageShown) cards_.push_back({order, &o, around(pos, image->size.x * ps.x, image->size.y * ps.y)});
            if ((imageShown && image->raycastTarget) || (image == nullptr && textShown && text->raycastTarget)) {
                const engine::Vec2 size = imageShown ? image->size : text->size;
                const Box box = around(pos, size.x * ps.x, size.y * ps.y);
                if (const auto* button = o.find<engine::Button>()) {
                    Kind kind = Kind::Button;
                    for (const auto& b : button->bindings) {
                        if (kMainActions.count(b.handler) > 0) kind = Kind::MainAction;
                        if (b.argument && kind == Kind::Button && kNotChoices.count(b.handler) == 0)
                            kind = Kind::GridChoice;
                        if (leavesTheGame(b)) kind = Kind::LeavesTheGame;
                    }
                    touchables_.push_back(
                        {&o, describe(o), kind, box, true, order, button->enabled && button->interactable});
                }
            }
            if (const auto* collider = o.find<engine::BoxCollider>()) {
                bool wants = false;
                for (const engine::Behaviour* b : o.behaviours()) wants = wants || (b->enabled() && b->wantsPointer());
                const auto* sprite = o.find<engine::SpriteRenderer>();
                const bool visible = sprite != nullptr && sprite->enabled && sprite->color.a > 0.01f;
                if (wants && (collider->enabled || visible)) {
                    const Box box = around(pos, collider->size.x * ps.x, collider->size.y * ps.y,
                                           {collider->offset.x * ps.x, collider->offset.y * ps.y});
                    touchables_.push_back({&o, describe(o), Kind::Tool, box, false, order, true});
                }
            }
            // A hairstyle's guide: its arrow and its dots, as drawn.
            if (o.name() == "arrow" || o.tag().rfind("dotstag", 0) == 0) {
                const auto* sprite = o.find<engine::SpriteRenderer>();
                if (sprite == nullptr) return;
                const engine::Vec2 half{sprite->size.x / 2, sprite->size.y / 2};
                std::vector<engine::Vec2> corners;
                const bool dot = o.name() != "arrow";  // round: its reach does not turn with it
                for (const engine::Vec2 k : {engine::Vec2{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
                    const engine::Vec3 p = dot ? engine::Vec3{pos.x + k.x * half.x, pos.y + k.y * half.y, 0}
                                               : o.transform().transformPoint({k.x * half.x, k.y * half.y, 0});
                    corners.push_back({p.x, p.y});
                }
                guides_.push_back({describe(o), std::move(corners)});
            }
        });
    }

    struct Card {
        size_t order;
        const engine::GameObject* object;
        Box box;
    };

    engine::World& world_;
    std::vector<Touchable> touchables_;
    std::vector<Card> cards_;
    std::vector<Guide> guides_;
    std::map<const engine::GameObject*, engine::Vec3> previous_;
    std::map<std::string, std::string> findings_;
};

struct Play {
    const char* name;
    const char* scene;
    std::string script;
    const char* ads = "none";
};

void PrintTo(const Play& play, std::ostream* out) { *out << play.name; }

class LayoutRules : public ::testing::TestWithParam<Play> {};

TEST_P(LayoutRules, Hold) {
    const Play& play = GetParam();
    apps::Script script;
    apps::ScriptError error;
    ASSERT_TRUE(apps::parseScript(play.script, script, error)) << error.message;
    testing::Game game(testing::testOptions(play.ads));
    apps::RunnerOptions options;
    options.fps = testing::Game::kFps;
    apps::ScriptRunner runner(game.world(), std::move(script), nullptr, options);
    ASSERT_TRUE(game.start(play.scene));
    LayoutCheck check(game.world());
    std::set<std::string> scenes;
    while (runner.beforeFrame()) {
        game.world().runFrame(runner.frameTime());
        runner.afterFrame();
        scenes.insert(game.world().sceneName());
        if (runner.framesRun() % 2 == 0) check.sample();
    }
    EXPECT_EQ(runner.exitCode(), 0) << runner.error();
    for (const auto& [finding, what] : check.findings()) ADD_FAILURE() << finding;
    EXPECT_GT(scenes.size(), 0u);
}

// The title with its exit prompt (the back key), then every activity's
// committed playthrough, which between them show every scene.
std::vector<Play> plays() {
    return {
        {"TitleAndExitPrompt", "MainScene", "wait 5\nback 1\nwait 1\n"},
        {"SpaAtRest", "SpaScene", "wait 6\n"},
        {"Spa", "SpaScene", testing::committedScript("spa.txt")},
        {"SpaGridClosed", "SpaScene", testing::committedScript("spa_grid_close.txt")},
        {"MakeupAtRest", "MakeupScene", "wait 6\n"},
        {"Makeup", "MakeupScene", testing::committedScript("makeup.txt")},
        {"SelectionAndDressup", "MainScene", testing::committedScript("dressup.txt"), "fill"},
        {"Ponytail", "HairSelectionScene", testing::committedScript("hairstyle1.txt")},
        {"Braids", "HairSelectionScene", testing::committedScript("hairstyle2.txt")},
        {"Bun", "HairSelectionScene", testing::committedScript("hairstyle3.txt")},
        {"Curls", "HairSelectionScene", testing::committedScript("hairstyle4.txt")},
        {"CameraAndAlbum", "MainScene", testing::committedScript("album.txt"), "fill"},
    };
}

INSTANTIATE_TEST_SUITE_P(Playthroughs, LayoutRules, ::testing::ValuesIn(plays()),
                         [](const ::testing::TestParamInfo<Play>& info) { return info.param.name; });

}  // namespace
}  // namespace game
