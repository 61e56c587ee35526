/*
 * Holds, as constant data, what happens to objects, sounds and particles while each spa tool is
 * used. Small builder functions make single effects, named arrays group them by moment (press,
 * drag, zone, release), and each row ties such arrays to a tool name with its drag step and
 * limits. Drag gets the rows through toolTable and carries them out, so a change of behaviour here
 * is a change of data. The names must match the scene's objects exactly, odd spellings such as
 * "spary" included.
 */
#include "spa/tool_table.h"

#include <array>

#include "game/game_manager.h"

namespace game::spa {

namespace {

using K = ToolEffect::Kind;

// These builders only describe an effect, and nothing happens until Drag runs the row. The names
// passed below are string literals, which last as long as the program, so the constant tables can
// refer to them.
constexpr ToolEffect showGlow(std::string_view o) { return {K::ShowGlow, o}; }
constexpr ToolEffect hideGlow(std::string_view o) { return {K::HideGlow, o}; }
constexpr ToolEffect show(std::string_view o) { return {K::Show, o}; }
constexpr ToolEffect hide(std::string_view o) { return {K::Hide, o}; }
constexpr ToolEffect play(std::string_view o) { return {K::PlaySound, o}; }
constexpr ToolEffect stop(std::string_view o) { return {K::StopSound, o}; }
constexpr ToolEffect playParticles(std::string_view o) { return {K::PlayParticles, o}; }
constexpr ToolEffect stopParticles(std::string_view o) { return {K::StopParticles, o}; }
constexpr ToolEffect pulse(std::string_view o) { return {K::PulseScale, o}; }

// The water bottle.
constexpr std::array kBottlePress{hideGlow("waterbotleGlow"), show("spary"), hide("waterbotle"), show("bottle_use"),
                                  play("Clik_snd")};
// Undoes the press: the glow and the standing bottle come back, the bottle in use and its spray
// go. It also stops "Spray_snd", which the press does not start; the press plays just the click.
constexpr std::array kBottleRelease{showGlow("waterbotleGlow"), show("waterbotle"), hide("bottle_use"), hide("spary"),
                                    stop("Spray_snd")};
// The shampoo bottle.
constexpr std::array kShampooPress{hideGlow("ShampooGlow"), play("Clik_snd")};
// Belongs to the row's zone, not to the press, so the hint stays up if the bottle is picked up but
// never brought to the zone.
constexpr std::array kShampooPlaced{hide("indication")};
constexpr std::array kShampooRelease{showGlow("ShampooGlow"), stop("Water Drop_snd")};
// The lathering hand.
constexpr std::array kHandRelease{stop("shampoobubbles_snd")};
// The shower.
constexpr std::array kShowerPress{hideGlow("showerGlow"), hide("shower"), show("shower_use"),
                                  playParticles("shower_particl"), play("Clik_snd")};
// The glow is hidden again rather than shown, unlike the water bottle and the shampoo: once used,
// the shower goes back without its hint.
constexpr std::array kShowerRelease{hideGlow("showerGlow"), show("shower"), hide("shower_use"),
                                    stopParticles("shower_particl"), stop("shower_snd")};
// The conditioner.
constexpr std::array kConditionerPress{hideGlow("ConditionerGlow"), playParticles("Particle_1"), hide("Conditioner"),
                                       show("Condit_use"), play("Clik_snd")};
// Cuts off the click that the press started, once the bottle is in the zone.
constexpr std::array kConditionerInZone{stop("Clik_snd")};
// Swaps the two bottle objects back and ends the particles. The glow hidden by the press is left
// hidden.
constexpr std::array kConditionerRelease{stopParticles("Particle_1"), show("Conditioner"), hide("Condit_use")};
// The dryer.
constexpr std::array kDryerPress{hideGlow("dryerGlow"),          hide("dryer"),     show("dryer_use"),
                                 playParticles("SteamMobile_p"), play("Dryer_snd"), play("Clik_snd")};
// Drag effects run on every drag frame, so the press's click is cut from the first one on, while
// "Dryer_snd" plays until the release.
constexpr std::array kDryerDragging{stop("Clik_snd")};
// The one place that uses pulse: the dryer's scale pulses as the tool is put back.
constexpr std::array kDryerRelease{pulse("dryer"),    show("dryer"),
                                   hide("dryer_use"), stopParticles("SteamMobile_p"),
                                   stop("Dryer_snd"), hideGlow("dryerGlow")};
// The objects "brush1" to "brush7": each shows itself while held.
constexpr std::array<std::array<ToolEffect, 1>, 7> kBrushPress{{{show("brush1")},
                                                                {show("brush2")},
                                                                {show("brush3")},
                                                                {show("brush4")},
                                                                {show("brush5")},
                                                                {show("brush6")},
                                                                {show("brush7")}}};
// Kept in the same order as kBrushPress, because brushRow pairs the two by index; a swapped entry
// would leave one brush showing after its release.
constexpr std::array<std::array<ToolEffect, 1>, 7> kBrushRelease{{{hide("brush1")},
                                                                  {hide("brush2")},
                                                                  {hide("brush3")},
                                                                  {hide("brush4")},
                                                                  {hide("brush5")},
                                                                  {hide("brush6")},
                                                                  {hide("brush7")}}};

// The colour brush: armed by a colour (GameManager::colralpha1), it paints
// "hair1" in over the hair; when it is in, "colochk", it leaves and sparkles.
constexpr PaintRow kBrushPaint{
    .first = {.flag = &GameManager::colralpha1, .area = {-2.18f, 2.0f, -4.46f, 3.31f}, .overlay = "hair1"},
    .step = kBrushPaintStep,
    .doneLog = "colochk",
    .rest = {5.04f, -1.7f},
    .sparkles = true,
};

// Takes the tool's name from its own press effect, so the name and the object shown cannot differ:
// brushRow(0) gives the row for "brush1", which shows and hides "brush1". The index must be 0 to
// 6.
constexpr ToolRow brushRow(size_t k) {
    return {.tool = kBrushPress[k][0].target, .press = kBrushPress[k], .release = kBrushRelease[k]};
}

// The count is written out: a fifteenth row does not compile until 14 is raised, while a count
// that is too high adds blank rows at the end. Fields left out of a row keep their defaults, so
// "hand" has just a release and "bushes" just its paint.
constexpr std::array<ToolRow, 14> kRows{{
    {.tool = "waterbotle", .press = kBottlePress, .release = kBottleRelease},
    {.tool = "Shampoo",
     .press = kShampooPress,
     .step = DragStep::Place,
     .zone = {-1.36f, 1.3f, 1.94f, 3.6f},
     .placeAt = {-0.52f, 2.94f},
     .inZone = kShampooPlaced,
     .release = kShampooRelease},
    {.tool = "hand", .release = kHandRelease},
    {.tool = "shower",
     .press = kShowerPress,
     .step = DragStep::Limit,
     .limits = {0.41f, 0.42f, 2.06f, 2.07f},
     .release = kShowerRelease},
    {.tool = "Conditioner",
     .press = kConditionerPress,
     .step = DragStep::Condition,
     .zone = {-1.53f, 1.34f, -3.89f, 3.05f},
     .inZone = kConditionerInZone,
     .release = kConditionerRelease},
    {.tool = "dryer",
     .press = kDryerPress,
     .dragging = kDryerDragging,
     .step = DragStep::Limit,
     .limits = {1.98f, 1.99f, 0.754734f, 0.754734f},
     .release = kDryerRelease},
    {.tool = "bushes", .paint = &kBrushPaint},
    brushRow(0),
    brushRow(1),
    brushRow(2),
    brushRow(3),
    brushRow(4),
    brushRow(5),
    brushRow(6),
}};

}  // namespace

// Gives a view of the constant array, not a copy. It stays valid for the whole run, so a caller
// may keep it or pointers to its rows.
std::span<const ToolRow> toolTable() { return kRows; }

}  // namespace game::spa
