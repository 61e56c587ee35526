/*
 * Creates the core both test networks share, installs them in the world and carries what they send
 * out. Their answers become tasks on the world's main-thread queue, either plain or timed from the
 * world's clock, and their trace lines leave as "net" events. The mode lives in the core's
 * options, where both networks read it when they need it, so a change reaches loads that are
 * already waiting for their answer.
 */
#include "ads/test_networks.h"

#include <array>
#include <vector>

#include "engine/world.h"
#include "test_networks_core.h"

namespace engine {

namespace {
constexpr std::array<std::string_view, 3> kModeNames{"fill", "nofill", "offline"};  // by TestAdMode
}  // namespace

std::string_view testAdModeName(TestAdMode mode) {
    const auto i = static_cast<size_t>(mode);
    return i < kModeNames.size() ? kModeNames[i] : std::string_view("?");
}

bool parseTestAdMode(std::string_view text, TestAdMode& mode) {
    for (size_t i = 0; i < kModeNames.size(); ++i)
        if (text == kModeNames[i]) {
            mode = static_cast<TestAdMode>(i);
            return true;
        }
    return false;
}

void TestAdNetworks::Core::report(std::initializer_list<WorldObserver::Field> fields) const {
    std::vector<WorldObserver::Field> present;
    present.reserve(fields.size());
    // The test is on the pointer, not the length: an empty string has a non-null pointer and
    // stays, while a default string_view, such as an interstitial's missing unit, is dropped.
    for (const auto& f : fields)
        if (f.second.data() != nullptr) present.push_back(f);
    world.emitEvent("net", present);
}

void TestAdNetworks::Core::next(std::function<void()> task) const { world.app().post(std::move(task)); }

void TestAdNetworks::Core::after(double delay, std::function<void()> task) const {
    world.app().postAt(world.time() + delay, std::move(task));
}

std::string_view TestAdNetworks::Core::failure() const {
    return options.mode == TestAdMode::Offline ? "network error: the device is offline" : "no fill";
}

TestAdNetworks::TestAdNetworks(std::shared_ptr<Core> core) : core_(std::move(core)) {}

TestAdNetworks::~TestAdNetworks() = default;

std::shared_ptr<TestAdNetworks> TestAdNetworks::install(World& world, TestAdOptions options) {
    auto core = std::make_shared<Core>(world, options);
    core->a = makeTestNetworkA(*core);
    core->b = makeTestNetworkB(*core);
    // Each pointer shares ownership of the whole core while pointing at one network, so the world
    // keeps the core alive even after the returned object is gone. The networks refer back by
    // plain reference, which avoids an ownership cycle.
    ads::networks(world).install(std::shared_ptr<ads::NetworkA>(core, core->a.get()),
                                 std::shared_ptr<ads::NetworkB>(core, core->b.get()));
    if (options.mode == TestAdMode::Offline) world.app().setInternetReachable(false);
    return std::make_shared<TestAdNetworks>(core);
}

void TestAdNetworks::setScreen(TestAdScreen* screen) { core_->screen = screen; }

void TestAdNetworks::setMode(TestAdMode mode) {
    core_->options.mode = mode;
    core_->world.app().setInternetReachable(mode != TestAdMode::Offline);
    // Runs after the mode is stored, because network B's hook asks fills() whether to start a
    // fetch.
    if (core_->modeChanged) core_->modeChanged();
}

const TestAdOptions& TestAdNetworks::options() const { return core_->options; }

ads::NetworkA& TestAdNetworks::networkA() { return *core_->a; }

ads::NetworkB& TestAdNetworks::networkB() { return *core_->b; }

}  // namespace engine
