// The camera of every activity and the photo album, through the real
// salon-driver on a data directory of the test's: each activity's committed
// playthrough with the camera tapped before its way out keeps one picture,
// which the album then shows first; the album's own playthrough
// (game/tests/scripts/album.txt: 25 pictures, pages of four, a picture full
// screen, a long press); and storage that refuses, which changes nothing but
// the picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/png_writer.h"
#include "driver_run.h"
#include "engine/photo_album.h"
#include "testkit/temp_dir.h"

namespace game {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The playthrough with the camera dumped and tapped just before its last
// tap (the way out of the activity).
std::string withCamera(const std::string& script) {
    const size_t last = script.rfind("\ntap ");
    EXPECT_NE(last, std::string::npos);
    return script.substr(0, last + 1) + "dump camerabtn\ntap camerabtn\nwait 1\n" + script.substr(last + 1);
}

std::vector<json> dumpsOf(const testing::DriverRun& run, const std::string& name) {
    std::vector<json> out;
    for (const json& s : run.of("state"))
        if (s["name"] == name) out.push_back(s);
    return out;
}

// What a tile or the full view shows: the picture's file, or "" when it is hidden.
std::string shows(const json& state) {
    if (!state["active"].get<bool>()) return "";
    const std::string sprite = state["sprite"];
    const size_t slash = sprite.find('/'), hash = sprite.find('#');
    return sprite.substr(slash + 1, hash - slash - 1);
}

const char* const kOpenAlbum = "wait 1\ntap albumbtn\nuntil-scene AlbumScene 5\nwait 1.5\n";

struct Activity {
    const char* name;
    const char* script;
    const char* scene;
};

void PrintTo(const Activity& a, std::ostream* out) { *out << a.name; }

class CameraAtTheEnd : public ::testing::TestWithParam<Activity> {};

TEST_P(CameraAtTheEnd, KeepsAPictureThatTheAlbumShowsFirst) {
    const Activity& a = GetParam();
    testkit::TempDir data("salon-camera");
    // A picture kept before: the new one goes before it.
    apps::IndexedImage older{2, 3, std::vector<std::uint8_t>(6, 0), {{10, 20, 30}}};
    fs::create_directories(data / "photos");
    const std::string olderPng = apps::encodePng(older);
    data.write("photos/photo-000001.png", olderPng);

    const testing::DriverRun play =
        testing::runDriver(withCamera(testing::committedScript(a.script)),
                           {"--scene", a.scene, "--ads", "none", "--data-dir", data.path().string()});
    ASSERT_EQ(play.exitCode, 0) << play.err;
    const std::vector<json> camera = dumpsOf(play, "camerabtn");
    ASSERT_EQ(camera.size(), 1u);
    EXPECT_TRUE(camera[0]["renderer"].get<bool>()) << "the look is done: the camera shows";
    const std::vector<json> photos = play.of("photo");
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0]["file"], "photo-000002.png");
    EXPECT_EQ(photos[0]["width"], "720") << "the view of the driver's 720 x 1080 screen";
    EXPECT_EQ(photos[0]["height"], "1080");
    const fs::path file = data / "photos/photo-000002.png";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(photos[0]["bytes"], std::to_string(fs::file_size(file)));
    int w = 0, h = 0;
    std::string problem;
    EXPECT_TRUE(engine::PhotoAlbum::checkPng(testkit::readFile(file), w, h, problem)) << problem;
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 1080);
    EXPECT_EQ(play.of("scene").back()["name"], "SelectionScene") << "the way out still works";

    const testing::DriverRun album =
        testing::runDriver(std::string(kOpenAlbum) + "dump tile1\ndump tile2\ndump tile3\n",
                           {"--ads", "none", "--data-dir", data.path().string()});
    ASSERT_EQ(album.exitCode, 0) << album.err;
    ASSERT_EQ(album.of("state").size(), 3u);
    EXPECT_EQ(shows(album.of("state")[0]), "photo-000002.png");
    EXPECT_EQ(shows(album.of("state")[1]), "photo-000001.png");
    EXPECT_EQ(shows(album.of("state")[2]), "");
}

INSTANTIATE_TEST_SUITE_P(Activities, CameraAtTheEnd,
                         ::testing::Values(Activity{"Spa", "spa.txt", "SpaScene"},
                                           Activity{"Makeup", "makeup.txt", "MakeupScene"},
                                           Activity{"Dressup", "dressup.txt", "MainScene"},
                                           Activity{"Ponytail", "hairstyle1.txt", "HairSelectionScene"},
                                           Activity{"Braids", "hairstyle2.txt", "HairSelectionScene"},
                                           Activity{"Bun", "hairstyle3.txt", "HairSelectionScene"},
                                           Activity{"Curls", "hairstyle4.txt", "HairSelectionScene"}),
                         [](const ::testing::TestParamInfo<Activity>& info) { return info.param.name; });

