// Scene files built into a World: every component and field kind, the
// stamped-out template, click bindings, kept-alive roots, awake order, and
// failed loads leaving the current scene as it was.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/log.h"
#include "engine/scene_loader.h"
#include "engine/world.h"
#include "test_scene_loader_support.h"
#include "testkit/temp_dir.h"

namespace engine {
namespace {

using loader_test::Everything;
using loader_test::fixtures;
using loader_test::Journal;
using loader_test::Other;
using loader_test::Recorder;

// Loads scenes written as JSON into a live World and compares the objects, components and fields
// that result with what the scene says. A scene gets in by one of two paths: loadSceneNow or
// loadScene takes a name and calls the loader as the world's provider, while buildText prepares a
// string and instantiates it at once. The test behaviours note their awakes and handler calls in
// the shared Journal, which the constructor empties, and the log goes to a capturing sink. Two
// tests put a second loader over a temporary directory, because they write or change content
// files.
class SceneLoaderWorld : public ::testing::Test {
protected:
    // The loader is made while the registry is still empty and the behaviours are added in the
    // body, so the loader has to look types up in this registry at load time. It shares the
    // world's asset table, which is why a test can compare a component's sprite with
    // world.assets().sprite(name) by pointer.
    SceneLoaderWorld() : loader(fixtures(), registry, world.assets()) {
        loader_test::registerTestBehaviours(registry);
        world.setSceneProvider(&loader);
        world.log().addSink(&logs);
        // The journal outlives a test, so a fresh one is put in its place. Otherwise the exact
        // lists and counts below, such as three awakes after loading "full", would include entries
        // of the test before.
        Journal::get() = Journal{};
    }
    // The members are destroyed after this body and in reverse order, logs first. The sink is
    // taken out here so that the world is not left with a pointer to a sink that is gone.
    ~SceneLoaderWorld() override { world.log().removeSink(&logs); }

    // Gives a reference so tests can chain calls, and throws where the world finds nothing; gtest
    // reports the exception as a failure of that test. It sees what world.find sees: no inactive
    // objects, and the first in authored order where a name is shared.
    GameObject& named(std::string_view name) {
        GameObject* o = world.find(name);
        if (o == nullptr) throw std::runtime_error("no object " + std::string(name));
        return *o;
    }
    // Builds a scene from text at once (for scenes written in the test).
    void buildText(std::string_view text) {
        std::string error;
        auto prepared = loader.prepareText(text, "t.json", error);
        // A fatal assertion needs a function returning void, and it leaves only this helper, not
        // the test that called it. A text that does not prepare shows the loader's message here
        // first.
        ASSERT_NE(prepared, nullptr) << error;
        prepared->instantiate(world);
    }

