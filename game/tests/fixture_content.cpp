/*
 * Builds a temporary content directory out of the game's content and the test fixtures, so that a
 * session can run scenes the game lacks or changed ones. The constructor lays the directory out,
 * addScene and editScene then replace single scene files, and options points a session at the
 * result. The directory goes with the object, so it must outlive a session that uses it.
 */
#include "fixture_content.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/world.h"

namespace game::testing {

namespace fs = std::filesystem;

namespace {

class ChoiceProbe final : public engine::ScriptBehaviour<ChoiceProbe> {
public:
    static const engine::BehaviourClass& describe() {
        // Built on the first call and shared after that. Scene files bind buttons by the text
        // "choose", so it must stay as it is there.
        static const engine::BehaviourClass cls =
            engine::ClassBuilder<ChoiceProbe>("ChoiceProbe").handler("choose", &ChoiceProbe::choose).build();
        return cls;
    }
    void choose(int n) { log().info("chose " + std::to_string(n)); }
};

}  // namespace

void registerFixtures(engine::BehaviourRegistry& registry) { registry.add(ChoiceProbe::describe()); }

FixtureContent::FixtureContent() {
    const fs::path game = SALON_CONTENT_DIR;
    fs::create_directory_symlink(game / "sprites", dir_.path() / "sprites");
    fs::create_directory_symlink(game / "sounds", dir_.path() / "sounds");
    // Scene files are copied: the loader refuses one that is a link out of
    // the content (the directories of sprites and sounds may be links).
    fs::create_directory(dir_.path() / "scenes");
    // Without options, copying a directory takes the files directly in it and leaves out its
    // subdirectories.
    fs::copy(game / "hairstyles", dir_.path() / "hairstyles");
    for (const auto& entry : fs::directory_iterator(game / "scenes"))
        fs::copy_file(entry.path(), dir_.path() / "scenes" / entry.path().filename());
    // Has to come after the game's scenes: here a fixture overwrites a scene of the same name,
    // whereas the loop above would throw on a file already there.
    for (const auto& entry : fs::directory_iterator(fs::path(SALON_GAME_FIXTURES) / "scenes"))
        fs::copy_file(entry.path(), dir_.path() / "scenes" / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
}

FixtureContent::~FixtureContent() = default;

void FixtureContent::addScene(const std::string& name, const std::string& json) const {
    const fs::path file = dir_.path() / "scenes" / (name + ".json");
    // Removing a file that does not exist is no error, so new names work too. The temporary stream
    // below closes at the end of its statement, so the file is complete on return.
    fs::remove(file);
    std::ofstream(file) << json;
}

void FixtureContent::editScene(const std::string& name, const std::function<void(nlohmann::json&)>& edit) const {
    // Starts from the game's own file, not from the copy in this directory, so a second edit of
    // the same scene drops the first.
    nlohmann::json scene = nlohmann::json::parse(gameScene(name));
    edit(scene);
    addScene(name, scene.dump());
}

std::string FixtureContent::gameScene(const std::string& name) {
    // A file that cannot be opened gives empty text, on which editScene's parse throws.
    std::ifstream in(fs::path(SALON_CONTENT_DIR) / "scenes" / (name + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

apps::SessionOptions FixtureContent::options(std::string adsMode) const {
    apps::SessionOptions o;
    o.contentDirectory = dir_.path();
    o.adsMode = std::move(adsMode);
    o.extraRegistration = registerFixtures;
    return o;
}

}  // namespace game::testing
