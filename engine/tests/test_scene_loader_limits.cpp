// The scene loader's bounds, each shown with the kind of hostile file that
// once got past it: children nested thousands deep, a 100-byte file asking
// for 100,000 particle pools of a million, an unknown key of megabytes, and
// symbolic links leading sprites, sounds and scene files out of the content.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "alloc_counter.h"
#include "engine/assets.h"
#include "engine/scene_loader.h"
#include "test_scene_loader_support.h"
#include "testkit/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using loader_test::fixtures;

class SceneLoaderLimits : public ::testing::Test {
protected:
    void SetUp() override { loader_test::registerTestBehaviours(registry); }

    // The error of preparing `text` ("" when it loads).
    std::string errorOf(const std::string& text) {
        std::string error;
        auto prepared = loader.prepareText(text, "t.json", error);
        EXPECT_EQ(prepared == nullptr, !error.empty());
        return error;
    }

    BehaviourRegistry registry;
    AssetTable assets;
    SceneLoader loader{fixtures(), registry, assets};
};

// A chain of `levels` objects, each the only child of the one before.
std::string nested(int levels) {
    std::string text = R"({"objects": [)";
    for (int k = 0; k < levels; ++k) text += k == 0 ? R"({"name": "o")" : R"(, "children": [{"name": "o")";
    for (int k = 1; k < levels; ++k) text += "}]";
    text += "}]}";
    return text;
}

std::string pathAtLevel(int level) {
    std::string path = "/objects/0";
    for (int k = 1; k < level; ++k) path += "/children/0";
    return path;
}

TEST_F(SceneLoaderLimits, ObjectsNestAtMostTheDepthLimit) {
    EXPECT_EQ(errorOf(nested(256)), "");
    const std::string tooDeep =
        "t.json: " + pathAtLevel(257) + ": objects may be nested at most 256 levels deep; this one is at level 257";
    EXPECT_EQ(errorOf(nested(257)), tooDeep);
    // Deep enough to overflow the stack of a loader that recursed per level.
    EXPECT_EQ(errorOf(nested(20000)), tooDeep);
}

TEST_F(SceneLoaderLimits, MemoryGrowsWithTheDepthNotWithItsSquare) {
    // A path kept per object made the memory of a chain grow with the square
    // of its length; doubling the chain must no more than double the cost.
    auto bytesFor = [&](int levels) {
        const std::string text = nested(levels);
        testing::AllocationCounter count;
        EXPECT_EQ(errorOf(text), "");
        return count.bytes();
    };
    const auto half = bytesFor(128);
    const auto whole = bytesFor(256);
    EXPECT_LT(static_cast<double>(whole), 2.5 * static_cast<double>(half)) << half << " then " << whole;
}

TEST_F(SceneLoaderLimits, TheParticlePoolsOfASceneHaveABudget) {
    // 100 bytes asking for 100,000 pools of a million particles.
    EXPECT_EQ(
        errorOf(
            R"({"objects":[{"name":"p","repeat":{"count":100000},"particles":{"max":1000000,"playOnStart":true}}]})"),
        "t.json: /objects/0/particles: the particle pools of the scene would hold 2000000 particles, more than the "
        "1000000 a scene may have (this system's \"max\" is 1000000) (in copy i=1, n=2 of 100000 made by the repeat of "
        "/objects/0)");
    // Pools that fill the budget exactly load; one more default pool does not.
    const std::string full = R"({"name": "big{i}", "repeat": {"count": 4}, "particles": {"max": 250000}})";
    EXPECT_EQ(errorOf(R"({"objects": [)" + full + "]}"), "");
    EXPECT_EQ(errorOf(R"({"objects": [)" + full + R"(, {"name": "one more", "particles": {}}]})"),
              "t.json: /objects/1/particles: the particle pools of the scene would hold 1000256 particles, more than "
              "the 1000000 a scene may have (this system's \"max\" is 256 by default)");
}