    BehaviourRegistry registry;
    World world;
    SceneLoader loader;
    CaptureSink logs;
};

// Rounds to thousandths so that positions summed in float can be compared with ==. Both sides have
// to pass through it: 0.4999 becomes 499.9, then 500, then 0.5. Two values on either side of a
// rounding edge still differ, as 0.0004 gives 0 and 0.0006 gives 0.001.
Vec3 near(Vec3 v) {
    return {std::round(v.x * 1000) / 1000, std::round(v.y * 1000) / 1000, std::round(v.z * 1000) / 1000};
}

// The expected values mirror the fixture scene "full", so a change to that file has to be made
// here too. ASSERT guards pointers and counts that later lines rely on; the rest is EXPECT, so
// that one wrong value does not hide the next.
TEST_F(SceneLoaderWorld, EveryComponentAndFieldKind) {
    ASSERT_EQ(world.loadSceneNow("full"), SceneProvider::Failure::None);
    EXPECT_EQ(world.sceneName(), "full");

    // Camera.
    EXPECT_FLOAT_EQ(world.camera().orthographicSize, 6.0f);
    EXPECT_FLOAT_EQ(world.camera().aspect, 0.75f);
    EXPECT_EQ(world.camera().background, (Color{0.1f, 0.2f, 0.3f, 1.0f}));

    // Tree, order, tags.
    GameObject& scene = named("scene");
    EXPECT_EQ(scene.tag(), "GameController");
    ASSERT_EQ(scene.childCount(), 3u);
    EXPECT_EQ(scene.child(0).name(), "hero");
    EXPECT_EQ(scene.child(1).name(), "canvas");
    EXPECT_EQ(scene.child(2).name(), "speaker");
    GameObject& canvas = scene.child(1);
    ASSERT_EQ(canvas.childCount(), 3u);
    EXPECT_EQ(canvas.child(0).name(), "loadbar");
    EXPECT_EQ(canvas.child(1).name(), "playbtn");
    EXPECT_EQ(canvas.child(2).name(), "caption");
    EXPECT_EQ(named("twin").tag(), "Player");  // the first "twin" in authored order
    EXPECT_EQ(named("hero").tag(), "Untagged");
    std::vector<std::string> order;
    // The walk takes a parent before its children and one root after another, and it includes
    // inactive objects: caption and caption-inner are in the list though world.find passes them
    // over.
    world.forEachObject([&](GameObject& o) { order.push_back(o.name()); });
    EXPECT_EQ(order, (std::vector<std::string>{"scene", "hero", "canvas", "loadbar", "playbtn", "caption",
                                               "caption-inner", "speaker", "music", "twin", "twin"}));
    EXPECT_LT(scene.order(), named("hero").order());
    EXPECT_LT(named("speaker").order(), named("music").order());

    // Active flags.
    GameObject& caption = canvas.child(2);
    EXPECT_FALSE(caption.activeSelf());
    EXPECT_FALSE(caption.activeInHierarchy());
    EXPECT_TRUE(caption.child(0).activeSelf());
    EXPECT_FALSE(caption.child(0).activeInHierarchy());
    EXPECT_EQ(world.find("caption"), nullptr);  // inactive objects are not found by name

    // Transform.
    GameObject& hero = named("hero");
    EXPECT_EQ(hero.transform().localPosition(), (Vec3{1, 2, 0}));
    EXPECT_EQ(hero.transform().localEulerAngles(), (Vec3{0, 0, 45}));
    EXPECT_EQ(hero.transform().localScale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(scene.transform().localScale(), (Vec3{1, 1, 1}));

    // Sprite renderer.
    auto& sr = hero.get<SpriteRenderer>();
    ASSERT_NE(sr.sprite, nullptr);
    EXPECT_EQ(sr.sprite->name, "star.svg");
    EXPECT_EQ(sr.sprite->path, fixtures() / "sprites" / "star.svg");
    EXPECT_EQ(sr.color, (Color{1, 0.5f, 0.25f, 0.8f}));
    EXPECT_FALSE(sr.enabled);
    EXPECT_EQ(sr.sortingOrder, 3);
    EXPECT_EQ(sr.size, (Vec2{1.5f, 2}));

    // Collider.
    auto& box = hero.get<BoxCollider>();
    EXPECT_EQ(box.size, (Vec2{2, 3}));
    EXPECT_EQ(box.offset, (Vec2{0.5f, -0.5f}));
    EXPECT_FALSE(box.enabled);
    EXPECT_FALSE(box.isTrigger);

    // Particles.
    auto& ps = hero.get<ParticleSystem>();
    EXPECT_FLOAT_EQ(ps.emissionRate, 40);
    EXPECT_EQ(ps.burst, 5);
    EXPECT_FLOAT_EQ(ps.duration, 2);
    EXPECT_TRUE(ps.looping);
    EXPECT_FLOAT_EQ(ps.lifetime, 0.5f);
    EXPECT_FLOAT_EQ(ps.speed, 3);
    EXPECT_FLOAT_EQ(ps.direction, 45);
    EXPECT_FLOAT_EQ(ps.spread, 10);
    EXPECT_FLOAT_EQ(ps.gravity, 9.8f);
    EXPECT_FLOAT_EQ(ps.size, 0.2f);
    EXPECT_EQ(ps.color, (Color{1, 1, 0, 1}));
    ASSERT_NE(ps.sprite, nullptr);
    EXPECT_EQ(ps.sprite->name, "dot.svg");
    EXPECT_TRUE(ps.collides);
    EXPECT_EQ(ps.maxParticles, 64);
    EXPECT_EQ(ps.sortingOrder, 4);
    EXPECT_TRUE(ps.playOnStart);

    // Image.
    auto& bar = named("loadbar").get<Image>();
    ASSERT_NE(bar.sprite, nullptr);
    EXPECT_EQ(bar.sprite->name, "ui/button.svg");
    EXPECT_EQ(bar.color, (Color{0, 1, 0, 1}));
    EXPECT_TRUE(bar.enabled);
    EXPECT_EQ(bar.size, (Vec2{400, 40}));
    EXPECT_TRUE(bar.filled);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.25f);
    EXPECT_FALSE(bar.raycastTarget);
    EXPECT_EQ(named("playbtn").get<Image>().sprite->name, "pixel.png");
    EXPECT_TRUE(named("playbtn").get<Image>().raycastTarget);  // the default

    // Button.
    auto& button = named("playbtn").get<Button>();
    EXPECT_TRUE(button.enabled);
    EXPECT_FALSE(button.interactable);
    ASSERT_EQ(button.bindings.size(), 2u);
    EXPECT_EQ(button.bindings[0].handler, "play");
    // A binding without an argument is nullopt, not 0, because 0 is a real argument: the first
    // copy in the stamped-out scene passes it.
    EXPECT_EQ(button.bindings[0].argument, std::nullopt);
    EXPECT_EQ(button.bindings[0].targetObject, "scene");
    EXPECT_EQ(button.bindings[1].handler, "pick");
    EXPECT_EQ(button.bindings[1].argument, 3);
    EXPECT_EQ(button.listenerCount(), 2u);
    EXPECT_EQ(button.colors.normal, (Color{1, 0.9f, 0.9f, 1}));
    EXPECT_EQ(button.colors.pressed, (Color{0.5f, 0.5f, 0.6f, 1}));
    EXPECT_EQ(button.colors.disabled, (Color{0.3f, 0.3f, 0.3f, 0.25f}));

    // Text (on an inactive object, so reached through the tree).
    auto& text = caption.get<Text>();
    EXPECT_EQ(text.text, "Hello there");
    EXPECT_EQ(text.color, (Color{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_FLOAT_EQ(text.fontSize, 40);
    EXPECT_EQ(text.size, (Vec2{400, 60}));
    EXPECT_TRUE(text.enabled);
    EXPECT_FALSE(text.raycastTarget);

    // Audio, with the clip's length read from the WAV header.
    auto& speaker = named("speaker").get<AudioSource>();
    ASSERT_NE(speaker.clip, nullptr);
    EXPECT_EQ(speaker.clip->name, "click.wav");
    EXPECT_DOUBLE_EQ(speaker.clip->lengthSeconds, 0.25);
    EXPECT_TRUE(speaker.loop);
    EXPECT_FALSE(speaker.playOnStart);
    EXPECT_FLOAT_EQ(speaker.volume, 0.5f);
    EXPECT_DOUBLE_EQ(named("music").get<AudioSource>().clip->lengthSeconds, 0.5);

    // Assets interned under the names as written.
    EXPECT_EQ(world.assets().sprite("ui/button.svg"), bar.sprite);
    EXPECT_NE(world.assets().sound("chime.wav"), nullptr);

    // Every field kind.
    auto* e = scene.findBehaviour<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->target.get(), &hero);
    EXPECT_FALSE(e->nothing.valid());
    EXPECT_EQ(e->voice.get(), &speaker);
    EXPECT_EQ(e->bar.get(), &bar);
    EXPECT_EQ(e->hitbox.get(), &box);
    ASSERT_NE(e->pic, nullptr);
    EXPECT_EQ(e->pic->name, "dot.svg");
    EXPECT_EQ(e->noPic, nullptr);
    ASSERT_EQ(e->pics.size(), 4u);
    EXPECT_EQ(e->pics[0], e->pic);
    // A null entry keeps its place in the list; the entries after it do not move up.
    EXPECT_EQ(e->pics[1], nullptr);
    EXPECT_EQ(e->pics[2], bar.sprite);
    EXPECT_EQ(e->pics[3]->name, "pixel.png");
    // world.find("twin") gives the first of the two, so the second is reached as the last root.
    GameObject& twinB = *world.roots().back();
    EXPECT_EQ(twinB.name(), "twin");
    ASSERT_EQ(e->list.size(), 4u);
    EXPECT_EQ(e->list[0].get(), &hero);
    EXPECT_FALSE(e->list[1].valid());
    EXPECT_EQ(e->list[2].get(), &twinB);  // by id, where the name is shared
    EXPECT_EQ(e->list[3].get(), &scene);
    EXPECT_FLOAT_EQ(e->speed, 2.5f);
    EXPECT_EQ(e->count, 7);
    EXPECT_EQ(e->title, "Hello");
    EXPECT_EQ(e->where, (Vec3{1, -2, 3.5f}));
    EXPECT_TRUE(e->enabled());

    auto* other = scene.findBehaviour<Other>();
    ASSERT_NE(other, nullptr);
    // Disabled, yet it is in the awake list below: being disabled does not keep a behaviour from
    // being woken.
    EXPECT_FALSE(other->enabled());
    EXPECT_EQ(other->peer.get(), &twinB);
    ASSERT_NE(twinB.findBehaviour<Recorder>(), nullptr);
    EXPECT_EQ(twinB.findBehaviour<Recorder>()->label, "second");

    // Woken once each, in authored order, after every field of the scene was bound.
    EXPECT_EQ(Journal::get().awake, (std::vector<std::string>{"Everything:Hello", "Other", "Recorder:second"}));
}

TEST_F(SceneLoaderWorld, ClickBindingsReachTheFirstBehaviourWithTheHandler) {
    ASSERT_EQ(world.loadSceneNow("full"), SceneProvider::Failure::None);
    auto& button = named("playbtn").get<Button>();
    // This button was loaded with interactable false, and both listeners run all the same: click()
    // calls them directly, in the order of the bindings, and does not ask whether the button may
    // be pressed.
    button.click();
    EXPECT_EQ(Journal::get().calls,
              (std::vector<std::string>{"Everything.play on scene", "Everything.pick(3) on scene"}));

    // With Everything removed, the next live behaviour that has "play" gets it;
    // nothing has "pick" any more, which is a warning, not a crash.
    GameObject& scene = named("scene");
    // Everything and Other both have "play", and Everything comes first on the object. The change
    // of receiver after the removal shows that the handler is looked up at the click, not fixed
    // when the scene is loaded.
    scene.removeBehaviour(*scene.findBehaviour<Everything>());
    Journal::get().calls.clear();
    logs.clear();
    button.click();
    EXPECT_EQ(Journal::get().calls, (std::vector<std::string>{"Other.play on scene"}));
    EXPECT_TRUE(logs.contains("no behaviour on \"scene\" has the handler \"pick\"")) << logs.lines().size();
}

TEST_F(SceneLoaderWorld, AThrowingHandlerIsContained) {
    buildText(R"({"objects": [{"name": "m", "behaviours": [{"type": "Everything"}],
                  "button": {"onClick": [{"target": "m", "handler": "boom"}, {"target": "m", "handler": "pick", "arg": -4}]}}]})");
    // The first binding throws inside its handler. The exception must neither come out of click()
    // nor keep the second binding from running.
    named("m").get<Button>().click();
    EXPECT_EQ(Journal::get().calls, (std::vector<std::string>{"Everything.pick(-4) on m"}));
    bool reported = false;
    for (const auto& line : logs.lines())
        if (line.level == LogLevel::Error && line.message.find("boom") != std::string::npos) reported = true;
    EXPECT_TRUE(reported);
}

TEST_F(SceneLoaderWorld, AFieldTheSceneLeftUnsetNamesItselfAndItsObjectWhenUsed) {
    // Used, an unset reference said only "a scene field was never set".
    buildText(
        R"({"objects": [{"name": "m", "behaviours": [{"type": "Everything", "fields": {"target": "m", "nothing": null}}]},
                               {"name": "n", "behaviours": [{"type": "Other"}]}]})");
    auto& e = *named("m").findBehaviour<Everything>();
    // Takes a Ref to an object or to a component alike and turns the ContentError of checked()
    // into its text, so that a good reference and a bad one can both be compared as strings. An
    // exception of another type is not caught here and fails the test.
    const auto said = [](const auto& ref) {
        try {
            ref.checked();
        } catch (const ContentError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(said(e.target), "no error");
    // An explicit null and a field left out are told apart: "is null" here, "was never set" for
    // the ones the scene does not mention.
    EXPECT_EQ(said(e.nothing), "the scene field \"nothing\" of Everything on \"m\" is null");
    EXPECT_EQ(said(e.voice), "the scene field \"voice\" of Everything on \"m\" was never set");
    EXPECT_EQ(said(e.hitbox), "the scene field \"hitbox\" of Everything on \"m\" was never set");
    const Ref<Image> copy = e.bar;  // a copy says what it was copied from
    EXPECT_EQ(said(copy), "the scene field \"bar\" of Everything on \"m\" was never set");
    EXPECT_EQ(said(named("n").findBehaviour<Other>()->peer),
              "the scene field \"peer\" of Other on \"n\" was never set");
    // Testing the reference or calling get() stays quiet, unlike checked().
    EXPECT_FALSE(e.voice) << "still unset";
    EXPECT_EQ(e.voice.get(), nullptr);
    EXPECT_EQ(said(Ref<GameObject>{}), "a scene field was never set") << "a reference made in code";
}

TEST_F(SceneLoaderWorld, KeptRootsOutliveALoad) {
    ASSERT_EQ(world.loadSceneNow("full"), SceneProvider::Failure::None);
    GameObject* music = world.find("music");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->keptAcrossLoads());
    EXPECT_FALSE(named("scene").keptAcrossLoads());
    ASSERT_EQ(world.loadSceneNow("stamp"), SceneProvider::Failure::None);
    // Compares addresses: the kept root is the same object, not one built again under the same
    // name. The pointer taken before the load is still good only because this root was kept.
    EXPECT_EQ(world.find("music"), music);
    EXPECT_EQ(world.find("scene"), nullptr);
    EXPECT_NE(world.find("grid"), nullptr);
    // A scene without a camera block puts the camera back to the defaults.
    EXPECT_FLOAT_EQ(world.camera().orthographicSize, 5.0f);
    EXPECT_FLOAT_EQ(world.camera().aspect, 0.6666667f);
}

