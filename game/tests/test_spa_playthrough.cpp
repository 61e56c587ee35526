// The spa played from its first frame to the activity selection by the
// committed driver script (game/tests/scripts/spa.txt), on the real scene
// file, through the driver binary. The trace is QA's contract (documented in
// game/tests/scripts/spa.md): the stations' log lines in order, a sparkle
// for every station at its documented delay, each station opening in turn,
// the painted colour and the way out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver_run.h"
#include "trace_moves.h"

namespace game {
namespace {

using testing::DriverRun;

// --- values written out -------------------------------------------------------------------
//
// The moments of the spa, read from the trace: the frame of each station's
// signal (its first log line or sound), from which the tables below count.
struct Moments {
    std::int64_t water = -1;         // W: the 18th mark ("done2222")
    std::int64_t placed = -1;        // P: the shampoo's first drag frame on the head (the frame after its press)
    std::int64_t lathered = -1;      // L: "funchk2"
    std::int64_t rinsed = -1;        // R: the 35th rinsed bubble (its "shower_snd" play)
    std::int64_t conditioned = -1;   // C: the conditioner's drag frame on the hair (the frame after its press)
    std::int64_t dryerLetGo = -1;    // the dryer released ("Dryer_snd" stop)
    std::int64_t dried = -1;         // D: "alpha_chkkk"
    std::int64_t colourTapped = -1;  // T: "btnchk"
    std::int64_t colourChosen = -1;  // K: the click after the colour button's
    std::int64_t painted = -1;       // F: "colochk"
};

// The script is long (about 78 s of play); it runs once for the suite.
class SpaPlaythrough : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = new DriverRun(testing::runDriver(testing::committedScript("spa.txt"), {"--scene", "SpaScene"}));
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    static const DriverRun& run() { return *run_; }

    // The frames of the log lines with that text.
    static std::vector<std::int64_t> logFrames(const std::string& message) {
        std::vector<std::int64_t> out;
        for (const auto& e : run().of("log"))
            if (e["msg"] == message) out.push_back(e["f"]);
        return out;
    }
    static std::int64_t firstLog(const std::string& message) {
        const auto frames = logFrames(message);
        return frames.empty() ? -1 : frames.front();
    }
    // The "state" event of the script's (first) dump of that object.
    static nlohmann::json dumped(const std::string& name) {
        for (const auto& e : run().of("state"))
            if (e["name"] == name) return e;
        return {};
    }
    // The script's last dump of that object at or before frame f.
    static nlohmann::json dumpedBy(const std::string& name, std::int64_t f) {
        nlohmann::json out;
        for (const auto& e : run().of("state"))
            if (e["name"] == name && e["f"] <= f) out = e;
        return out;
    }
    // The frame the activity selection loaded.
    static std::int64_t firstSelection() {
        for (const auto& e : run().of("scene"))
            if (e["name"] == "SelectionScene") return e["f"];
        return std::numeric_limits<std::int64_t>::max();
    }
    static std::vector<std::int64_t> soundFrames(const std::string& name, const std::string& op) {
        std::vector<std::int64_t> out;
        for (const auto& e : run().of("sound"))
            if (e["name"] == name && e["op"] == op) out.push_back(e["f"]);
        return out;
    }