TEST_F(SceneLoaderLimits, WhatAFrameMayDrawHasABudget) {
    // 99,000 sprites each covering the whole view: a frame would take minutes
    // to draw. A frame may draw 4096 pictures and texts, covering at most 256
    // views together (one larger than the view counts as one), and particle
    // pools that, full, cover at most 1024 views. Hidden objects count: the
    // scene may show them.
    const std::string camera = R"("camera": {"size": 5, "aspect": 1})";  // a view of 10 x 10
    const auto scene = [&](const std::string& objects) { return "{" + camera + R"(, "objects": [)" + objects + "]}"; };
    const auto copies = [](int n, const std::string& inside) {
        return R"({"name": "o{i}", "repeat": {"count": )" + std::to_string(n) + "}, " + inside + "}";
    };
    const std::string views =
        "the pictures and texts of the scene would cover 257 views in one frame, more than the 256 a frame may draw (a "
        "picture larger than the view counts as one)";
    const std::string items =
        "a frame of the scene would draw 4097 pictures and texts, more than the 4096 a frame may draw";
    const std::string particles =
        "the particles of the scene, every pool full, would cover 1025 views in one frame, more than the 1024 a frame "
        "may draw";
    // A whole view in three ways: a sprite of its size; a larger image; a
    // text of a fifth of it on a parent scaled 5 times (2 x 10 by 5 x 1).
    const std::string whole = R"("sprite": {"size": [10, 10]})";
    const std::string larger = R"("image": {"size": [1000, 1000]}, "active": false)";
    const std::string scaled = R"("scale": [5, 1, 1], "children": [{"name": "t", "text": {"size": [2, 10]}}])";
    const std::string tiny = R"("sprite": {"size": [0.1, 0.1]})";
    struct Case {
        const char* what;
        std::string scene;
        std::string error;  // "" when it loads
    };
    const Case cases[] = {
        {"99,000 whole-view sprites", scene(copies(99000, R"("sprite": {"size": [20, 20]})")),
         "t.json: /objects/0/sprite: " + views + " (in copy i=256, n=257 of 99000 made by the repeat of /objects/0)"},
        {"256 whole views", scene(copies(256, whole)), ""},
        {"257 whole views", scene(copies(256, whole) + ", {\"name\": \"more\", " + whole + "}"),
         "t.json: /objects/1/sprite: " + views},
        {"256 larger images", scene(copies(256, larger)), ""},
        {"257 larger images", scene(copies(257, larger)),
         "t.json: /objects/0/image: " + views + " (in copy i=256, n=257 of 257 made by the repeat of /objects/0)"},
        {"256 scaled texts", scene(copies(256, scaled)), ""},
        {"257 scaled texts", scene(copies(257, scaled)),
         "t.json: /objects/0/children/0/text: " + views +
             " (in copy i=256, n=257 of 257 made by the repeat of /objects/0)"},
        {"4096 pictures and texts", scene(copies(4096, tiny)), ""},
        {"4097", scene(copies(4096, tiny) + ", {\"name\": \"more\", " + tiny + "}"),
         "t.json: /objects/1/sprite: " + items},
        // Shares add up: 4000 of 6 hundredths of a view and 96 of 16, 255.36.
        {"4096 parts of views",
         scene(copies(4000, R"("sprite": {"size": [1, 6]})") + ", " + copies(96, R"("sprite": {"size": [1, 16]})")),
         ""},
        {"pools of 1024 whole views", scene(copies(4, R"("particles": {"max": 256, "size": 10})")), ""},
        {"one particle more",
         scene(copies(4, R"("particles": {"max": 256, "size": 10})") +
               R"(, {"name": "more", "particles": {"max": 1, "size": 20}})"),
         "t.json: /objects/1/particles: " + particles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.scene), c.error);
    }
}

TEST_F(SceneLoaderLimits, ALongUnknownKeyIsEchoedShortAndCostsLittle) {
    const std::string key(4 << 20, 'k');
    const std::string text = R"({"objects": [{"name": "a", ")" + key + R"(": 1}]})";
    testing::AllocationCounter count;
    const std::string error = errorOf(text);
    // Linear in the file (the parsed tree's arrays are reserved from its
    // size); a "did you mean" over the whole key once cost the product of the
    // lengths, some thousand times the file.
    EXPECT_LT(count.bytes(), 32 * text.size());
    const std::string shown = std::string(57, 'k') + "...";
    EXPECT_EQ(error, "t.json: /objects/0/" + shown + ": unknown key \"" + shown +
                         "\" in an object (expected one of: name, id, tag, active, keepAcrossLoads, position, "
                         "rotation, scale, sprite, image, button, text, audio, particles, collider, behaviours, "
                         "children, repeat)");
}