TEST_F(SceneLoaderWorld, StampedOutTemplate) {
    ASSERT_EQ(world.loadSceneNow("stamp"), SceneProvider::Failure::None);
    GameObject& grid = named("grid");
    // 35 copies in 7 columns make 5 rows. i counts from 0 and picks the cell; n = i + 1 is the
    // number the copies show.
    ASSERT_EQ(grid.childCount(), 35u);
    for (int i = 0; i < 35; ++i) {
        SCOPED_TRACE(i);
        GameObject& b = grid.child(static_cast<size_t>(i));
        int n = i + 1;
        EXPECT_EQ(b.name(), "buble" + std::to_string(n));
        // position + step * (i % columns) + rowStep * (i / columns)
        Vec3 expected{1.0f + 0.5f * static_cast<float>(i % 7), 1.0f - 0.5f * static_cast<float>(i / 7), 0.0f};
        // Copy i = 34 is in column 34 % 7 = 6 and row 34 / 7 = 4, so x = 1 + 0.5 * 6 = 4 and y = 1
        // - 0.5 * 4 = -1, the position checked again for buble35 below.
        EXPECT_EQ(near(b.transform().localPosition()), near(expected));
        EXPECT_EQ(b.get<Text>().text, "Bubble " + std::to_string(n) + " of 35");
        ASSERT_EQ(b.childCount(), 1u);
        EXPECT_EQ(b.child(0).name(), "shine" + std::to_string(n));
        EXPECT_EQ(b.child(0).transform().localPosition(), (Vec3{0, 0.1f, 0}));
        auto* e = b.findBehaviour<Everything>();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->count, n);
        EXPECT_EQ(e->title, "bubble-" + std::to_string(i));
        ASSERT_EQ(b.get<Button>().bindings.size(), 1u);
        EXPECT_EQ(b.get<Button>().bindings[0].argument, i);
        EXPECT_EQ(b.get<Button>().bindings[0].targetObject, "grid");
    }
    EXPECT_EQ(named("buble8").transform().localPosition(), (Vec3{1.0f, 0.5f, 0.0f}));
    EXPECT_EQ(near(named("buble35").transform().localPosition()), near(Vec3{4.0f, -1.0f, 0.0f}));

    auto* e = grid.findBehaviour<Everything>();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->list.size(), 3u);
    EXPECT_EQ(e->list[0].get(), &named("buble1"));
    EXPECT_EQ(e->list[1].get(), &named("buble35"));  // by id "b{i}" of copy 34
    EXPECT_EQ(e->list[2].get(), &named("shine7"));

    named("buble10").get<Button>().click();
    EXPECT_EQ(Journal::get().calls, (std::vector<std::string>{"Everything.pick(9) on grid"}));
    // One interned sprite for all 35 images.
    EXPECT_EQ(named("buble1").get<Image>().sprite, named("buble35").get<Image>().sprite);
}