    static Moments moments() {
        Moments m;
        m.water = firstLog("done2222");
        m.lathered = firstLog("funchk2");
        m.dried = firstLog("alpha_chkkk");
        m.colourTapped = firstLog("btnchk");
        m.painted = firstLog("colochk");
        for (const auto f : soundFrames("Clik_snd", "play"))
            if (m.placed < 0 && f > m.water) m.placed = f + 1;
        if (const auto r = soundFrames("shower_snd", "play"); !r.empty()) m.rinsed = r.back();
        for (const auto& e : run().of("particles"))
            if (m.conditioned < 0 && e["name"] == "Particle_1" && e["op"] == "play")
                m.conditioned = e["f"].get<std::int64_t>() + 1;
        if (const auto d = soundFrames("Dryer_snd", "stop"); !d.empty()) m.dryerLetGo = d.front();
        for (const auto f : soundFrames("clicksnd", "play"))
            if (m.colourChosen < 0 && f > m.colourTapped) m.colourChosen = f;
        return m;
    }
    // The script's dumps of one object, in order.
    static std::vector<nlohmann::json> dumps(const std::string& name) {
        std::vector<nlohmann::json> out;
        for (const auto& e : run().of("state"))
            if (e["name"] == name) out.push_back(e);
        return out;
    }

private:
    static inline DriverRun* run_ = nullptr;
};

TEST_F(SpaPlaythrough, ReachesTheSelectionWithoutAFault) {
    ASSERT_EQ(run().exitCode, 0);
    for (const auto& e : run().of("error")) ADD_FAILURE() << e["msg"];
    for (const auto& e : run().of("log"))
        if (e["level"] != "info") ADD_FAILURE() << e["level"] << ": " << e["msg"];
    const auto scenes = run().of("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["name"], "SpaScene");
    EXPECT_EQ(scenes[1]["name"], "SelectionScene");
    // One interstitial, at the start; the next button leaves without one.
    const auto ads = run().of("ads");
    ASSERT_EQ(ads.size(), 2u);  // the spa's interstitial, then the selection's banner
    EXPECT_EQ(ads[0]["call"], "Show_Interstatial");
    EXPECT_EQ(ads[0]["f"], 1);
    EXPECT_EQ(ads[1]["call"], "ShowBanner");
    EXPECT_EQ(ads[1]["f"], scenes[1]["f"].get<std::int64_t>() + 1);
}

TEST_F(SpaPlaythrough, TheStationsCloseInOrder) {
    // The sensors start with the scene.
    for (const char* start : {"maskingggg", "shampoomaskkk", "showewrchk"}) EXPECT_EQ(firstLog(start), 1) << start;
    const std::vector<std::string> chain{"done2222", "funchk2", "funchck", "alpha_chkkk", "btnchk", "colochk"};
    std::int64_t previous = 1;
    for (const std::string& line : chain) {
        SCOPED_TRACE(line);
        ASSERT_EQ(logFrames(line).size(), 1u);
        EXPECT_GE(firstLog(line), previous);
        previous = firstLog(line);
    }
    EXPECT_EQ(firstLog("funchk2"), firstLog("funchck"));  // move2 starts showerwork, then writes its line
    // Every mark, bubble and rinse counted once.
    EXPECT_EQ(logFrames("maskingggg11111").size(), 18u);
    EXPECT_EQ(logFrames("funchk3").size(), 18u);
    EXPECT_EQ(logFrames("coliderchck").size(), 35u);
    EXPECT_EQ(soundFrames("shampoobubbles_snd", "play").size(), 35u);
    EXPECT_EQ(soundFrames("shower_snd", "play").size(), 35u);
    // 20 hits rinse a bubble; every hit in the trace is on a bubble.
    EXPECT_EQ(logFrames("bubblllll").size(), 35u * 20u);
    EXPECT_EQ(logFrames("showewrchk22").size(), 35u * 20u);
}

TEST_F(SpaPlaythrough, EveryStationPlaysTheSparkleAtItsDelay) {
    std::vector<std::int64_t> sparkles;
    for (const auto& e : run().of("particles"))
        if (e["name"] == "Spiral_02.1.2 Fairydust" && e["op"] == "play") sparkles.push_back(e["f"]);
    ASSERT_EQ(sparkles.size(), 7u);
    EXPECT_EQ(sparkles[0], firstLog("done2222") + 120);  // bottelwork, 2 s after the 18th mark
    EXPECT_EQ(sparkles[2], firstLog("funchk2") + 120);   // showerwork, 2 s after the lather
    const auto rinses = soundFrames("shower_snd", "play");
    EXPECT_EQ(sparkles[3], rinses.back() + 120);            // condinrwork, 2 s after the 35th rinse
    EXPECT_EQ(sparkles[5], firstLog("alpha_chkkk") + 300);  // drywork, 5 s after the drops faded
    EXPECT_EQ(sparkles[6], firstLog("colochk"));            // the colour painted in
    // The pouring sound runs from the tip-over to the last dollop + 2 s; the
    // sparkle of workshampo comes with its end.
    const auto pour = soundFrames("Water Drop_snd", "play");
    ASSERT_EQ(pour.size(), 1u);
    EXPECT_EQ(soundFrames("Water Drop_snd", "stop").back(), pour[0] + 300);
    EXPECT_EQ(sparkles[1], pour[0] + 300);
    // partiwork's sparkle, 5 s after the conditioner touched the hair; the
    // drying opens 2 s later and the drops (made very wet by the shower) fade.
    EXPECT_GT(sparkles[4], sparkles[3]);
    EXPECT_GT(firstLog("alpha_chkkk"), sparkles[4] + 120);
}

TEST_F(SpaPlaythrough, EachStationOpensInTurn) {
    // The bottle was locked by its 18th mark while still held, and stays put.
    const nlohmann::json bottle = dumped("waterbotle");
    EXPECT_FALSE(bottle["collider"]["enabled"]);
    for (const auto& b : bottle["behaviours"]) EXPECT_NE(b["type"], "Drag");
    // Then each glow shows when its station opens: sprite and pulse.
    for (const char* glow : {"ShampooGlow", "showerGlow", "ConditionerGlow", "dryerGlow"}) {
        SCOPED_TRACE(glow);
        const nlohmann::json g = dumpedBy(glow, firstLog("alpha_chkkk"));
        ASSERT_FALSE(g.is_null());
        EXPECT_TRUE(g["renderer"]);
        EXPECT_TRUE(g["behaviours"][0]["enabled"]);
    }
    const nlohmann::json hand = dumpedBy("hand", firstLog("funchk2"));
    EXPECT_NEAR(hand["pos"][0].get<double>(), -1.6, 1e-4);
    EXPECT_NEAR(hand["pos"][1].get<double>(), 2.7, 1e-4);
    EXPECT_TRUE(dumpedBy("colorbtn", firstLog("btnchk"))["button"]["enabled"]);
    // The chosen colour (the third, mint) painted in: 201 frames of 0.005.
    const nlohmann::json hair = dumped("hair1");
    EXPECT_EQ(hair["sprite"], "spa/hair_mint.svg");
    EXPECT_GE(hair["color"][3].get<double>(), 1.0);
}

TEST_F(SpaPlaythrough, TheNextButtonLeavesTwoSecondsLater) {
    std::int64_t click = -1;
    for (const auto& e : run().of("sound"))
        if (e["name"] == "clicksnd" && e["op"] == "play") click = e["f"];  // the last click is the next button's
    const auto requests = run().of("scene-request");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back()["name"], "SelectionScene");
    EXPECT_EQ(requests.back()["f"].get<std::int64_t>(), click + 120);
}

// Every position, turn and scale the spa's stations move a tool, a grid or
// the colour button to, with its time: each move is dumped by the script as
// it starts, on its way and as it arrives, and every dump must lie on the
// move's curve at its frame.
TEST_F(SpaPlaythrough, EveryMoveGoesWhereAndAsFastAsItShould) {
    const Moments m = moments();
    ASSERT_GT(m.water, 0);
    ASSERT_GT(m.placed, 0);
    ASSERT_GT(m.lathered, 0);
    ASSERT_GT(m.dryerLetGo, 0);
    ASSERT_GT(m.dried, 0);
    ASSERT_GT(m.colourTapped, 0);
    ASSERT_GT(m.colourChosen, 0);
    ASSERT_GT(m.painted, 0);
    const double K = testing::kAxisKept;
    using testing::Curve;
    const std::vector<testing::TraceMove> moves{
        {"the bottle goes aside, 2 s after the 18th mark", "waterbotle", "pos", m.water + 120, 60, {-2.83, 0.04, 0}},
        {"the shampoo lands on the head (default time and easing)",
         "Shampoo",
         "pos",
         m.placed,
         60,
         {-0.52, 2.94, K},
         Curve::OutExpo,
         m.placed + 420},
        {"the shampoo tips over, 2 s later, at 200 degrees a second",
         "Shampoo",
         "rot",
         m.placed + 120,
         27,
         {K, K, -90},
         Curve::Linear,
         m.placed + 300},
        {"the shampoo rights itself with the third dollop", "Shampoo", "rot", m.placed + 300, 27, {K, K, 0}},
        {"the shampoo goes aside, 2 s after the third dollop", "Shampoo", "pos", m.placed + 420, 60, {-2.81, -1.38, K}},
        {"the hand comes in, 1 s after the shampoo goes aside",
         "hand",
         "pos",
         m.placed + 480,
         60,
         {-1.6, 2.7, K},
         Curve::Linear,
         m.lathered},
        {"the hand leaves, 2 s after the lather", "hand", "pos", m.lathered + 120, 60, {-4.35, 2.7, K}},
        {"the colour button pulses, 5 s after the drops faded",
         "colorbtn",
         "scale",
         m.dried + 300,
         30,
         {1, 0.8, 1},
         Curve::PingPong,
         m.colourTapped},
        {"the colour button stops pulsing when tapped (default easing)",
         "colorbtn",
         "scale",
         m.colourTapped,
         60,
         {1, 1, 1},
         Curve::Linear,
         testing::kForever,
         true},
        {"the colour grid slides in", "hair_grid", "local", m.colourTapped, 60, {0, -414, K}},
        {"its colours slide in 1 s later, over 2 s", "contanier", "local", m.colourTapped + 60, 120, {2860, -10, K}},
        {"the brush comes in with a colour",
         "bushes",
         "local",
         m.colourChosen,
         60,
         {1.29, -1.7, K},
         Curve::Linear,
         m.colourChosen + 61},
        {"the brush leaves when the colour is painted in", "bushes", "local", m.painted, 60, {5.04, -1.7, K}},
    };
    for (const testing::TraceMove& move : moves) testing::expectMove(run().of("state"), move);

    // The dryer's release pulse: to (1.2, 1.2, 1) over 1 s and back, linear,
    // from its release; paused where it was when the drops had faded.
    const double leg = static_cast<double>(m.dried - 1 - m.dryerLetGo) / 60.0;
    const double paused = 1.0 + 0.2 * testing::eased(testing::Curve::PingPong, leg);
    int seen = 0;
    for (const nlohmann::json& d : dumps("dryer")) {
        if (d["f"] < m.dried) continue;
        ++seen;
        EXPECT_NEAR(d["scale"][0].get<double>(), paused, 1e-4) << "the dryer's pulse, paused, at frame " << d["f"];
        EXPECT_NEAR(d["scale"][2].get<double>(), 1.0, 1e-6) << "the dryer's pulse keeps z";
    }
    EXPECT_GE(seen, 2) << "the script no longer dumps the dryer after the drops faded";
}

// What is shown and switched on at which moment: the dollops poured 1 s
// apart, the conditioner locked 5 s after it touched the hair, the drying
// opened 2 s after that, the colour button live 5 s after the drops faded.
TEST_F(SpaPlaythrough, EveryStationSwitchesAtItsMoment) {
    const Moments m = moments();
    ASSERT_GT(m.placed, 0);
    ASSERT_GT(m.conditioned, 0);
    struct Switch {
        std::string what;
        std::string name;
        std::vector<std::string> path;  // into the dump
        std::int64_t at;                // on from this frame
        std::int64_t from;              // dumps from this frame on are checked
    };
    const std::vector<Switch> table{
        {"the first dollop, 3 s after the shampoo landed", "shampo1", {"renderer"}, m.placed + 180, m.placed},
        {"the second dollop, 1 s later", "shampo2", {"renderer"}, m.placed + 240, m.placed},
        {"the third dollop, 1 s later", "shampo3", {"renderer"}, m.placed + 300, m.placed},
        {"the conditioner locked 5 s after it touched the hair",
         "Conditioner",
         {"collider", "enabled"},
         m.conditioned + 300,
         m.conditioned},
        {"the dryer's glow 7 s after the conditioner touched the hair",
         "dryerGlow",
         {"renderer"},
         m.conditioned + 420,
         m.conditioned},
        {"the colour button live 5 s after the drops faded", "colorbtn", {"button", "enabled"}, m.dried + 300, m.dried},
    };
    for (const Switch& s : table) {
        SCOPED_TRACE(s.what);
        bool before = false, after = false;
        for (const nlohmann::json& d : dumps(s.name)) {
            const std::int64_t f = d["f"];
            if (f < s.from) continue;
            nlohmann::json v = d;
            for (const std::string& key : s.path) v = v[key];
            const bool on = f >= s.at;
            // The lock switches a collider off; everything else comes on.
            EXPECT_EQ(v.get<bool>(), s.path[0] == "collider" ? !on : on) << s.name << " at frame " << f;
            (on ? after : before) = true;
        }
        EXPECT_TRUE(before && after) << "the script no longer dumps " << s.name << " on both sides of frame " << s.at;
    }
    // The conditioner's drag frame on the hair stops the click; the pouring
    // sound comes with the tip-over, 2 s after the shampoo landed.
    EXPECT_EQ(soundFrames("Clik_snd", "stop").size() > 0, true);
    bool stopped = false;
    for (const auto f : soundFrames("Clik_snd", "stop")) stopped = stopped || f == m.conditioned;
    EXPECT_TRUE(stopped) << "\"Clik_snd\" stopped by the conditioner's frame in its zone";
    const auto pour = soundFrames("Water Drop_snd", "play");
    ASSERT_EQ(pour.size(), 1u);
    EXPECT_EQ(pour[0], m.placed + 120) << "the shampoo tips over and pours 2 s after it landed";
    // A sparkle closes every station, each at its own delay.
    std::vector<std::int64_t> sparkles;
    for (const auto& e : run().of("particles"))
        if (e["name"] == "Spiral_02.1.2 Fairydust" && e["op"] == "play") sparkles.push_back(e["f"]);
    EXPECT_EQ(sparkles, (std::vector<std::int64_t>{m.water + 120, m.placed + 420, m.lathered + 120, m.rinsed + 120,
                                                   m.conditioned + 300, m.dried + 300, m.painted}))
        << "the sparkles of bottelwork, workshampo, showerwork, condinrwork, partiwork, drywork and the brush";
}

// Every log line of the spa, by the tool or sensor that writes it and when:
// a line changed, lost or written by another tool shows by its text.
TEST_F(SpaPlaythrough, EveryLineIsWrittenByItsOwnToolAtItsMoment) {
    const Moments m = moments();
    ASSERT_GT(m.water, 0);
    ASSERT_GT(m.lathered, 0);
    ASSERT_GT(m.rinsed, 0);
    struct Line {
        std::string text;
        std::string by;
        std::int64_t from, to;  // every one of them is in [from, to]
        size_t least, most;
    };
    const std::int64_t end = std::numeric_limits<std::int64_t>::max();
    const std::vector<Line> table{
        {"maskingggg", "the water sensor's start", 1, 1, 1, 1},
        {"shampoomaskkk", "the lather sensor's start", 1, 1, 1, 1},
        {"showewrchk", "the rinse sensor's start", 1, 1, 1, 1},
        // Two contacts fill a mark: at least 36 for 18 marks.
        {"working well", "the water and the lather sensors, on a mark or bubble", 1, m.lathered, 36 + 70, end},
        {"maskingggg11111", "the water sensor, a full mark", 1, m.water, 18, 18},
        {"done2222", "the water sensor, the 18th mark", m.water, m.water, 1, 1},
        {"funchk2", "showerwork, at once", m.lathered, m.lathered, 1, 1},
        {"funchck", "move2, after starting showerwork", m.lathered, m.lathered, 1, 1},
        {"funchk3", "showerwork, a water mark going", m.lathered + 180, m.lathered + 180, 18, 18},
        {"coliderchck", "showerwork, a bubble made solid", m.lathered + 180, m.lathered + 180, 35, 35},
        // 20 hits of 0.05 rinse a bubble from 1; the script's shower hits only bubbles.
        {"showewrchk22", "the rinse sensor, any hit", m.lathered + 180, m.rinsed, 700, 700},
        {"bubblllll", "the rinse sensor, a hit on a bubble", m.lathered + 180, m.rinsed, 700, 700},
        {"alpha_chkkk", "the drying fade, done", m.dried, m.dried, 1, 1},
        {"btnchk", "the colour button", m.colourTapped, m.colourTapped, 1, 1},
        {"colochk", "the brush, the colour painted in", m.painted, m.painted, 1, 1},
    };
    std::map<std::string, const Line*> byText;
    for (const Line& l : table) byText[l.text] = &l;
    std::map<std::string, size_t> counts;
    std::int64_t waterContacts = 0, latherContacts = 0;
    for (const auto& e : run().of("log")) {
        if (e["f"] > firstSelection()) break;
        const std::string text = e["msg"];
        const auto it = byText.find(text);
        if (it == byText.end()) {
            ADD_FAILURE() << "a line no tool of the spa writes: \"" << text << "\" at frame " << e["f"];
            continue;
        }
        ++counts[text];
        const std::int64_t f = e["f"];
        EXPECT_TRUE(f >= it->second->from && f <= it->second->to)
            << "\"" << text << "\" (" << it->second->by << ") at frame " << f << ", not in [" << it->second->from
            << ", " << it->second->to << "]";
        if (text == "working well") (f <= m.water ? waterContacts : latherContacts) += 1;
    }
    for (const Line& l : table) {
        EXPECT_GE(counts[l.text], l.least) << "\"" << l.text << "\" (" << l.by << ")";
        EXPECT_LE(counts[l.text], l.most) << "\"" << l.text << "\" (" << l.by << ")";
    }
    EXPECT_GE(waterContacts, 36) << "\"working well\" of the water sensor";
    EXPECT_GE(latherContacts, 70) << "\"working well\" of the lather sensor";
}

// Each tool's own sounds and particles, in the order they start or stop, in
// the frame it is pressed, dragged or let go: written out per tool, so that a
// tool that stops (or starts) one of them shows by its name. (The hand and
// the brush have none; the bottle and the shampoo are locked while held and
// are not let go.)
TEST_F(SpaPlaythrough, EachToolStartsAndStopsItsOwnSoundsAndParticles) {
    // The frame after the script's last dump of the tool's glow: the press.
    const auto pressOf = [](const std::string& glow, std::int64_t by) {
        return dumpedBy(glow, by)["f"].get<std::int64_t>() + 1;
    };
    const Moments m = moments();
    ASSERT_GT(m.conditioned, 0);
    ASSERT_GT(m.dryerLetGo, 0);
    struct Frame {
        std::string what;
        std::int64_t frame;
        std::vector<std::string> effects;  // "sound NAME play", "particles NAME stop", in order
    };
    const std::int64_t dryerPress = pressOf("dryerGlow", m.dryerLetGo);
    const std::vector<Frame> table{
        {"the bottle pressed", 1, {"sound Clik_snd play"}},
        {"the shampoo pressed", m.placed - 1, {"sound Clik_snd play"}},
        {"the shower pressed",
         pressOf("showerGlow", m.rinsed),
         {"particles shower_particl play", "sound Clik_snd play"}},
        {"the conditioner pressed", m.conditioned - 1, {"particles Particle_1 play", "sound Clik_snd play"}},
        {"the conditioner in its zone", m.conditioned, {"sound Clik_snd stop"}},
        {"the conditioner let go", m.conditioned + 1, {"particles Particle_1 stop"}},
        {"the dryer pressed",
         dryerPress,
         {"particles SteamMobile_p play", "sound Dryer_snd play", "sound Clik_snd play"}},
        {"the dryer dragged", dryerPress + 1, {"sound Clik_snd stop"}},
        {"the dryer let go", m.dryerLetGo, {"particles SteamMobile_p stop", "sound Dryer_snd stop"}},
    };
    for (const Frame& f : table) {
        std::vector<std::string> got;
        for (const auto& e : run().events)
            if (e["f"] == f.frame && (e["ev"] == "sound" || e["ev"] == "particles"))
                got.push_back(e["ev"].get<std::string>() + " " + e["name"].get<std::string>() + " " +
                              e["op"].get<std::string>());
        EXPECT_EQ(got, f.effects) << f.what << " (frame " << f.frame << ")";
    }
    // The dryer stops the click on every drag frame; the shower's let-go
    // stops its particles and its sound together.
    size_t clicks = 0;
    for (const auto f : soundFrames("Clik_snd", "stop")) clicks += f > dryerPress && f < m.dryerLetGo ? 1 : 0;
    EXPECT_EQ(clicks, static_cast<size_t>(m.dryerLetGo - dryerPress - 1))
        << "\"Clik_snd\" stopped by every drag frame of the dryer";
    std::vector<std::int64_t> particlesOff;
    for (const auto& e : run().of("particles"))
        if (e["name"] == "shower_particl" && e["op"] == "stop") particlesOff.push_back(e["f"]);
    ASSERT_EQ(particlesOff.size(), 1u) << "the shower let go once";
    const auto showerOff = soundFrames("shower_snd", "stop");
    EXPECT_NE(std::find(showerOff.begin(), showerOff.end(), particlesOff[0]), showerOff.end())
        << "the shower let go stops \"shower_snd\"";
}

}  // namespace
}  // namespace game