// Before the look is done the camera is not there, and a tap where it will
// be keeps nothing.
TEST(CameraBeforeTheLook, IsHiddenAndKeepsNothing) {
    const struct { const char* scene; } scenes[] = {{"SpaScene"}, {"MakeupScene"}, {"HairStyleScene1"}};
    for (const auto& s : scenes) {
        testkit::TempDir data("salon-camera");
        const testing::DriverRun run =
            testing::runDriver("wait 5\ndump camerabtn\ntap camerabtn\nwait 1\n",
                               {"--scene", s.scene, "--ads", "none", "--data-dir", data.path().string()});
        ASSERT_EQ(run.exitCode, 0) << s.scene << run.err;
        ASSERT_EQ(dumpsOf(run, "camerabtn").size(), 1u);
        EXPECT_FALSE(dumpsOf(run, "camerabtn")[0]["renderer"].get<bool>()) << s.scene;
        EXPECT_TRUE(run.of("photo").empty()) << s.scene;
        EXPECT_FALSE(fs::exists(data / "photos")) << s.scene;
    }
}

// A broken file among the pictures (cut short, as a disk that failed might
// leave one) is left out of the album with one line naming it; the rest show.
TEST(AlbumOnDisk, ABrokenPictureIsSkippedWithALogLine) {
    testkit::TempDir data("salon-album");
    const std::string png = apps::encodePng({2, 3, std::vector<std::uint8_t>(6, 0), {{10, 20, 30}}});
    data.write("photos/photo-000001.png", png);
    data.write("photos/photo-000002.png", png.substr(0, png.size() / 2));
    data.write("photos/photo-000003.png", png);
    const testing::DriverRun album =
        testing::runDriver(std::string(kOpenAlbum) + "dump tile1\ndump tile2\ndump tile3\n",
                           {"--ads", "none", "--data-dir", data.path().string()});
    ASSERT_EQ(album.exitCode, 0) << album.err;
    ASSERT_EQ(album.of("state").size(), 3u);
    EXPECT_EQ(shows(album.of("state")[0]), "photo-000003.png");
    EXPECT_EQ(shows(album.of("state")[1]), "photo-000001.png");
    EXPECT_EQ(shows(album.of("state")[2]), "");
    const std::string line =
        "photo: " + (data / "photos/photo-000002.png").string() + " is skipped: cut short (no end chunk)";
    EXPECT_TRUE(album.hasLog(line)) << line;
    EXPECT_EQ(album.log(line)["level"], "error");
}

// The album's playthrough, as QA reads it (game/tests/scripts/album.md).
class AlbumPlaythrough : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data_ = new testkit::TempDir("salon-album");
        run_ = new testing::DriverRun(
            testing::runDriver(testing::committedScript("album.txt"), {"--data-dir", data_->path().string()}));
    }
    static void TearDownTestSuite() {
        delete run_;
        delete data_;
    }
    static std::vector<std::string> showing(const std::string& name) {
        std::vector<std::string> out;
        for (const json& s : dumpsOf(*run_, name)) out.push_back(shows(s));
        return out;
    }
    static std::vector<bool> active(const std::string& name) {
        std::vector<bool> out;
        for (const json& s : dumpsOf(*run_, name)) out.push_back(s["active"].get<bool>());
        return out;
    }
    static testkit::TempDir* data_;
    static testing::DriverRun* run_;
};
testkit::TempDir* AlbumPlaythrough::data_ = nullptr;
testing::DriverRun* AlbumPlaythrough::run_ = nullptr;

std::string photo(int n) { return engine::PhotoAlbum::fileName(static_cast<std::uint64_t>(n)); }

TEST_F(AlbumPlaythrough, Plays) {
    EXPECT_EQ(run_->exitCode, 0) << run_->err;
    EXPECT_EQ(run_->of("scene").back()["name"], "MainScene");
    EXPECT_TRUE(run_->of("error").empty());
}