TEST_F(SceneLoaderWorld, NestedCopiesAndStart) {
    // Rows count from 0 and cells from 10, so n is start + i at each level. The last cell of row1
    // has i = 2 and n = 12, and sits at x = 0.5 + 2 * 1 = 2.5. A count of 0 makes no object at
    // all, which leaves two roots.
    buildText(R"({"objects": [{"name": "row{n}", "repeat": {"count": 2, "start": 0, "step": [0, -1, 0]},
                  "children": [{"name": "cell{n}", "position": [0.5, 0, 0], "repeat": {"count": 3, "start": 10, "step": [1, 0, 0]},
                                "behaviours": [{"type": "Recorder", "fields": {"label": "cell {i}/{n}"}}]}]},
                 {"name": "empty{i}", "repeat": {"count": 0}}]})");
    ASSERT_EQ(world.roots().size(), 2u);
    GameObject& row1 = named("row1");
    EXPECT_EQ(row1.transform().localPosition(), (Vec3{0, -1, 0}));
    ASSERT_EQ(row1.childCount(), 3u);
    EXPECT_EQ(row1.child(2).name(), "cell12");
    EXPECT_EQ(row1.child(2).transform().localPosition(), (Vec3{2.5f, 0, 0}));
    // {i} and {n} mean the nearest repeat: the cell's 2 and 12, not the row's 1 and 1.
    EXPECT_EQ(row1.child(2).findBehaviour<Recorder>()->label, "cell 2/12");
    EXPECT_EQ(Journal::get().awake.size(), 6u);
    EXPECT_TRUE(Journal::get().allFieldsBoundAtFirstAwake);
    EXPECT_EQ(Journal::get().recordersAtFirstAwake, 6u);
    EXPECT_EQ(world.find("empty0"), nullptr);
}