// A content directory of its own, with links in and out of it.
class ContentLinks : public ::testing::Test {
protected:
    ContentLinks() {
        content = root / "content";
        outside = root / "outside";
        for (const char* d : {"scenes", "sprites", "sounds"}) fs::create_directories(content / d);
        fs::create_directories(outside);
        fs::copy_file(fixtures() / "sprites" / "dot.svg", content / "sprites" / "dot.svg");
        fs::copy_file(fixtures() / "sprites" / "dot.svg", outside / "x.svg");
        fs::copy_file(fixtures() / "sounds" / "click.wav", outside / "x.wav");
        std::ofstream(outside / "Evil.json") << R"({"objects": [{"name": "from outside"}]})";
        std::ofstream(content / "scenes" / "Fine.json")
            << R"({"objects": [{"name": "a", "sprite": {"sprite": "alias.svg"}}]})";
        fs::create_directory_symlink(outside, content / "sprites" / "ui");
        fs::create_symlink(content / "sprites" / "dot.svg", content / "sprites" / "alias.svg");
        fs::create_symlink(outside / "x.wav", content / "sounds" / "x.wav");
        fs::create_symlink(outside / "Evil.json", content / "scenes" / "Evil.json");
        loader_test::registerTestBehaviours(registry);
    }
    testkit::TempDir dir{"salon-links"};
    const fs::path root = dir.path();
    fs::path content, outside;
    BehaviourRegistry registry;
    AssetTable assets;
};

TEST_F(ContentLinks, LinksMayNotLeadOutOfTheContent) {
    SceneLoader loader(content, registry, assets);
    struct Case {
        const char* what;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"a sprite folder linked outside", R"({"objects": [{"name": "a", "sprite": {"sprite": "ui/x.svg"}}]})",
         "t.json: /objects/0/sprite/sprite: sprite file \"ui/x.svg\" leads outside the sprites directory (through a "
         "symbolic link, to " +
             (outside / "x.svg").string() + ")"},
        {"a sound linked outside", R"({"objects": [{"name": "a", "audio": {"clip": "x.wav"}}]})",
         "t.json: /objects/0/audio/clip: sound file \"x.wav\" leads outside the sounds directory (through a symbolic "
         "link, to " +
             (outside / "x.wav").string() + ")"},
        {"a link that stays inside", R"({"objects": [{"name": "a", "sprite": {"sprite": "alias.svg"}}]})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto prepared = loader.prepareText(c.text, "t.json", error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(prepared == nullptr, !c.error.empty());
    }

    SceneProvider::Failure failure = SceneProvider::Failure::None;
    std::string error;
    EXPECT_EQ(loader.prepare("Evil", failure, error), nullptr);
    EXPECT_EQ(failure, SceneProvider::Failure::Invalid);
    EXPECT_EQ(error, (content / "scenes" / "Evil.json").string() +
                         ": leads outside the scenes directory (through a symbolic link, to " +
                         (outside / "Evil.json").string() + ")");
    EXPECT_NE(loader.prepare("Fine", failure, error), nullptr) << error;
}

TEST_F(ContentLinks, TheContentAndItsDirectoriesMayBeLinks) {
    // Links that say where the content is: the content directory, and its
    // scenes, sprites and sounds assembled from elsewhere.
    fs::create_directory_symlink(content, root / "linked");
    fs::create_directories(root / "assembled");
    for (const char* d : {"scenes", "sprites", "sounds"})
        fs::create_directory_symlink(content / d, root / "assembled" / d);
    for (const fs::path& dir : {root / "linked", root / "assembled"}) {
        SCOPED_TRACE(dir.string());
        SceneLoader loader(dir, registry, assets);
        SceneProvider::Failure failure = SceneProvider::Failure::None;
        std::string error;
        EXPECT_NE(loader.prepare("Fine", failure, error), nullptr) << error;
        // Below them, a link still may not lead out.
        EXPECT_EQ(loader.prepare("Evil", failure, error), nullptr);
        EXPECT_EQ(failure, SceneProvider::Failure::Invalid);
    }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(ContentLinks, ASceneFileHasASizeLimit) {
    // A scene file of gigabytes was read whole before anything was checked.
    const auto ofBytes = [](std::size_t bytes) {
        const std::string bare = R"({"objects": [{"name": "a"}]})";
        return bare + std::string(bytes - bare.size(), ' ');
    };
    std::ofstream(content / "scenes" / "Big.json") << ofBytes(8388609);
    std::ofstream(content / "scenes" / "Large.json") << ofBytes(8388608);
    SceneLoader loader(content, registry, assets);
    SceneProvider::Failure failure = SceneProvider::Failure::None;
    std::string error;
    EXPECT_EQ(loader.prepare("Big", failure, error), nullptr);
    EXPECT_EQ(error, (content / "scenes" / "Big.json").string() +
                         ": is 8388609 bytes, more than a scene file may be (8388608)");
    EXPECT_NE(loader.prepare("Large", failure, error), nullptr) << error;
}

}  // namespace
}  // namespace engine
