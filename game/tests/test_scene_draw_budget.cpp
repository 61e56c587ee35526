// Every scene the game ships stays well inside what one frame may draw (4096
// pictures and texts, covering at most 256 views): each still loads with 3072
// more pictures beside its own and with its camera's view a quarter as large,
// so it draws at most a quarter of the pictures and covers at most a quarter
// of the views a frame may.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets.h"
#include "engine/registry.h"
#include "engine/scene_loader.h"
#include "game/registration.h"

namespace game {
namespace {

TEST(SceneDrawBudget, EveryShippedSceneDrawsAtMostAQuarterOfWhatAFrameMay) {
    engine::BehaviourRegistry registry;
    Registrar registrar{registry};
    registerModules(registrar);
    engine::AssetTable assets;
    const std::filesystem::path content(SALON_CONTENT_DIR);
    engine::SceneLoader loader(content, registry, assets);
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(content / "scenes")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path());
        nlohmann::ordered_json scene =
            nlohmann::ordered_json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
        std::string error;
        ASSERT_NE(loader.prepareText(scene.dump(), entry.path().filename().string(), error), nullptr) << error;
        const float size = scene.contains("camera") ? scene["camera"].value("size", 5.0f) : 5.0f;
        scene["camera"]["size"] = size / 2.0f;
        nlohmann::ordered_json more = nlohmann::ordered_json::object();
        more["name"] = "more{i}";
        more["repeat"]["count"] = 3072;
        more["sprite"]["size"] = nlohmann::ordered_json::array({0, 0});
        scene["objects"].insert(scene["objects"].begin(), more);
        EXPECT_NE(loader.prepareText(scene.dump(), entry.path().filename().string(), error), nullptr) << error;
        ++scenes;
    }
    EXPECT_GE(scenes, 10);
}

}  // namespace
}  // namespace game