TEST_F(SceneLoaderWorld, StringsAndNumbersAsWritten) {
    buildText(
        "{\"objects\": [{\"name\": \"caf\\u00e9 \\\"q\\\" \\\\ \\/\\n\", \"text\": {\"text\": \"line1\\nline2\", "
        "\"fontSize\": 1e1}, \"position\": [-0.5, 12345678901, 2E-1],"
        "\"behaviours\": [{\"type\": \"Everything\", \"fields\": {\"count\": -2147483648, \"speed\": 1.25e2, "
        "\"title\": \"\"}}]}]}");
    GameObject& o = *world.roots().at(0);
    EXPECT_EQ(o.name(), "caf\xc3\xa9 \"q\" \\ /\n");
    EXPECT_EQ(o.get<Text>().text, "line1\nline2");
    EXPECT_FLOAT_EQ(o.get<Text>().fontSize, 10.0f);
    EXPECT_EQ(o.transform().localPosition(), (Vec3{-0.5f, 12345678901.0f, 0.2f}));
    auto* e = o.findBehaviour<Everything>();
    ASSERT_NE(e, nullptr);
    // The smallest int. 2147483648 does not fit in int, so the value is written as a subtraction.
    EXPECT_EQ(e->count, -2147483647 - 1);
    EXPECT_FLOAT_EQ(e->speed, 125.0f);
    EXPECT_EQ(e->title, "");
}

