#pragma once

// Internal to the scene loader: the keys of the component blocks of a scene
// file and of its camera, one table per block. A row names the key, the
// member of the block's settings struct it fills (components.h, camera.h),
// the reader that reads and checks its value, and one line of documentation.
// A key's default is its member's initialiser: the parser fills a
// default-made settings struct with the keys the file gives, and the scene
// is built by assigning it to the new component.
//
// docs/scene-format.md lists the same keys, values and defaults
// (engine/tests/test_scene_keys.cpp checks it against sceneFileKeys()).
// A new key is one row here (and its member, if the component lacks it) and
// its line there.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/components.h"
#include "engine/math.h"
#include "engine/registry.h"
#include "scene_json.h"

namespace engine::scene {

// The parsed file (scene_json.h): keys in file order, so the first error
// reported is the first in the file.
using Json = JsonNode;

// One entry of a button's "onClick": handler checked once every object's
// behaviours are known.
struct ClickDesc {
    int target = -1;
    std::string handler;
    std::optional<int> arg;
    const HandlerInfo* info = nullptr;  // the handler of the first behaviour on the target that has it
    int behaviour = -1;                 // that behaviour's index among the target's
};

// A button block: the component's settings and its click bindings.
struct ButtonBlock {
    ButtonSettings settings;
    std::vector<ClickDesc> onClick;
};

// What the readers of the tables read with: the parser, which fails with a
// SceneError at the JSON path of the value it reads.
class ValueReader {
public:
    virtual bool boolean(const Json& v) = 0;
    virtual float number(const Json& v) = 0;
    virtual float numberAtLeast(const Json& v, float lo, bool inclusive) = 0;
    virtual float fillAmount(const Json& v) = 0;
    virtual int integerFrom(const Json& v, int lo, int hi) = 0;
    virtual std::string plainText(const Json& v) = 0;
    virtual Vec2 vec2(const Json& v, std::string_view what) = 0;
    virtual Color color(const Json& v) = 0;
    virtual Sprite spriteOrNull(const Json& v) = 0;
    virtual Sound soundOrNull(const Json& v) = 0;
    virtual std::vector<ClickDesc> clicks(const Json& v) = 0;

protected:
    ~ValueReader() = default;
};

// ---- readers: how a value is written, read and checked ----------------------

namespace read {
struct Boolean {
    static constexpr std::string_view value = "`true` or `false`";
    static bool from(ValueReader& r, const Json& v) { return r.boolean(v); }
};
struct Number {
    static constexpr std::string_view value = "number";
    static float from(ValueReader& r, const Json& v) { return r.number(v); }
};
struct NonNegative {
    static constexpr std::string_view value = "number, at least 0";
    static float from(ValueReader& r, const Json& v) { return r.numberAtLeast(v, 0.0f, true); }
};
struct Positive {
    static constexpr std::string_view value = "number, greater than 0";
    static float from(ValueReader& r, const Json& v) { return r.numberAtLeast(v, 0.0f, false); }
};
struct Fraction {
    static constexpr std::string_view value = "number from 0 to 1";
    static float from(ValueReader& r, const Json& v) { return r.fillAmount(v); }
};
struct Integer {
    static constexpr std::string_view value = "integer";
    static int from(ValueReader& r, const Json& v) { return r.integerFrom(v, INT32_MIN, INT32_MAX); }
};
struct Count {
    static constexpr std::string_view value = "integer, at least 0";
    static int from(ValueReader& r, const Json& v) { return r.integerFrom(v, 0, INT32_MAX); }
};
struct PoolSize {
    static constexpr std::string_view value = "integer from 1 to 1000000";
    static int from(ValueReader& r, const Json& v) { return r.integerFrom(v, 1, 1000000); }
};
struct Text {
    static constexpr std::string_view value = "string";
    static std::string from(ValueReader& r, const Json& v) { return r.plainText(v); }
};
struct Size {
    static constexpr std::string_view value = "`[w, h]`";
    static Vec2 from(ValueReader& r, const Json& v) { return r.vec2(v, "a size [w, h]"); }
};
struct Offset {
    static constexpr std::string_view value = "`[x, y]`";
    static Vec2 from(ValueReader& r, const Json& v) { return r.vec2(v, "an offset [x, y]"); }
};
struct Colour {
    static constexpr std::string_view value = "`[r, g, b, a]`";
    static Color from(ValueReader& r, const Json& v) { return r.color(v); }
};
struct SpriteFile {
    static constexpr std::string_view value = "sprite file name, or `null`";
    static Sprite from(ValueReader& r, const Json& v) { return r.spriteOrNull(v); }
};
struct SoundFile {
    static constexpr std::string_view value = "sound file name, or `null`";
    static Sound from(ValueReader& r, const Json& v) { return r.soundOrNull(v); }
};
struct Clicks {
    static constexpr std::string_view value = "array of click bindings";
    static std::vector<ClickDesc> from(ValueReader& r, const Json& v) { return r.clicks(v); }
};
}  // namespace read

// A default as a scene file would write it ("true", "[1, 1]", "null", "0.15").
std::string writeValue(bool v);
std::string writeValue(int v);
std::string writeValue(float v);
std::string writeValue(Vec2 v);
std::string writeValue(Color v);
std::string writeValue(const std::string& v);
std::string writeValue(Sprite v);
std::string writeValue(Sound v);
std::string writeValue(const std::vector<ClickDesc>& v);
inline std::string writeValue(UnitFloat v) { return writeValue(static_cast<float>(v)); }

// ---- rows -------------------------------------------------------------------

template <class S>
struct KeyRow {
    std::string_view key;
    std::string_view value;  // how the value is written, for the docs
    std::string_view doc;
    void (*read)(ValueReader& reader, S& settings, const Json& value);
    std::string (*byDefault)();  // the default, written as in a scene file
};

// The member a path of member pointers leads to: s.*A, (s.*A).*B, ...
template <auto First, auto... Rest, class S>
constexpr auto& memberOf(S& s) {
    if constexpr (sizeof...(Rest) == 0)
        return s.*First;
    else
        return memberOf<Rest...>(s.*First);
}

template <class M>
struct MemberClass;
template <class C, class T>
struct MemberClass<T C::*> {
    using type = C;
};

// The row of key `name`: read by `R` into the member that `Path` leads to.
template <class R, auto First, auto... Rest>
constexpr KeyRow<typename MemberClass<decltype(First)>::type> key(std::string_view name, std::string_view doc) {
    using S = typename MemberClass<decltype(First)>::type;
    return {name, R::value, doc,
            [](ValueReader& reader, S& s, const Json& v) { memberOf<First, Rest...>(s) = R::from(reader, v); },
            [] {
                const S s{};
                return writeValue(memberOf<First, Rest...>(s));
            }};
}

// ---- the tables ---------------------------------------------------------------

// The keys of block `block` (its key in an object, or "camera"), whose noun
// in messages is `noun` ("a sprite block").
template <class S>
struct BlockKeys;

template <>
struct BlockKeys<CameraSettings> {
    using S = CameraSettings;
    static constexpr std::string_view block = "camera", noun = "a camera";
    static constexpr KeyRow<S> rows[] = {
        key<read::Positive, &S::orthographicSize>("size", "half the view's height, in world units"),
        key<read::Positive, &S::aspect>("aspect", "the view's width over its height"),
        key<read::Colour, &S::background>("background", "what shows where nothing is drawn"),
    };
};

template <>
struct BlockKeys<SpriteRendererSettings> {
    using S = SpriteRendererSettings;
    static constexpr std::string_view block = "sprite", noun = "a sprite";
    static constexpr KeyRow<S> rows[] = {
        key<read::SpriteFile, &S::sprite>("sprite", "the picture"),
        key<read::Colour, &S::color>("color", "multiplies the picture's colours"),
        key<read::Boolean, &S::enabled>("enabled", "drawn at all"),
        key<read::Integer, &S::sortingOrder>("order", "drawn over pictures of a lower order"),
        key<read::Size, &S::size>("size", "drawn size in local units, before the object's scale"),
    };
};

template <>
struct BlockKeys<ImageSettings> {
    using S = ImageSettings;
    static constexpr std::string_view block = "image", noun = "an image";
    static constexpr KeyRow<S> rows[] = {
        key<read::SpriteFile, &S::sprite>("sprite", "the picture"),
        key<read::Colour, &S::color>("color", "multiplies the picture's colours"),
        key<read::Boolean, &S::enabled>("enabled", "drawn and tappable at all"),
        key<read::Size, &S::size>("size", "the rectangle in the parent's units; also a button's hit area"),
        key<read::Boolean, &S::filled>("filled", "drawn clipped to `fill` from the left"),
        key<read::Fraction, &S::fill>("fill", "how much of a filled image is drawn"),
        key<read::Boolean, &S::raycastTarget>("raycastTarget", "takes the taps on its rectangle"),
    };
};

template <>
struct BlockKeys<ButtonBlock> {
    using S = ButtonBlock;
    static constexpr std::string_view block = "button", noun = "a button";
    static constexpr KeyRow<S> rows[] = {
        key<read::Boolean, &S::settings, &ButtonSettings::enabled>("enabled",
                                                                   "takes clicks (while `interactable` too)"),
        key<read::Boolean, &S::settings, &ButtonSettings::interactable>("interactable",
                                                                        "takes clicks (while `enabled` too)"),
        key<read::Colour, &S::settings, &ButtonSettings::colors, &ButtonColors::normal>("normalColor",
                                                                                        "tint while it can be clicked"),
        key<read::Colour, &S::settings, &ButtonSettings::colors, &ButtonColors::pressed>(
            "pressedColor", "tint while held and a release would click it"),
        key<read::Colour, &S::settings, &ButtonSettings::colors, &ButtonColors::disabled>(
            "disabledColor", "tint while not enabled or not interactable"),
        key<read::Clicks, &S::onClick>("onClick", "the handlers a click calls, in order"),
    };
};

template <>
struct BlockKeys<TextSettings> {
    using S = TextSettings;
    static constexpr std::string_view block = "text", noun = "a text";
    static constexpr KeyRow<S> rows[] = {
        key<read::Text, &S::text>("text", "what it says"),
        key<read::Colour, &S::color>("color", "the letters' colour"),
        key<read::Positive, &S::fontSize>("fontSize", "letter size in the parent's units"),
        key<read::Size, &S::size>("size", "the rectangle in the parent's units; also a button's hit area"),
        key<read::Boolean, &S::enabled>("enabled", "drawn and tappable at all"),
        key<read::Boolean, &S::raycastTarget>("raycastTarget", "takes the taps on its rectangle"),
    };
};

template <>
struct BlockKeys<AudioSourceSettings> {
    using S = AudioSourceSettings;
    static constexpr std::string_view block = "audio", noun = "an audio";
    static constexpr KeyRow<S> rows[] = {
        key<read::SoundFile, &S::clip>("clip", "the sound"),
        key<read::Boolean, &S::loop>("loop", "plays again when it ends"),
        key<read::Boolean, &S::playOnStart>("playOnStart", "plays as the scene starts"),
        key<read::NonNegative, &S::volume>("volume", "loudness, 1 as recorded"),
    };
};

template <>
struct BlockKeys<ParticleSystemSettings> {
    using S = ParticleSystemSettings;
    static constexpr std::string_view block = "particles", noun = "a particles";
    static constexpr KeyRow<S> rows[] = {
        key<read::NonNegative, &S::emissionRate>("rate", "particles a second while emitting"),
        key<read::Count, &S::burst>("burst", "particles emitted at once on play"),
        key<read::NonNegative, &S::duration>("duration", "seconds of emission a play, unless looping"),
        key<read::Boolean, &S::looping>("looping", "emits until stopped"),
        key<read::Positive, &S::lifetime>("lifetime", "seconds a particle lives"),
        key<read::Number, &S::speed>("speed", "a particle's speed, world units a second"),
        key<read::Number, &S::direction>("direction", "degrees, 0 = +x, 90 = up"),
        key<read::NonNegative, &S::spread>("spread", "degrees either side of the direction"),
        key<read::Number, &S::gravity>("gravity", "world units a second squared, downwards"),
        key<read::NonNegative, &S::size>("size", "a particle's size in world units"),
        key<read::Colour, &S::color>("color", "multiplies the picture's colours"),
        key<read::SpriteFile, &S::sprite>("sprite", "a particle's picture"),
        key<read::Boolean, &S::collides>("collides",
                                         "a particle that hits an enabled solid collider dies and is reported"),
        key<read::PoolSize, &S::maxParticles>("max", "particles alive at once (the pool, made when the scene is made)"),
        key<read::Integer, &S::sortingOrder>("order", "drawn over pictures of a lower order"),
        key<read::Boolean, &S::playOnStart>("playOnStart", "plays as the scene starts"),
    };
};

template <>
struct BlockKeys<BoxColliderSettings> {
    using S = BoxColliderSettings;
    static constexpr std::string_view block = "collider", noun = "a collider";
    static constexpr KeyRow<S> rows[] = {
        key<read::Size, &S::size>("size", "the box in local units"),
        key<read::Offset, &S::offset>("offset", "the box's centre from the object's position"),
        key<read::Boolean, &S::enabled>("enabled", "takes part in taps and contacts"),
        key<read::Boolean, &S::isTrigger>("trigger",
                                          "true: reports trigger contacts; false: solid, colliding particles hit it"),
    };
};

}  // namespace engine::scene
