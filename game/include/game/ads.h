#pragma once

// The ad facade and the contract of the ad manager behind it
// (the ad manager is game/ads/ads_manager.h).
//
// Scenes call the facade's four class-level entry points. Our engine has no
// global "current scene", so each entry point takes the World it acts in.
// Every call is reported to the world's observers as an "ads" event
// (call = the entry point, arg = the banner position's name for ShowBanner),
// which the driver writes to its trace. Each entry point then looks up the
// one ad manager of that world and, when there is one, calls its operation;
// with none it does nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/registry.h"

namespace engine {
class World;
}

namespace game {

// The position argument of ShowBanner (a 32-bit enumeration).
enum class BannerPosition : std::int32_t {
    TopSmart = 0,
    BottomSmart = 1,
    TopLeft = 2,
    TopCcenter = 3,
    TopRight = 4,
    BottomLeft = 5,
    BottomRight = 6,
    BottomCenter = 7,
};

// "TopSmart" ... "BottomCenter"; empty for a value outside 0 to 7.
std::string_view bannerPositionName(BannerPosition position);

// The whole contract between the facade and the ad manager: eleven
// operations without arguments or results. The ad manager implements
// it; tests use fakes.
class AdManager {
public:
    virtual ~AdManager() = default;
    virtual void Banner_Top_Smart() = 0;
    virtual void Banner_Bottom_Smart() = 0;
    virtual void Banner_Top_Left() = 0;
    virtual void Banner_Top_Center() = 0;
    virtual void Banner_Top_Right() = 0;
    virtual void Banner_Bottom_Left() = 0;
    virtual void Banner_Bottom_Right() = 0;
    virtual void Banner_Bottom_Center() = 0;
    virtual void Hide_Banner() = 0;
    virtual void show_interstatial() = 0;
    virtual void Show_Velto_Video_Ad() = 0;
};

// How the facade finds "the one ad manager" of a world: the manager
// behaviour enrolls itself when it is created (awake) and is withdrawn when
// it is freed. A manager whose behaviour was removed or whose object is being
// destroyed is skipped at once, so a second copy that destroys itself is
// never found.
//
//     class AdsManager : public engine::ScriptBehaviour<AdsManager>, public game::AdManager {
//         game::AdManagerEnrolment enrolment_;
//         void awake() override { ...guard...; enrolment_.enroll(*this, *this); }
//     };
class AdManagerLocator {
public:
    // The first enrolled, live manager of the world; nullptr when none.
    static AdManager* find(const engine::World& world);
    static void enroll(engine::Behaviour& owner, AdManager& manager);
    static void withdraw(const engine::Behaviour& owner);
};

// Withdraws its behaviour from the locator when it is destroyed (with the
// behaviour that holds it as a member).
class AdManagerEnrolment {
public:
    AdManagerEnrolment() = default;
    AdManagerEnrolment(const AdManagerEnrolment&) = delete;
    AdManagerEnrolment& operator=(const AdManagerEnrolment&) = delete;
    ~AdManagerEnrolment();
    void enroll(engine::Behaviour& owner, AdManager& manager);

private:
    const engine::Behaviour* owner_ = nullptr;
};

// The ad facade. Its fields are the ad identifiers entered on its object in
// the first scene; when the object is created the Android ones are copied to
// the class-level identifiers in use. The object lives on across scene loads;
// the ad manager on it keeps one copy (see AdsManager), and a later copy of
// the facade copies nothing.
class QuillonAds final : public engine::ScriptBehaviour<QuillonAds> {
public:
    static const engine::BehaviourClass& describe();

    // Settings (text), in declared order.
    std::string AndroidAppID;
    std::string AndroidBannerID;
    std::string AndroidInterstatialID;
    std::string AndroidRewardedID;
    std::string IOSAppID;
    std::string IOSBannerID;
    std::string IOSInterstatialID;
    std::string IOSRewardedID;
    std::string VeltoAndroidID;
    std::string VeltoIOS_ID;

    // The identifiers in use: empty until the facade's object is created.
    static inline std::string app_id;
    static inline std::string banner_id;
    static inline std::string interstatial_id;
    static inline std::string rewarded_id;
    static inline std::string velto_ad_id;

    // The facade set-up, by the first facade of the world only: the Android
    // identifiers are copied to the class-level ones.
    void awake() override;

    static void ShowBanner(engine::World& world, BannerPosition pos);
    static void Hide_Banner(engine::World& world);
    static void Show_Interstatial(engine::World& world);
    static void Show_Velto_video_Ad(engine::World& world);
};

}  // namespace game