TEST_F(SceneLoaderWorld, AllFieldsAreBoundBeforeTheFirstAwake) {
    // In the text b lists its children before its behaviours, yet b wakes before c: the order
    // comes from the tree, not from the order of the keys.
    buildText(R"({"objects": [{"name": "a", "behaviours": [{"type": "Recorder", "fields": {"label": "1"}}]},
                 {"name": "b", "children": [{"name": "c", "behaviours": [{"type": "Recorder", "fields": {"label": "2"}},
                                                                          {"type": "Recorder", "fields": {"label": "3"}}]}],
                  "behaviours": [{"type": "Recorder", "fields": {"label": "4"}}]}]})");
    EXPECT_TRUE(Journal::get().allFieldsBoundAtFirstAwake);
    EXPECT_EQ(Journal::get().recordersAtFirstAwake, 4u);
    // Depth-first authored order: a, b, then b's child c.
    EXPECT_EQ(Journal::get().awake, (std::vector<std::string>{"Recorder:1", "Recorder:4", "Recorder:2", "Recorder:3"}));
}

TEST_F(SceneLoaderWorld, AFailedLoadLeavesTheCurrentSceneAlone) {
    ASSERT_EQ(world.loadSceneNow("full"), SceneProvider::Failure::None);
    size_t before = world.objectCount();
    GameObject* scene = world.find("scene");

    logs.clear();
    EXPECT_EQ(world.loadSceneNow("nope"), SceneProvider::Failure::NotFound);
    EXPECT_EQ(world.lastLoadFailure(), SceneProvider::Failure::NotFound);
    EXPECT_TRUE(
        logs.contains("scene \"nope\" not found (no file " + (fixtures() / "scenes" / "nope.json").string() + ")"));

    logs.clear();
    EXPECT_EQ(world.loadSceneNow("broken"), SceneProvider::Failure::Invalid);
    EXPECT_EQ(world.lastLoadFailure(), SceneProvider::Failure::Invalid);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.lines()[0].level, LogLevel::Error);
    EXPECT_NE(logs.lines()[0].message.find("broken.json: /objects/1/behaviours/0/fields/pics/1: missing sprite file"),
              std::string::npos);

    EXPECT_EQ(world.loadSceneNow("../fixtures/scenes/full"), SceneProvider::Failure::Invalid);

    EXPECT_EQ(world.sceneName(), "full");
    EXPECT_EQ(world.objectCount(), before);
    EXPECT_EQ(world.find("scene"), scene);
    EXPECT_EQ(world.find("fine"), nullptr);  // nothing of the broken scene was built
    // The three come from the first load. More would mean that a failed load woke something or
    // woke the old scene again.
    EXPECT_EQ(Journal::get().awake.size(), 3u);
}

