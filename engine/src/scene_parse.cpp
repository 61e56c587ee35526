// Scene file → checked scene description (docs/scene-format.md). Every fault
// is found here, before anything touches a World: unknown keys, wrong kinds,
// references, handlers, sprite and sound files (sounds are read for their
// length). The first fault is thrown as a SceneError naming the file, the JSON
// pointer, what was expected and what was found.

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <span>
#include <system_error>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/components.h"
#include "engine/wav_info.h"
#include "scene_desc.h"
#include "scene_paths.h"
#include "scene_suggest.h"

namespace engine::scene {

// ---- shared helpers -------------------------------------------------------------

std::string describeJson(const Json& v) {
    // Gives the "found ..." half of the parser's messages. Scalars show their value, while arrays
    // and objects show only their kind or size, so a message stays short however large the value
    // is.
    switch (v.type()) {
        case Json::Type::Null:
            return "null";
        case Json::Type::Boolean:
            return v.boolean() ? "true" : "false";
        case Json::Type::Integer:
        case Json::Type::Unsigned:
        case Json::Type::Float:
            return "number " + v.numberText();
        case Json::Type::String: {
            if (v.str().empty()) return "an empty string";
            // The dump escapes quotes and control characters. Its replace handler matters: the
            // default one throws on invalid UTF-8, which would hide the error being reported.
            return "string " +
                   nlohmann::json(shortText(v.str())).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        case Json::Type::Array:
            if (v.size() == 0) return "an empty array";
            return "an array of " + std::to_string(v.size()) + (v.size() == 1 ? " element" : " elements");
        case Json::Type::Object:
            return "an object";
    }
    return "nothing";
}

// Shortens the text but does not escape it, unlike describeJson, which goes through a JSON dump
// for strings.
std::string quote(std::string_view text) {
    std::string out = "\"";
    out += shortText(text);
    out += '"';
    return out;
}

void throwSceneError(const std::string& label, const std::string& path, const std::string& message,
                     const std::string& suffix) {
    // An empty path means the root of the file. The parts read as "level.json: /objects/0:
    // message", followed by the suffix that tells which copy of a repeated object was being read.
    throw SceneError(label + ": " + (path.empty() ? std::string("top level") : path) + ": " + message + suffix);
}

namespace {

// These words must agree with the block keys in readObject's table. indexObject looks for them to
// learn which components an object has, and a word that differed would make component references
// fail for objects that do carry the block.
std::string_view blockKeyOf(ComponentKind kind) {
    switch (kind) {
        case ComponentKind::SpriteRenderer:
            return "sprite";
        case ComponentKind::Image:
            return "image";
        case ComponentKind::Button:
            return "button";
        case ComponentKind::Text:
            return "text";
        case ComponentKind::AudioSource:
            return "audio";
        case ComponentKind::ParticleSystem:
            return "particles";
        case ComponentKind::BoxCollider:
            return "collider";
    }
    return "?";
}

// Judges by the first letter alone: "Image" gives "an Image" and "Text" gives "a Text".
std::string withArticle(std::string_view noun) {
    bool vowel = !noun.empty() && std::string_view("AEIOUaeiou").find(noun[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(noun);
}

// One bit for each kind, so the set of an object's components fits an unsigned. The kind's numeric
// value must stay below the width of that type.
unsigned maskOf(ComponentKind kind) { return 1u << static_cast<unsigned>(kind); }

// Walked in pass 1 to fill masks_. A kind left out here would have no bit set on any object, and
// every field that refers to such a component would be refused.
constexpr ComponentKind kAllKinds[] = {
    ComponentKind::SpriteRenderer, ComponentKind::Image,          ComponentKind::Button,     ComponentKind::Text,
    ComponentKind::AudioSource,    ComponentKind::ParticleSystem, ComponentKind::BoxCollider};

// "Logo.PNG" gives ".png", so the extension checks ignore case. The inner cast is needed because
// std::tolower is undefined for negative char values, which bytes of non-ASCII names can be.
std::string lowerExtension(const std::string& name) {
    std::string ext = std::filesystem::path(name).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

class Parser;

// One accepted key of a keyed object (a block, an object, a behaviour, the
// top level) and how its value is read into that object's description `D`.
// Each kind of keyed object is a table of these, walked by Parser::readKeys.
template <class D>
struct KeyRule {
    std::string_view key;
    void (*read)(Parser& parser, D& desc, const Json& value);
};

// The class a member pointer belongs to. It lets into and blockInto name their description type
// from the member alone.
template <auto Member>
using OwnerOf = typename MemberClass<decltype(Member)>::type;

// A click binding whose handler is checked once every object's behaviours
// are known (its copy and path come from its object's site).
struct PendingClick {
    // Two indices instead of a pointer: when a binding is noted, its ClickDesc still sits in a
    // local vector that is moved into the button block afterwards.
    int object = -1;
    std::size_t entry = 0;
};

// Reads one scene and is then spent, since run moves the description out and the counters and maps
// keep their contents. It works in three passes over the expanded objects: names, ids and
// component kinds, then all other keys, then click handlers. A later pass may rely on whatever an
// earlier one filled for every object.
class Parser final : public ValueReader {
public:
    // The label and the environment are held by reference, so both must outlive the parser.
    Parser(const std::string& label, const ParseEnv& env) : label_(label), env_(env), paths_(env.paths) {}

    SceneDesc run(std::string_view text) {
        const Json& root = parseJson(text);
        if (!root.is_object())
            fail("expected a scene (an object with \"objects\" and optionally \"camera\"), found " +
                 describeJson(root));
        // Holds the "objects" value until the whole top level has been walked. The drawing budget
        // divides by the camera's view, so the camera must be read before any object, even in a
        // file that writes "objects" first.
        struct TopLevel {
            const Json* objects = nullptr;
        };
        static constexpr KeyRule<TopLevel> kKeys[] = {
            {"camera", [](Parser& p, TopLevel&, const Json& value) { p.camera(value); }},
            {"objects", [](Parser&, TopLevel& top, const Json& value) { top.objects = &value; }}};
        TopLevel top;
        readKeys(root, kKeys, top, "at the top level", false);
        // Without an "objects" key the expansion stays empty, the loops below do nothing, and the
        // result is a scene with no objects.
        if (top.objects != nullptr) exp_ = expandObjects(*top.objects, label_);
        // Reserved because the number of sites is known; the objects then keep their addresses
        // while pass 1 appends them.
        desc_.objects.reserve(exp_.sites.size());
        masks_.reserve(exp_.sites.size());
        // This loop must finish before the next begins. An object may refer to one written after
        // it, by id, name or component, and that works only when the maps and masks cover the
        // whole file.
        for (std::size_t k = 0; k < exp_.sites.size(); ++k) indexObject(k);
        for (std::size_t k = 0; k < exp_.sites.size(); ++k) readObject(k);
        checkClicks();
        return std::move(desc_);
    }

private:
    // ---- error position ----
    // The JSON pointer of what is being read: a base (the object's path as
    // written) and the segments below it, turned into text only for an error.
    struct Segment {
        // A view, not a copy: it points into the parsed document or at a string literal, both of
        // which outlive the segment. That keeps tracking the position cheap on the path without
        // errors.
        std::string_view key;
        std::size_t index = 0;
        bool isIndex = false;
    };
    // Pushes a segment for as long as the guard lives, so segments_ follows the nesting of the
    // reading code. When fail throws, the message has already been built from the full path by the
    // time the guards pop. Copying is deleted because a copy would pop a second time.
    struct Seg {
        Parser& p;
        Seg(Parser& parser, std::string_view key) : p(parser) { p.segments_.push_back({key, 0, false}); }
        Seg(Parser& parser, std::size_t index) : p(parser) { p.segments_.push_back({{}, index, true}); }
        ~Seg() { p.segments_.pop_back(); }
        Seg(const Seg&) = delete;
        Seg& operator=(const Seg&) = delete;
    };

    std::string path() const {
        // For a base of /objects/2 and the segments "sprite", "color" and 1, the result is
        // /objects/2/sprite/color/1. With no base the text starts empty, which throwSceneError
        // shows as the top level if no segment follows.
        std::string out = baseSite_ < 0 ? std::string() : sitePath(exp_, baseSite_);
        for (const Segment& s : segments_) {
            if (s.isIndex) {
                out += '/';
                out += std::to_string(s.index);
            } else {
                appendPointer(out, s.key);
            }
        }
        return out;
    }

    [[noreturn]] void fail(const std::string& message) {
        // The path comes from the current guards, so a caller that wants the error at a child must
        // hold a Seg for it first. A missing key is reported at its parent, for which no further
        // guard is needed.
        throwSceneError(label_, path(), message, copySuffix(exp_, copy_));
    }

    void at(std::size_t k) {
        const Site& site = exp_.sites[k];
        // Makes site k the base of error paths and picks the copy whose {i}/{n} values substitute
        // uses. As it clears the segments, it must be called while no Seg is alive, or that guard
        // would pop from an empty list.
        baseSite_ = static_cast<int>(k);
        segments_.clear();
        copy_ = site.copy;
    }

    const Json& parseJson(std::string_view text) {
        // The nodes handed out belong to doc_, a member, so pointers to them held in the expansion
        // stay valid through all passes.
        if (!doc_.parse(text)) {
            std::size_t offset = doc_.errorByte == 0 ? 0 : doc_.errorByte - 1;
            if (offset > text.size()) offset = text.size();
            std::size_t line = 1;
            std::size_t lineStart = 0;
            for (std::size_t k = 0; k < offset; ++k)
                if (text[k] == '\n') {
                    ++line;
                    lineStart = k + 1;
                }
            std::size_t column = offset - lineStart + 1;
            std::string what = doc_.error;
            // Drops the library's own prefix and position up to the first ": " after "parse
            // error", since line and column are stated in front already. If the wording does not
            // match, the message stays whole.
            if (auto k = what.find("parse error"); k != std::string::npos)
                if (auto c = what.find(": ", k); c != std::string::npos) what = what.substr(c + 2);
            // nlohmann's "; last read: '...'" shows its lexer buffer, not the
            // offending token; line and column say where it is.
            if (auto k = what.find("; last read: '"); k != std::string::npos) {
                // Searching from k + 14 skips the opening "; last read: '" itself. The cut runs
                // through the closing quote and leaves "; expected ..." in place; when no such
                // part follows, everything from k on goes.
                auto e = what.find("'; expected", k + 14);
                what.erase(k, e == std::string::npos ? std::string::npos : e + 1 - k);
            }
            throw SceneError(label_ + ": line " + std::to_string(line) + ", column " + std::to_string(column) +
                             ": malformed JSON: " + what);
        }
        // Looked at only once the text has parsed, so malformed JSON is reported ahead of a
        // repeated key. Refusing duplicates means readKeys meets each key of an object at most
        // once.
        if (!doc_.duplicateKeyPointer.empty())
            throw SceneError(label_ + ": " + doc_.duplicateKeyPointer +
                             ": duplicate key (a key may appear once in an object)");
        return doc_.root();
    }

    // ---- plain values (at path()) ----
    bool boolean(const Json& v) override {
        if (!v.is_boolean()) fail("expected true or false, found " + describeJson(v));
        return v.boolean();
    }

    float number(const Json& v) override {
        if (!v.is_number()) fail("expected a number, found " + describeJson(v));
        // The range is tested on the double, because converting a value beyond float range is
        // undefined. 1e39 is a valid double but is refused here.
        double d = v.number();
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
            fail("expected a number in float range, found " + describeJson(v));
        return static_cast<float>(d);
    }

    float numberAtLeast(const Json& v, float lo, bool inclusive) override {
        // The bound is compared with the float that will be stored, not with the double in the
        // file. 1e-60 rounds to 0.0f, so it is refused where the value must be greater than 0. NaN
        // cannot get this far, as number lets only finite values through.
        float f = number(v);
        if (inclusive ? f < lo : f <= lo) {
            std::string bound = nlohmann::json(lo).dump();
            fail(std::string("expected a number ") + (inclusive ? "of at least " : "greater than ") + bound +
                 ", found " + describeJson(v));
        }
        return f;
    }

    int integer(const Json& v, int lo = INT32_MIN, int hi = INT32_MAX, bool stringsToo = false) {
        double d = 0.0;
        bool ok = false;
        if (v.is_number()) {
            d = v.number();
            // Judged by value, not by how it is written: 3.0 is an integer, 3.5 is not.
            ok = std::isfinite(d) && std::floor(d) == d;
        } else if (stringsToo && v.is_string()) {
            // Lets each copy of a repeated object have its own number: the copy's {i} and {n} are
            // replaced first and the whole result must read as an integer. If replacement changed
            // the text, the error shows both forms.
            std::string_view raw = v.str();
            std::string s = substitute(raw, exp_, copy_);
            if (auto n = readInteger(s)) {
                d = *n;
                ok = true;
            } else {
                fail("expected an integer (or a string that reads as one after {i}/{n} replacement), found " +
                     describeJson(v) + (s != raw ? " (" + quote(s) + " after replacement)" : std::string()));
            }
        }
        if (!ok)
            fail(std::string("expected an integer") +
                 (stringsToo ? " (or a string that reads as one after {i}/{n} replacement)" : "") + ", found " +
                 describeJson(v));
        // Compared as doubles, which hold every 32-bit int exactly, and done before the cast,
        // since casting an out-of-range double to int is undefined.
        if (d < lo || d > hi) {
            std::string range = lo == INT32_MIN   ? "of at most " + std::to_string(hi)
                                : hi == INT32_MAX ? "of at least " + std::to_string(lo)
                                                  : "from " + std::to_string(lo) + " to " + std::to_string(hi);
            fail("expected an integer " + range + ", found " + describeJson(v));
        }
        return static_cast<int>(d);
    }

    std::string text(const Json& v, std::string_view what) {
        if (!v.is_string()) fail("expected " + std::string(what) + ", found " + describeJson(v));
        // Names, ids, tags, references and handler names come through here, so the replacements
        // for the current copy apply to all of them. Only the kind is checked; a caller that
        // refuses empty text tests the result.
        return substitute(v.str(), exp_, copy_);
    }

    // The value kinds of block keys, each read from the value alone.
    float positive(const Json& v) { return numberAtLeast(v, 0.0f, false); }
    float fillAmount(const Json& v) override {
        float f = number(v);
        // Out-of-range values are refused rather than clamped, so 1.2 is an error and not a full
        // image.
        if (f < 0.0f || f > 1.0f) fail("expected a fill amount from 0 to 1, found " + describeJson(v));
        return f;
    }
    // The string form is left off, so block keys such as "order" or "burst" take numbers only;
    // integer fields and click arguments ask for it themselves.
    int integerFrom(const Json& v, int lo, int hi) override { return integer(v, lo, hi); }
    std::string plainText(const Json& v) override { return text(v, "a text (string)"); }

    // `n` numbers, element errors at their index.
    template <std::size_t N>
    std::array<float, N> numbers(const Json& v, std::string_view what) {
        // The count must match exactly: three numbers for a colour fail at the array itself. A
        // wrong element fails inside the loop, where the guard makes its index the last part of
        // the path.
        if (!v.is_array() || v.size() != N) fail("expected " + std::string(what) + ", found " + describeJson(v));
        std::array<float, N> out{};
        for (std::size_t k = 0; k < N; ++k) {
            Seg g(*this, k);
            out[k] = number(v[k]);
        }
        return out;
    }
    Vec3 vec3(const Json& v) {
        auto a = numbers<3>(v, "a vector [x, y, z]");
        return {a[0], a[1], a[2]};
    }
    Vec2 vec2(const Json& v, std::string_view what) override {
        auto a = numbers<2>(v, what);
        return {a[0], a[1]};
    }
    Color color(const Json& v) override {
        auto a = numbers<4>(v, "a colour [r, g, b, a]");
        return {a[0], a[1], a[2], a[3]};
    }

    // ---- assets ----
    Sprite sprite(const Json& v, bool allowNull, std::string_view expected) {
        // Order matters from here on: the name is replaced for this copy, looked up among the
        // scene's sprites, checked as text, checked on disk, and only then sought in the asset
        // table. The early lookup means a sprite used by a hundred objects has its file checked
        // once.
        if (v.is_null() && allowNull) return nullptr;
        if (!v.is_string() || v.str().empty()) fail("expected " + std::string(expected) + ", found " + describeJson(v));
        std::string name = substitute(v.str(), exp_, copy_);
        if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
        // Tested before the name is joined to the content directory, because joining an absolute
        // path with std::filesystem discards everything in front of it.
        if (escapesDirectory(name))
            fail("sprite file name " + quote(name) +
                 " leaves the sprites directory (absolute paths and \"..\" are refused)");
        std::string ext = lowerExtension(name);
        if (ext != ".svg" && ext != ".png") fail("expected an .svg or .png sprite file, found " + quote(name));
        std::filesystem::path path = env_.contentDirectory / "sprites" / name;
        contentFile("sprites", "sprite", name, path);
        // An asset the table already has is used again; otherwise a new one waits in the
        // description. Each new asset has its own allocation, so the pointer given out stays valid
        // while newSprites grows.
        Sprite sprite = env_.assets->sprite(name);
        if (sprite == nullptr) {
            desc_.newSprites.push_back(std::make_unique<SpriteAsset>(SpriteAsset{name, std::move(path)}));
            sprite = desc_.newSprites.back().get();
        }
        sprites_.emplace(std::move(name), sprite);
        return sprite;
    }

    // A content file must exist and, resolved through any symbolic links,
    // lie in its directory of the content: a link cannot lead a scene out.
    void contentFile(std::string_view directory, std::string_view noun, const std::string& name,
                     const std::filesystem::path& path) {
        // Made at most once for a parser, and only when the environment brought no paths and a
        // file is first looked up.
        if (paths_ == nullptr) paths_ = &ownPaths_.emplace(env_.contentDirectory);
        const ContentPaths::File file = paths_->find(directory, name);
        if (!file.exists)
            fail("missing " + std::string(noun) + " file " + quote(name) + " (no file " + path.string() + ")");
        if (file.outside)
            fail(std::string(noun) + " file " + quote(name) + " leads outside the " + std::string(directory) +
                 " directory (through a symbolic link, to " + file.outside->string() + ")");
    }

    Sprite spriteOrNull(const Json& v) override { return sprite(v, true, "a sprite file name (string) or null"); }

    Sound soundOrNull(const Json& v) override {
        // Follows the same steps as sprite, with the length of the sound read in addition. A null
        // value means no sound, while an empty string is an error.
        if (v.is_null()) return nullptr;
        if (!v.is_string() || v.str().empty())
            fail("expected a sound file name (string) or null, found " + describeJson(v));
        std::string name = substitute(v.str(), exp_, copy_);
        if (auto it = sounds_.find(name); it != sounds_.end()) return it->second;
        if (escapesDirectory(name))
            fail("sound file name " + quote(name) +
                 " leaves the sounds directory (absolute paths and \"..\" are refused)");
        if (lowerExtension(name) != ".wav") fail("expected a .wav sound file, found " + quote(name));
        std::filesystem::path path = env_.contentDirectory / "sounds" / name;
        contentFile("sounds", "sound", name, path);
        double length = 0.0;
        // Whatever the length reader throws is turned into a SceneError here, which adds the JSON
        // path of the value that named the file.
        try {
            length = env_.soundLength(path);
        } catch (const std::exception& e) {
            fail(e.what());
        }
        Sound sound = env_.assets->sound(name);
        if (sound == nullptr) {
            desc_.newSounds.push_back(std::make_unique<SoundAsset>(SoundAsset{name, std::move(path), length}));
            sound = desc_.newSounds.back().get();
        }
        sounds_.emplace(std::move(name), sound);
        return sound;
    }

    // ---- references ----
    int reference(const std::string& ref) {
        // An id wins over names: with three objects named "Coin", one of which has the id "Coin",
        // the reference means that one. Without the id the name is ambiguous and fails. The result
        // is an index into desc_.objects, and both maps must be complete, which pass 1 sees to.
        if (auto it = ids_.find(ref); it != ids_.end()) return it->second;
        if (auto it = names_.find(ref); it != names_.end()) {
            if (it->second.count > 1)
                fail("ambiguous reference " + quote(ref) + ": " + std::to_string(it->second.count) +
                     " objects are named so and none has it as its id (give the one you mean an \"id\")");
            return it->second.first;
        }
        fail("reference to a missing id: no object in this file has the id or name " + quote(ref));
    }

    // ---- keyed objects ----
    // The rule that stores what `Read` reads from the value into `Member`.
    template <auto Member, auto Read>
    static void into(Parser& p, OwnerOf<Member>& d, const Json& value) {
        // Both the member and the reading method are template arguments, so each use makes a plain
        // function that fits the function pointer of a KeyRule.
        d.*Member = (p.*Read)(value);
    }
    // The rule of a key read elsewhere (an earlier pass or the expansion).
    template <class D>
    static void skip(Parser&, D&, const Json&) {}

    // Reads each key of the object `v` by its rule; an unknown key is an error
    // listing the accepted ones, `place` saying where ("in an object", or the
    // block's noun when `inBlock`).
    template <class D, class Rule, std::size_t N>
    void readKeys(const Json& v, const Rule (&rules)[N], D& d, std::string_view place, bool inBlock) {
        // Walks the file's keys, not the rules, so values are read in file order and a key the
        // file leaves out keeps the description's default. A rule therefore cannot count on
        // another key having been read before it.
        for (const JsonMember& m : v.members()) {
            Seg g(*this, m.key);
            const Rule* rule = rules;
            while (rule != rules + N && rule->key != m.key) ++rule;
            if (rule == rules + N) {
                // The list of keys is gathered only for the error, in table order, so the order of
                // a table is also the order the message shows.
                std::array<std::string_view, N> keys;
                for (std::size_t k = 0; k < N; ++k) keys[k] = rules[k].key;
                unknownKey(m.key, place, inBlock, keys);
            }
            // Rules come in two forms: KeyRule takes the Parser itself, while the rows of
            // scene_keys.h take it as a ValueReader. The call fits both.
            rule->read(*this, d, *m.value);
        }
    }

    [[noreturn]] void unknownKey(std::string_view key, std::string_view place, bool inBlock,
                                 std::span<const std::string_view> keys) {
        std::string list;
        for (std::string_view k : keys) {
            if (!list.empty()) list += ", ";
            list += k;
        }
        fail("unknown key " + quote(key) +
             (inBlock ? " in " + std::string(place) + " block" : " " + std::string(place)) +
             " (expected one of: " + list + ")" + didYouMean(key, keys));
    }

    // A block: an object of the keys of its table (scene_keys.h), read into
    // a default-made settings struct.
    template <class S>
    void block(const Json& v, S& settings) {
        using Keys = BlockKeys<S>;
        // Reached for the camera as well as for the blocks of an object; for a value that is not
        // an object the error stays at the block's own path.
        if (!v.is_object())
            fail("expected " + std::string(Keys::noun) + " block (an object), found " + describeJson(v));
        readKeys(v, Keys::rows, settings, Keys::noun, true);
    }
    // A block of keys the parser reads itself; `what` is its noun.
    template <class D, std::size_t N>
    D block(const Json& v, std::string_view what, const KeyRule<D> (&rules)[N]) {
        if (!v.is_object()) fail("expected " + std::string(what) + " block (an object), found " + describeJson(v));
        // Starts from the type's default values, as an absent key leaves its member alone. A
        // caller that requires a key must look for it in the result.
        D d;
        readKeys(v, rules, d, what, true);
        return d;
    }
    // The rule of an object's block key: the block read into `Member` (an
    // optional settings struct).
    template <auto Member>
    static void blockInto(Parser& p, OwnerOf<Member>& d, const Json& value) {
        // The settings are created before any key is read, so an empty block such as "collider":
        // {} still gives the object that component, with all defaults.
        p.block(value, (d.*Member).emplace());
    }

    // ---- top level ----
    void camera(const Json& v) { block(v, desc_.camera); }

    // ---- pass 1: names, ids, which components ----
    struct NameEntry {
        // The first object with a name and how many share it. Sharing is allowed; reference
        // refuses the name only when something refers to it.
        int first = -1;
        int count = 0;
    };

    void indexObject(std::size_t k) {
        const Site& site = exp_.sites[k];
        at(k);
        const Json& node = *site.node;
        // Objects are appended in site order, so index k means the same object in exp_.sites,
        // desc_.objects and masks_. References, parents and pending clicks all rest on that.
        ObjectDesc& o = desc_.objects.emplace_back();
        o.parent = site.parent();
        const Json* nameIt = node.find("name");
        if (nameIt == nullptr) fail("missing key \"name\" (every object needs a name)");
        {
            Seg g(*this, "name");
            o.name = text(*nameIt, "an object name (string)");
        }
        // A new name starts with a count of 0, so only its first object sets `first`; later ones
        // merely raise the count.
        NameEntry& entry = names_[o.name];
        if (entry.count++ == 0) entry.first = static_cast<int>(k);
        if (const Json* idIt = node.find("id")) {
            Seg g(*this, "id");
            std::string id = text(*idIt, "an id (string)");
            // Tested after replacement, so the text that counts is the one this copy ends up with.
            if (id.empty()) fail("expected an id (a non-empty string), found an empty string");
            // emplace leaves an existing entry alone, so `it` leads to the earlier object for the
            // message. Copies of a repeated object need a replacement in their id to differ, or
            // the second one fails here.
            auto [it, inserted] = ids_.emplace(id, static_cast<int>(k));
            if (!inserted) {
                const Site& other = exp_.sites[static_cast<std::size_t>(it->second)];
                fail("duplicate id " + quote(id) + " (already the id of the object at " + sitePath(exp_, it->second) +
                     copySuffix(exp_, other.copy) + ")");
            }
        }
        // Records only that a block's key is present. Its contents are checked in pass 2, yet a
        // reference to the component can already be judged from the mask.
        unsigned mask = 0;
        for (ComponentKind kind : kAllKinds)
            if (node.contains(blockKeyOf(kind))) mask |= maskOf(kind);
        masks_.push_back(mask);
    }

    // ---- pass 2: everything else ----
    void readObject(std::size_t k) {
        using D = ObjectDesc;
        // Keys handled elsewhere still need a row, because readKeys refuses any key it does not
        // find here.
        static constexpr KeyRule<D> kKeys[] = {
            {"name", skip<D>},  // pass 1
            {"id", skip<D>},    // pass 1
            {"tag", [](Parser& p, D& d, const Json& value) { d.tag = p.text(value, "a tag (string)"); }},
            {"active", into<&D::active, &Parser::boolean>},
            {"keepAcrossLoads",
             [](Parser& p, D& d, const Json& value) {
                 d.keepAcrossLoads = p.boolean(value);
                 // The parent was set in pass 1, so the test does not depend on where the key
                 // stands in the object. The value false is accepted on a child.
                 if (d.keepAcrossLoads && d.parent >= 0)
                     p.fail(
                         "keepAcrossLoads is for root objects only (this object has a parent; the root's subtree is "
                         "kept with it)");
             }},
            {"position", into<&D::position, &Parser::vec3>},
            {"rotation", into<&D::rotation, &Parser::vec3>},
            {"scale", into<&D::scale, &Parser::vec3>},
            {"sprite", blockInto<&D::sprite>},
            {"image", blockInto<&D::image>},
            {"button", blockInto<&D::button>},
            {"text", blockInto<&D::text>},
            {"audio", blockInto<&D::audio>},
            {"particles", blockInto<&D::particles>},
            {"collider", blockInto<&D::collider>},
            {"behaviours", [](Parser& p, D& d, const Json& value) { p.behaviours(value, d); }},
            {"children", skip<D>},  // the expansion
            {"repeat", skip<D>}};   // the expansion
        const Site& site = exp_.sites[k];
        at(k);
        // Tells clicks which object it is reading for, since the table interface passes it only
        // the value.
        object_ = k;
        ObjectDesc& o = desc_.objects[k];
        readKeys(*site.node, kKeys, o, "in an object", false);
        // Added after all keys are read, as the position may stand anywhere or be missing, which
        // counts as zero. A position of [1, 0, 0] with an offset of [2, 0, 0] gives [3, 0, 0]. An
        // object that is not repeated and gives no position keeps it unset.
        if (site.repeated) o.position = o.position.value_or(Vec3{}) + site.offset;
        // The budgets come after the keys because they need the finished blocks and scale. The
        // lookup of "particles" cannot come back empty: the block exists only if the key was
        // there.
        if (o.particles) countParticles(*o.particles, site.node->find("particles")->contains("max"));
        countDrawing(o);
    }

    // The click bindings of the button of object object_; their handlers are
    // checked in pass 3.
    std::vector<ClickDesc> clicks(const Json& v) override {
        if (!v.is_array()) fail("expected an array of click bindings, found " + describeJson(v));
        std::vector<ClickDesc> out;
        out.reserve(v.size());
        for (std::size_t e = 0; e < v.size(); ++e) {
            Seg g(*this, e);
            out.push_back(click(v[e]));
            // Noted under the index the binding has in `out`, which it keeps when the list is
            // moved into the button.
            pending_.push_back({static_cast<int>(object_), e});
        }
        return out;
    }

    // The flags tell a missing key from one that was given, whatever value it had; an empty
    // handler name, for instance, counts as given and fails later as unknown.
    struct ClickRead {
        ClickDesc click;
        bool haveTarget = false;
        bool haveHandler = false;
    };

    ClickDesc click(const Json& v) {
        using D = ClickRead;
        static constexpr KeyRule<D> kKeys[] = {
            {"target",
             [](Parser& p, D& d, const Json& value) {
                 // The target is resolved at once, since pass 1 has indexed every object. The
                 // handler is only stored, because a target later in the file has no behaviours
                 // yet.
                 d.click.target = p.reference(p.text(value, "a reference to the target object (id or name, a string)"));
                 d.haveTarget = true;
             }},
            {"handler",
             [](Parser& p, D& d, const Json& value) {
                 d.click.handler = p.text(value, "a handler name (string)");
                 d.haveHandler = true;
             }},
            {"arg",
             [](Parser& p, D& d, const Json& value) { d.click.arg = p.integer(value, INT32_MIN, INT32_MAX, true); }}};
        ClickRead read = block(v, "a click binding", kKeys);
        // These checks wait until the block is read whole, as its keys may come in any order.
        if (!read.haveTarget) fail("missing key \"target\" in a click binding (the object whose behaviour handles it)");
        if (!read.haveHandler) fail("missing key \"handler\" in a click binding");
        return std::move(read.click);
    }

    // Every pool is allocated whole when its system first plays: the sum of
    // the pools is what a scene may cost, so it has a budget.
    void countParticles(const ParticleSystemSettings& p, bool maxGiven) {
        const int pool = p.maxParticles;
        // Summed in 64 bits, so the total cannot overflow before it is compared. A total equal to
        // the budget passes, and the error falls on the system that first goes over it.
        particles_ += pool;
        if (particles_ <= kMaxSceneParticles) return;
        // The guards of the block are gone by now, so the key is pushed again to put the error at
        // this system.
        Seg g(*this, "particles");
        fail("the particle pools of the scene would hold " + std::to_string(particles_) + " particles, more than the " +
             std::to_string(kMaxSceneParticles) + " a scene may have (this system's \"max\" is " +
             std::to_string(pool) + (maxGiven ? "" : " by default") + ")");
    }

    // Views, rounded up to whole ones (at most a few million: every share is
    // at most one, and the particles are within their budget).
    static std::string views(double v) { return std::to_string(static_cast<long long>(std::ceil(v))); }

    // What a frame draws has a budget too: a scene that cannot be drawn in
    // reasonable time is refused here rather than stalling every frame. An
    // object's drawn size is its block's size times the scales of it and its
    // parents (objects come after their parents).
    void countDrawing(const ObjectDesc& o) {
        // Absolute values are taken because a negative scale mirrors a picture without making it
        // smaller. A missing scale counts as 1, and z plays no part.
        const Vec3 own = o.scale.value_or(Vec3{1.0f, 1.0f, 1.0f});
        std::array<double, 2> scale{std::fabs(static_cast<double>(own.x)), std::fabs(static_cast<double>(own.y))};
        if (o.parent >= 0) {
            // The parent's entry already includes its own parents, so one multiplication is
            // enough. A parent at 2 by 2 and a child at -0.5 by 1 give 1 by 2.
            const auto& up = scales_[static_cast<std::size_t>(o.parent)];
            scale = {scale[0] * up[0], scale[1] * up[1]};
        }
        // Pushed for every object, drawn or not, because children look up their parent by object
        // index.
        scales_.push_back(scale);
        const CameraSettings& c = desc_.camera;
        // The view is 2 × size high and that times aspect wide. A size of 5 and an aspect of 1.6
        // give 10 by 16, so 160 square units, of which a picture of 8 by 10 covers half.
        const double view = 4.0 * static_cast<double>(c.orthographicSize) * static_cast<double>(c.orthographicSize) *
                            static_cast<double>(c.aspect);
        // The share of the view an area covers, at most all of it (a view
        // that is no area at all: all of it).
        const auto share = [view](double area) {
            const double r = area / view;
            // A view of zero area makes r infinite or NaN. Both fail the comparison and give 1,
            // which is why the test is written this way round.
            return r < 1.0 ? r : 1.0;  // NaN: 1
        };
        const auto picture = [&](Vec2 size, const char* block) {
            // The item count and the covered area are separate limits: many tiny pictures can
            // break the first and a few hundred large ones may approach only the second. Reaching
            // a limit exactly is allowed.
            ++drawnItems_;
            drawnViews_ +=
                share(std::fabs(static_cast<double>(size.x) * static_cast<double>(size.y)) * scale[0] * scale[1]);
            if (drawnItems_ <= kMaxDrawnItems && drawnViews_ <= kMaxDrawnViews) return;
            Seg g(*this, block);
            if (drawnItems_ > kMaxDrawnItems)
                fail("a frame of the scene would draw " + std::to_string(drawnItems_) +
                     " pictures and texts, more than the " + std::to_string(kMaxDrawnItems) + " a frame may draw");
            fail("the pictures and texts of the scene would cover " + views(drawnViews_) +
                 " views in one frame, more than the " + std::to_string(static_cast<int>(kMaxDrawnViews)) +
                 " a frame may draw (a picture larger than the view counts as one)");
        };
        if (o.sprite) picture(o.sprite->size, "sprite");
        if (o.image) picture(o.image->size, "image");
        if (o.text) picture(o.text->size, "text");
        if (o.particles) {
            // The object's scale is left out because a particle's size is in world units. With a
            // view of 160 square units, a pool of 1000 particles of size 1 covers 1000 / 160 =
            // 6.25 views.
            const double side = static_cast<double>(o.particles->size);
            particleViews_ += static_cast<double>(std::max(0, o.particles->maxParticles)) * share(side * side);
            if (particleViews_ <= kMaxParticleViews) return;
            Seg g(*this, "particles");
            fail("the particles of the scene, every pool full, would cover " + views(particleViews_) +
                 " views in one frame, more than the " + std::to_string(static_cast<int>(kMaxParticleViews)) +
                 " a frame may draw");
        }
    }

    // ---- behaviours and fields ----
    void behaviours(const Json& v, ObjectDesc& o) {
        if (!v.is_array()) fail("expected an array of behaviours, found " + describeJson(v));
        o.behaviours.reserve(v.size());
        for (std::size_t b = 0; b < v.size(); ++b) {
            Seg g(*this, b);
            o.behaviours.push_back(behaviour(v[b]));
            // Keeps the total equal to the number of descriptions. makeBehaviours reserves by it,
            // and a prepared scene compares against it to see whether its behaviours are still
            // there to use.
            ++desc_.behaviourCount;
        }
    }

    BehaviourDesc behaviour(const Json& v) {
        static constexpr KeyRule<BehaviourDesc> kKeys[] = {
            {"type", skip<BehaviourDesc>},  // read first, below
            {"enabled", into<&BehaviourDesc::enabled, &Parser::boolean>},
            {"fields", [](Parser& p, BehaviourDesc& b, const Json& value) { p.fields(value, b); }}};
        if (!v.is_object()) fail("expected a behaviour {\"type\": ..., \"fields\": {...}}, found " + describeJson(v));
        BehaviourDesc d;
        // Looked up ahead of the other keys, since field names and kinds can be checked only
        // against the class, and a file may write "fields" before "type".
        const Json* typeIt = v.find("type");
        if (typeIt == nullptr) fail("missing key \"type\" in a behaviour (its class name)");
        {
            Seg g(*this, "type");
            std::string type = text(*typeIt, "a behaviour type name (string)");
            d.cls = env_.registry->find(type);
            if (d.cls == nullptr)
                fail("unknown behaviour type " + quote(type) + didYouMean(type, env_.registry->typeNames()));
            // A class can be registered without a way to create it. Refusing it here means
            // makeBehaviours can call create without testing it.
            if (!d.cls->create)
                fail("behaviour type " + quote(type) +
                     " cannot be created from a scene file (it has no default constructor)");
        }
        readKeys(v, kKeys, d, "in a behaviour", false);
        return d;
    }

    void fields(const Json& v, BehaviourDesc& d) {
        if (!v.is_object()) fail("expected an object of field values, found " + describeJson(v));
        d.fields.reserve(v.size());
        for (const JsonMember& m : v.members()) {
            std::string_view key = m.key;
            const Json& value = *m.value;
            Seg g(*this, key);
            // The class's field information decides how the value is read, and the binding keeps a
            // pointer to it. Fields the file does not mention get no binding.
            const FieldInfo* f = d.cls->field(key);
            if (f == nullptr) {
                std::string list;
                std::vector<std::string_view> names;
                for (const FieldInfo& fi : d.cls->fields) {
                    if (!list.empty()) list += ", ";
                    list += fi.name;
                    names.push_back(fi.name);
                }
                fail("unknown field " + quote(key) + " of behaviour type " + quote(d.cls->typeName) +
                     (list.empty() ? std::string(" (it has no fields)") : " (its fields: " + list + ")") +
                     didYouMean(key, names));
            }
            // The binding starts with no value and object -1; fieldValue then fills the one part
            // that suits the field's kind.
            fieldValue(d.fields.emplace_back(FieldBinding{f, {}, -1, {}}), value);
        }
    }

    // The index of the object a reference names, or -1 for null.
    int objectRef(const Json& v, std::string_view expected) {
        // Null is a permitted answer for object fields and for entries of object lists, and -1
        // stands for it because real indices start at 0.
        if (v.is_null()) return -1;
        if (!v.is_string()) fail("expected " + std::string(expected) + ", found " + describeJson(v));
        return reference(substitute(v.str(), exp_, copy_));
    }

    void fieldValue(FieldBinding& binding, const Json& v) {
        const FieldInfo& f = *binding.info;
        // References are stored as object indices, since no object of the World exists yet, while
        // plain values and sprites go into `value`.
        switch (f.kind) {
            case FieldKind::Object:
                binding.object = objectRef(v, "a reference to an object (id or name, a string) or null");
                return;
            case FieldKind::Component: {
                std::string noun = withArticle(componentKindName(f.component));
                // Null is not accepted here, unlike for an object field.
                if (!v.is_string())
                    fail("expected a reference to an object carrying " + noun + " (id or name, a string), found " +
                         describeJson(v));
                std::string ref = substitute(v.str(), exp_, copy_);
                int target = reference(ref);
                // Uses the masks of pass 1, so the target may stand later in the file. A Text
                // field that names an object with only an "image" block is refused here, not when
                // the scene is built.
                if ((masks_[static_cast<std::size_t>(target)] & maskOf(f.component)) == 0)
                    fail("expected a reference to an object carrying " + noun + ", found " + quote(ref) +
                         ", which has no \"" + std::string(blockKeyOf(f.component)) + "\" block (object at " +
                         sitePath(exp_, target) + ")");
                binding.object = target;
                return;
            }
            case FieldKind::Sprite:
                binding.value = spriteOrNull(v);
                return;
            case FieldKind::SpriteList: {
                if (!v.is_array()) fail("expected an array of sprite file names, found " + describeJson(v));
                std::vector<Sprite> list;
                list.reserve(v.size());
                for (std::size_t k = 0; k < v.size(); ++k) {
                    Seg g(*this, k);
                    // Entries may be null and keep their place in the list, so positions in the
                    // file and in the field agree.
                    list.push_back(spriteOrNull(v[k]));
                }
                binding.value = std::move(list);
                return;
            }
            case FieldKind::ObjectList: {
                if (!v.is_array())
                    fail("expected an array of object references (ids or names), found " + describeJson(v));
                binding.objects.reserve(v.size());
                for (std::size_t k = 0; k < v.size(); ++k) {
                    Seg g(*this, k);
                    binding.objects.push_back(
                        objectRef(v[k], "a reference to an object (id or name, a string) or null"));
                }
                return;
            }
            case FieldKind::Number:
                binding.value = number(v);
                return;
            case FieldKind::Integer:
                // Strings are accepted so that copies of a repeated object can be given different
                // numbers through {i} or {n}.
                binding.value = integer(v, INT32_MIN, INT32_MAX, true);
                return;
            case FieldKind::Text:
                binding.value = plainText(v);
                return;
            case FieldKind::Vector:
                binding.value = vec3(v);
                return;
        }
        // Every listed kind returns above, so this is reached only by a kind the switch does not
        // handle.
        fail("field of an unknown kind");
    }

    // ---- pass 3: click handlers, now that every object's behaviours are known ----
    void checkClicks() {
        // Runs in the order the bindings were read, so the first faulty one is the one reported.
        for (const PendingClick& p : pending_) checkClick(p);
    }

    void checkClick(const PendingClick& p) {
        // Pass 2 has left these objects behind, so the position is rebuilt by hand: the object,
        // then "button", "onClick" and the entry's index, the same path the binding had when it
        // was read.
        at(static_cast<std::size_t>(p.object));
        Seg button(*this, "button");
        Seg onClick(*this, "onClick");
        Seg entry(*this, p.entry);
        ClickDesc& c = desc_.objects[static_cast<std::size_t>(p.object)].button->onClick[p.entry];
        const ObjectDesc& target = desc_.objects[static_cast<std::size_t>(c.target)];
        // The owner is null exactly when no handler was found, and the next line then throws, so
        // the uses of `owner` below have one.
        const BehaviourClass* owner = resolveHandler(c, target);
        if (c.info == nullptr) failUnknownHandler(c, target);
        // A missing argument is reported at the binding as a whole, while a surplus one below is
        // reported at its own "arg" key.
        if (c.info->takesInt && !c.arg)
            fail("handler " + quote(c.handler) + " of " + owner->typeName +
                 " takes an integer argument, but no \"arg\" is given");
        if (!c.info->takesInt && c.arg) {
            Seg g(*this, "arg");
            fail("handler " + quote(c.handler) + " of " + owner->typeName + " takes no argument, but \"arg\" " +
                 std::to_string(*c.arg) + " is given");
        }
    }

    // Binds the click to the first behaviour of the target that has its
    // handler, and gives that behaviour's class (nullptr when none has it).
    static const BehaviourClass* resolveHandler(ClickDesc& c, const ObjectDesc& target) {
        // Behaviours are tried in file order and the search stops at the first match. If two of
        // them have the handler, the earlier one gets the click, even if its argument does not
        // suit and a later one's would.
        for (std::size_t b = 0; b < target.behaviours.size(); ++b) {
            if (const HandlerInfo* h = target.behaviours[b].cls->handler(c.handler)) {
                c.info = h;
                c.behaviour = static_cast<int>(b);
                return target.behaviours[b].cls;
            }
        }
        return nullptr;
    }

    // No behaviour of the target has the handler: says which handlers it has.
    [[noreturn]] void failUnknownHandler(const ClickDesc& c, const ObjectDesc& target) {
        Seg g(*this, "handler");
        std::string list;
        std::vector<std::string_view> names;
        // Handlers are listed with their class and whether they take an integer, but the
        // suggestion compares bare names, as that is what "handler" holds.
        for (const BehaviourDesc& b : target.behaviours)
            for (const HandlerInfo& h : b.cls->handlers) {
                if (!list.empty()) list += ", ";
                list += b.cls->typeName + "." + h.name + (h.takesInt ? "(int)" : "()");
                names.push_back(h.name);
            }
        const std::string where = "object " + quote(target.name) + " (at " + sitePath(exp_, c.target) + ")";
        // Three cases: no behaviours at all, behaviours without handlers, or a list to choose
        // from.
        const std::string there = target.behaviours.empty() ? std::string(" (it has no behaviours)")
                                  : list.empty()            ? std::string(" (its behaviours have no handlers)")
                                                            : " (handlers there: " + list + ")";
        fail("unknown handler " + quote(c.handler) + ": no behaviour on " + where + " has it" + there +
             didYouMean(c.handler, names));
    }

    const std::string& label_;
    const ParseEnv& env_;
    JsonDocument doc_;
    Expansion exp_;
    SceneDesc desc_;
    int baseSite_ = -1;                          // the object whose path starts path(); -1: the top level
    const ContentPaths* paths_;                  // the environment's, or ownPaths_
    std::optional<ContentPaths> ownPaths_;       // when the environment brings none
    std::int64_t particles_ = 0;                 // the pools of the objects read so far
    std::int64_t drawnItems_ = 0;                // pictures and texts of the objects read so far
    double drawnViews_ = 0.0;                    // the views they cover
    double particleViews_ = 0.0;                 // the views the particle pools cover
    std::vector<std::array<double, 2>> scales_;  // each object's scale with its parents'
    std::vector<Segment> segments_;
    // Set by at together with the base site; text replacement and the suffix of error messages
    // both read it.
    int copy_ = -1;
    std::size_t object_ = 0;  // the site being read in pass 2
    std::unordered_map<std::string, int> ids_;
    std::unordered_map<std::string, NameEntry> names_;
    // The key is the name after replacement, so copies whose names come out the same share one
    // entry.
    std::unordered_map<std::string, Sprite> sprites_;  // the scene's, by name as written
    std::unordered_map<std::string, Sound> sounds_;
    std::vector<unsigned> masks_;
    std::vector<PendingClick> pending_;
};

}  // namespace

SceneDesc parseScene(std::string_view text, const std::string& label, const ParseEnv& env) {
    // Each call makes its own parser, so nothing carries over from one scene to the next except
    // what the environment holds.
    return Parser(label, env).run(text);
}

}  // namespace engine::scene