// 25 taps of the camera a flash apart keep 25 pictures, numbered in order;
// the tap during the first flash keeps none. Each is the shutter and the sparkle.
TEST_F(AlbumPlaythrough, EveryTapAFlashApartKeepsOnePicture) {
    const std::vector<json> photos = run_->of("photo");
    ASSERT_EQ(photos.size(), 25u);
    for (int k = 0; k < 25; ++k) EXPECT_EQ(photos[static_cast<size_t>(k)]["file"], photo(k + 1));
    int shutters = 0, sparkles = 0;
    for (const json& e : run_->of("sound")) shutters += e["name"] == "camerabtn" && e["op"] == "play" ? 1 : 0;
    for (const json& e : run_->of("particles"))
        sparkles += e["name"] == "Spiral_02.1.2 Fairydust" && e["op"] == "play" && e["f"] == photos[0]["f"] ? 1 : 0;
    EXPECT_EQ(shutters, 25);
    EXPECT_EQ(sparkles, 1) << "the sparkle with the first picture";
    const std::vector<json> flash = dumpsOf(*run_, "photoflash");
    ASSERT_EQ(flash.size(), 2u);
    EXPECT_TRUE(flash[0]["active"].get<bool>());
    EXPECT_GT(flash[0]["color"][3].get<float>(), 0.0f);
    EXPECT_LT(flash[0]["color"][3].get<float>(), 1.0f) << "fading";
    EXPECT_FALSE(flash[1]["active"].get<bool>()) << "gone half a second later";
}

// The newest 24 stay on the disk: the first is gone.
TEST_F(AlbumPlaythrough, TheNewest24AreKept) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(*data_ / "photos")) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 24u);
    EXPECT_EQ(files.front(), photo(2));
    EXPECT_EQ(files.back(), photo(25));
}

// Empty, the album shows the empty frame and nothing else; then four tiles
// a page, newest first, the arrows where there is a page to go to.
TEST_F(AlbumPlaythrough, ShowsTheNewestFirstInPagesOfFour) {
    EXPECT_EQ(active("empty"), (std::vector<bool>{true, false}));
    const std::vector<std::string> tile1 = showing("tile1");
    EXPECT_EQ(tile1, (std::vector<std::string>{"", photo(25), photo(21), photo(5), photo(9)}));
    EXPECT_EQ(showing("tile2"), (std::vector<std::string>{photo(24)}));
    EXPECT_EQ(showing("tile3"), (std::vector<std::string>{photo(23)}));
    EXPECT_EQ(showing("tile4"), (std::vector<std::string>{photo(22), photo(2)}));
    // empty album; page 1; page 2
    EXPECT_EQ(active("prevbtn"), (std::vector<bool>{false, false, true}));
    // empty album; page 1; the last page (6: pictures 5 to 2)
    EXPECT_EQ(active("nextbtn"), (std::vector<bool>{false, true, false}));
}

// A tap on a tile shows it full screen; the back key and the house go back
// to the tiles; a long press is for a grown-up (the driver hands nothing
// out: its log says where the file is, and the release opens the picture).
TEST_F(AlbumPlaythrough, APictureFullScreenAndBack) {
    EXPECT_EQ(showing("full"), (std::vector<std::string>{photo(8), "", photo(9), "", photo(7)}));
    const std::string offered = "photo: the picture is the file " + (*data_ / "photos" / photo(7)).string();
    EXPECT_TRUE(run_->hasLog(offered)) << offered;
}

// Storage that refuses the picture (the album's directory cannot be made):
// the flash, the shutter and the sparkle as ever, one line in the log, and
// the rest of the trace exactly as with a picture kept.
TEST(CameraStorage, RefusedIsToldAndChangesNothingElse) {
    const std::string script =
        "tap playbtn\nuntil-scene SelectionScene 10\ntap dressup_btn\nuntil-scene DressupScene 10\nwait 4.5\n"
        "tap camerabtn\nwait 0.1\ndump photoflash\nwait 1\ntap camerabtn\nwait 1\ntap homebtn\n"
        "until-scene SelectionScene 10\n";
    testkit::TempDir kept("salon-camera"), refused("salon-camera");
    refused.write("photos", "a file where the pictures' directory would be");
    const testing::DriverRun a = testing::runDriver(script, {"--data-dir", kept.path().string()});
    const testing::DriverRun b = testing::runDriver(script, {"--data-dir", refused.path().string()});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(a.of("photo").size(), 2u);
    EXPECT_TRUE(b.of("photo").empty());
    std::vector<json> rest, told;
    for (const json& e : a.events)
        if (e["ev"] != "photo") rest.push_back(e);
    std::vector<json> restB;
    for (const json& e : b.events) {
        const bool line =
            e["ev"] == "log" && e["msg"].get<std::string>().rfind("photo: the picture could not be kept", 0) == 0;
        (line ? told : restB).push_back(e);
    }
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0]["level"], "error");
    EXPECT_NE(told[0]["msg"].get<std::string>().find("the pictures kept are as they were"), std::string::npos)
        << told[0]["msg"];
    EXPECT_EQ(rest, restB);
}

}  // namespace
}  // namespace game