TEST_F(SceneLoaderWorld, SoundFilesAreReadOncePerChange) {
    namespace fs = std::filesystem;
    const testkit::TempDir tmp("salon-loader");
    const fs::path& dir = tmp.path();
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "sounds");
    fs::copy_file(fixtures() / "sounds" / "click.wav", dir / "sounds" / "a.wav");
    // The stream is a temporary, so the file is closed, and its text written out, at the end of
    // this statement, before the loader reads it.
    std::ofstream(dir / "scenes" / "s.json")
        << R"({"objects": [{"name": "x", "audio": {"clip": "a.wav"}}, {"name": "y", "audio": {"clip": "a.wav"}}]})";

    AssetTable assets;
    SceneLoader local(dir, registry, assets);
    SceneProvider::Failure failure;
    std::string error;
    ASSERT_NE(local.prepare("s", failure, error), nullptr) << error;
    // Two objects name the same clip and the file is read once. The prepared scene is already gone
    // here, so the second prepare is served from something that outlasts it.
    EXPECT_EQ(local.soundFilesRead(), 1u);
    ASSERT_NE(local.prepare("s", failure, error), nullptr) << error;
    EXPECT_EQ(local.soundFilesRead(), 1u);
    // A changed file is read again.
    fs::copy_file(fixtures() / "sounds" / "chime.wav", dir / "sounds" / "a.wav", fs::copy_options::overwrite_existing);
    ASSERT_NE(local.prepare("s", failure, error), nullptr) << error;
    EXPECT_EQ(local.soundFilesRead(), 2u);
}

