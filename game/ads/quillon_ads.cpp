/*
 * Turns the game's static ad calls into an "ads" event for the world's observers, followed by a
 * call on the ad manager enrolled for that world. The event goes out first and does not depend on
 * a manager being there. Managers are kept in one list shared by the whole process, without a
 * lock, and an AdManagerEnrolment takes its owner's entry out when it is destroyed. Separately,
 * the facade's awake copies the scene's identifiers into static fields, where they outlast the
 * object.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/world.h"
#include "game/ads.h"

namespace game {

namespace {

// The method is a pointer to a member of the AdManager interface, so the call through it reaches
// the override of whichever manager is enrolled.
struct BannerEntry {
    std::string_view name;
    void (AdManager::*method)();
};

// BannerPosition value -> its name and the ad-manager method it calls.
constexpr std::array<BannerEntry, 8> kBanners{{
    {"TopSmart", &AdManager::Banner_Top_Smart},
    {"BottomSmart", &AdManager::Banner_Bottom_Smart},
    {"TopLeft", &AdManager::Banner_Top_Left},
    {"TopCcenter", &AdManager::Banner_Top_Center},
    {"TopRight", &AdManager::Banner_Top_Right},
    {"BottomLeft", &AdManager::Banner_Bottom_Left},
    {"BottomRight", &AdManager::Banner_Bottom_Right},
    {"BottomCenter", &AdManager::Banner_Bottom_Center},
}};

// The enum value is the index, so the table must keep the order of BannerPosition. Value 2 gives
// "TopLeft"; -1 and 8 lie outside the eight entries and give nullptr.
const BannerEntry* bannerEntry(BannerPosition position) {
    const auto value = static_cast<std::int32_t>(position);
    if (value < 0 || value >= static_cast<std::int32_t>(kBanners.size())) return nullptr;
    return &kBanners[static_cast<std::size_t>(value)];
}

void report(engine::World& world, std::string_view call) {
    const engine::WorldObserver::Field fields[] = {{"call", call}};
    world.emitEvent("ads", fields);
}

// --- the locator ---------------------------------------------------------------

struct Enrolled {
    // Used only to compare addresses; it tells apart the managers of several worlds in the one
    // list.
    const engine::World* world;
    // Not owned, but dereferenced by find, so the entry must leave the list before the behaviour
    // is freed.
    engine::Behaviour* owner;
    AdManager* manager;
};

// Built on first use, so it does not depend on the order in which static objects of other files
// are initialised.
std::vector<Enrolled>& enrolled() {
    static std::vector<Enrolled> list;
    return list;
}

// An object whose destruction has been requested counts as gone already, though it is still in
// memory.
bool live(const engine::Behaviour& b) { return !b.removed() && !b.object().destroyRequested(); }

}  // namespace

std::string_view bannerPositionName(BannerPosition position) {
    const BannerEntry* entry = bannerEntry(position);
    return entry != nullptr ? entry->name : std::string_view{};
}

// Entries of dying managers are skipped, not erased; the first live one in the order of enrolment
// wins.
AdManager* AdManagerLocator::find(const engine::World& world) {
    for (const Enrolled& e : enrolled())
        if (e.world == &world && live(*e.owner)) return e.manager;
    return nullptr;
}

// Withdrawing first keeps at most one entry per owner, so enrolling twice replaces the entry and
// moves it to the end.
void AdManagerLocator::enroll(engine::Behaviour& owner, AdManager& manager) {
    withdraw(owner);
    enrolled().push_back({&owner.world(), &owner, &manager});
}

// Compares addresses only and never looks into the owner, which matters because this also runs
// while the owner is being destroyed.
void AdManagerLocator::withdraw(const engine::Behaviour& owner) {
    std::erase_if(enrolled(), [&owner](const Enrolled& e) { return e.owner == &owner; });
}

AdManagerEnrolment::~AdManagerEnrolment() {
    // A null owner means that enroll was never called, as for a manager in a world without
    // networks.
    if (owner_ != nullptr) AdManagerLocator::withdraw(*owner_);
}

// Remembers a single owner, the latest, and the destructor withdraws only that one; use an
// enrolment for one behaviour.
void AdManagerEnrolment::enroll(engine::Behaviour& owner, AdManager& manager) {
    AdManagerLocator::enroll(owner, manager);
    owner_ = &owner;
}

// --- QuillonAds ------------------------------------------------------------------

const engine::BehaviourClass& QuillonAds::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<QuillonAds>("QuillonAds")
                                                  .field("AndroidAppID", &QuillonAds::AndroidAppID)
                                                  .field("AndroidBannerID", &QuillonAds::AndroidBannerID)
                                                  .field("AndroidInterstatialID", &QuillonAds::AndroidInterstatialID)
                                                  .field("AndroidRewardedID", &QuillonAds::AndroidRewardedID)
                                                  .field("IOSAppID", &QuillonAds::IOSAppID)
                                                  .field("IOSBannerID", &QuillonAds::IOSBannerID)
                                                  .field("IOSInterstatialID", &QuillonAds::IOSInterstatialID)
                                                  .field("IOSRewardedID", &QuillonAds::IOSRewardedID)
                                                  .field("VeltoAndroidID", &QuillonAds::VeltoAndroidID)
                                                  .field("VeltoIOS_ID", &QuillonAds::VeltoIOS_ID)
                                                  .build();
    return cls;
}

void QuillonAds::awake() {
    // The ad manager on the same object keeps its one copy alive across loads
    // and destroys a later one (the title loaded again). That later copy of
    // the facade copies nothing, so the identifiers in use keep their values
    // for the whole run.
    if (world().findBehaviourOfType<QuillonAds>() != this) return;
    // These must be set before the ad manager sets itself up, since it passes them to the networks
    // at that point.
    app_id = AndroidAppID;
    banner_id = AndroidBannerID;
    interstatial_id = AndroidInterstatialID;
    rewarded_id = AndroidRewardedID;
    velto_ad_id = VeltoAndroidID;
}

// Position 2 is reported as "TopLeft" and calls Banner_Top_Left. Position 9 has no entry: it is
// reported as "9", logged, and no manager is called.
void QuillonAds::ShowBanner(engine::World& world, BannerPosition pos) {
    const BannerEntry* entry = bannerEntry(pos);
    // The number needs a named string because the field holds only a view of it, which has to stay
    // valid until emitEvent returns.
    const std::string number = entry == nullptr ? std::to_string(static_cast<std::int32_t>(pos)) : std::string();
    const engine::WorldObserver::Field fields[] = {{"call", "ShowBanner"},
                                                   {"arg", entry != nullptr ? entry->name : std::string_view(number)}};
    world.emitEvent("ads", fields);
    if (entry == nullptr) {
        world.log().info("Default Banner");
        return;
    }
    if (AdManager* manager = AdManagerLocator::find(world)) (manager->*entry->method)();
}

void QuillonAds::Hide_Banner(engine::World& world) {
    report(world, "Hide_Banner");
    if (AdManager* manager = AdManagerLocator::find(world)) manager->Hide_Banner();
}

void QuillonAds::Show_Interstatial(engine::World& world) {
    report(world, "Show_Interstatial");
    // Without a live manager the call ends here, and the event is its only effect.
    if (AdManager* manager = AdManagerLocator::find(world)) manager->show_interstatial();
}

void QuillonAds::Show_Velto_video_Ad(engine::World& world) {
    report(world, "Show_Velto_video_Ad");
    if (AdManager* manager = AdManagerLocator::find(world)) manager->Show_Velto_Video_Ad();
}

}  // namespace game