// A behaviour whose constructor throws.
class Throws : public ScriptBehaviour<Throws> {
public:
    // Building the class description makes no instance, so registering the class works; the
    // constructor throws only when a scene asks for one.
    static const BehaviourClass& describe() {
        static const BehaviourClass cls = ClassBuilder<Throws>("Throws").build();
        return cls;
    }
    Throws() { throw ContentError("no settings for this class"); }
};

// Every behaviour is made while the scene is prepared: one that cannot be
// made fails the load with a precise error, before the running scene is
// touched.
TEST_F(SceneLoaderWorld, ABehaviourThatCannotBeMadeFailsThePrepareAndTheOldSceneRuns) {
    namespace fs = std::filesystem;
    const testkit::TempDir tmp("salon-loader-throws");
    const fs::path& dir = tmp.path();
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "first.json") << R"({"objects": [{"name": "keep"}]})";
    // The good object stands first in the file. A loader that built objects as it went along would
    // have put "fresh" into the world before it came to the one that throws.
    std::ofstream(dir / "scenes" / "second.json")
        << R"({"objects": [{"name": "fresh", "behaviours": [{"type": "Recorder", "fields": {"label": "r"}}]},
                           {"name": "scenescript", "behaviours": [{"type": "Throws"}]}]})";
    registry.add(Throws::describe());
    AssetTable assets;
    SceneLoader local(dir, registry, assets);
    world.setSceneProvider(&local);
    ASSERT_EQ(world.loadSceneNow("first"), SceneProvider::Failure::None);
    GameObject* keep = world.find("keep");
    ASSERT_NE(keep, nullptr);

    logs.clear();
    // loadScene leaves the load to the next frame, so the failure is read from lastLoadFailure()
    // after runFrame rather than from a return value.
    world.loadScene("second");
    world.runFrame(0.0);
    EXPECT_EQ(world.lastLoadFailure(), SceneProvider::Failure::Invalid);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.lines()[0].message, (dir / "scenes" / "second.json").string() +
                                           ": behaviour \"Throws\" of object \"scenescript\" cannot be made: no "
                                           "settings for this class");
    EXPECT_EQ(world.sceneName(), "first");
    EXPECT_EQ(world.find("keep"), keep);
    EXPECT_EQ(world.find("fresh"), nullptr);
    EXPECT_TRUE(Journal::get().awake.empty());
    // local is destroyed at the end of this body while the world lives on until the fixture goes,
    // so the world is given back the fixture's loader.
    world.setSceneProvider(&loader);
}

}  // namespace
}  // namespace engine
