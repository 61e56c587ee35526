// The scene loader's errors: one table of broken scene texts and the message
// each must give (exact, with $C standing for the fixtures' content
// directory). prepareText touches no World, so these need none.

#include <gtest/gtest.h>

#include <string>

#include "engine/assets.h"
#include "engine/scene_loader.h"
#include "test_scene_loader_support.h"

namespace engine {
namespace {

using loader_test::fixtures;

// Feeds the loader scenes that must fail and compares each error text letter for letter. A row of
// kBroken goes through one loop: its text is handed to prepareText, the result has to be null, and
// the row's message, with $C filled in by expand, has to equal the error. Two further tests cover
// what the table cannot: that a failed scene leaves its assets out of the asset table, and that
// prepare, which finds a scene file by name, tells a bad name from a missing file. Each test makes
// its own loader on the fixture's registry and asset table.
struct BrokenScene {
    // Shown through SCOPED_TRACE when the row fails and compared with nothing. The table is one
    // loop inside a single test, so without it a failure would not say which row it belongs to.
    const char* what;
    // A whole scene file as it would stand on disk. The malformed rows that span lines use
    // ordinary literals with \n, because the message counts lines and columns. Elsewhere the
    // mistake sits in an otherwise minimal scene, since prepareText returns one message and a
    // second mistake could be the one reported.
    const char* text;
    // Starts with the source name given to prepareText, then says where: a line and column if the
    // text does not parse, otherwise, below the top level, a JSON pointer to the value at fault. A
    // key that is missing has no place of its own, so the pointer stops at the object that lacks
    // it, as /objects/0/children/0 for a child without a name. In a pointer "~" is written ~0 and
    // "/" is written ~1, so the field a/b~c appears as a~1b~0c, while the text after it quotes the
    // field as written.
    const char* message;  // exact; "$C" = the content directory
};

// The column is the character at which parsing stopped, not the start of the word: in the bad
// literal row "ture" starts at column 38, and since t could still begin true, the error is at the
// u, column 39. Some messages end with a suggestion, and rows pin both outcomes: "colour" is close
// to "color" and gets one, "zoom" is close to no camera key and gets none. The lists of expected
// keys are spelt out in their order, so a new key in a block changes the rows that list that
// block.
const BrokenScene kBroken[] = {
    // ---- malformed JSON, with line and column ----
    {"trailing comma", "{\n  \"objects\": [\n    {\"name\": \"a\",}\n  ]\n}",
     "t.json: line 3, column 18: malformed JSON: syntax error while parsing object key - unexpected '}'; expected "
     "string literal"},
    {"unclosed array", "{\"objects\": [\n",
     "t.json: line 2, column 1: malformed JSON: syntax error while parsing value - "
     "unexpected end of input; expected '[', '{', or a literal"},
    {"bad literal", "{\"objects\": [{\"name\": \"a\", \"active\": ture}]}",
     "t.json: line 1, column 39: malformed JSON: syntax error while parsing value - invalid literal"},
    {"empty file", "",
     "t.json: line 1, column 1: malformed JSON: syntax error while parsing value - unexpected end of "
     "input; expected '[', '{', or a literal"},

    {"duplicate key",
     R"({"objects": [{"name": "a", "children": [{"name": "b"}, {"name": "c", "sprite": {"order": 1, "order": 2}}]}]})",
     "t.json: /objects/0/children/1/sprite/order: duplicate key (a key may appear once in an object)"},
    {"duplicate top-level key", R"({"objects": [], "camera": {}, "objects": [{"name": "a"}]})",
     "t.json: /objects: duplicate key (a key may appear once in an object)"},
    {"trailing text", R"({"objects": []} x)",
     "t.json: line 1, column 17: malformed JSON: syntax error while parsing value - invalid literal; expected end of "
     "input"},
    {"bad escape", "{\"objects\": [{\"name\": \"a\\qb\"}]}",
     "t.json: line 1, column 26: malformed JSON: syntax error while parsing value - invalid string: forbidden "
     "character after backslash"},

    // ---- top level and object shape ----
    {"top level not an object", "[]",
     "t.json: top level: expected a scene (an object with \"objects\" and optionally \"camera\"), found an empty "
     "array"},
    {"unknown top-level key", R"({"objets": []})",
     "t.json: /objets: unknown key \"objets\" at the top level (expected one of: camera, objects); did you mean "
     "\"objects\"?"},
    {"objects not an array", R"({"objects": {"name": "a"}})",
     "t.json: /objects: expected an array of objects, found an object"},
    {"object not an object", R"({"objects": [{"name": "a"}, "b"]})",
     "t.json: /objects/1: expected an object, found string \"b\""},
    {"missing name", R"({"objects": [{"name": "a", "children": [{"tag": "x"}]}]})",
     "t.json: /objects/0/children/0: missing key \"name\" (every object needs a name)"},
    {"name not a string", R"({"objects": [{"name": 7}]})",
     "t.json: /objects/0/name: expected an object name (string), found number 7"},
    {"unknown key in an object", R"({"objects": [{"name": "a", "postion": [0, 0, 0]}]})",
     "t.json: /objects/0/postion: unknown key \"postion\" in an object (expected one of: name, id, tag, active, "
     "keepAcrossLoads, position, rotation, scale, sprite, image, button, text, audio, particles, collider, behaviours, "
     "children, repeat); did you mean \"position\"?"},
    {"unknown key in a block", R"({"objects": [{"name": "a", "sprite": {"colour": [1, 1, 1, 1]}}]})",
     "t.json: /objects/0/sprite/colour: unknown key \"colour\" in a sprite block (expected one of: sprite, color, "
     "enabled, order, size); did you mean \"color\"?"},
    {"unknown key in the camera", R"({"camera": {"zoom": 2}, "objects": []})",
     "t.json: /camera/zoom: unknown key \"zoom\" in a camera block (expected one of: size, aspect, background)"},
    {"block not an object", R"({"objects": [{"name": "a", "collider": true}]})",
     "t.json: /objects/0/collider: expected a collider block (an object), found true"},
    {"wrong kind in a block", R"({"objects": [{"name": "a", "collider": {"trigger": "yes"}}]})",
     "t.json: /objects/0/collider/trigger: expected true or false, found string \"yes\""},
    {"vector of two", R"({"objects": [{"name": "a", "position": [1, 2]}]})",
     "t.json: /objects/0/position: expected a vector [x, y, z], found an array of 2 elements"},
    {"vector element not a number", R"({"objects": [{"name": "a", "scale": [1, "2", 1]}]})",
     "t.json: /objects/0/scale/1: expected a number, found string \"2\""},
    {"colour of three", R"({"objects": [{"name": "a", "text": {"color": [1, 0, 0]}}]})",
     "t.json: /objects/0/text/color: expected a colour [r, g, b, a], found an array of 3 elements"},
    {"fill out of range", R"({"objects": [{"name": "a", "image": {"fill": 1.5}}]})",
     "t.json: /objects/0/image/fill: expected a fill amount from 0 to 1, found number 1.5"},
    {"raycastTarget misspelt", R"({"objects": [{"name": "a", "image": {"raycastTraget": false}}]})",
     "t.json: /objects/0/image/raycastTraget: unknown key \"raycastTraget\" in an image block (expected one of: "
     "sprite, color, enabled, size, filled, fill, raycastTarget); did you mean \"raycastTarget\"?"},
    {"raycastTarget not a boolean", R"({"objects": [{"name": "a", "text": {"raycastTarget": 0}}]})",
     "t.json: /objects/0/text/raycastTarget: expected true or false, found number 0"},
    {"button colour of three", R"({"objects": [{"name": "a", "button": {"pressedColor": [0.8, 0.8, 0.8]}}]})",
     "t.json: /objects/0/button/pressedColor: expected a colour [r, g, b, a], found an array of 3 elements"},
    {"camera size not positive", R"({"camera": {"size": 0}})",
     "t.json: /camera/size: expected a number greater than 0.0, found number 0"},
    {"keepAcrossLoads on a child",
     R"({"objects": [{"name": "a", "children": [{"name": "b", "keepAcrossLoads": true}]}]})",
     "t.json: /objects/0/children/0/keepAcrossLoads: keepAcrossLoads is for root objects only (this object has a "
     "parent; the root's subtree is kept with it)"},

    // ---- behaviours and fields ----
    {"unknown behaviour type", R"({"objects": [{"name": "a", "behaviours": [{"type": "Everythng"}]}]})",
     "t.json: /objects/0/behaviours/0/type: unknown behaviour type \"Everythng\"; did you mean \"Everything\"?"},
    {"behaviour without a type", R"({"objects": [{"name": "a", "behaviours": [{"fields": {}}]}]})",
     "t.json: /objects/0/behaviours/0: missing key \"type\" in a behaviour (its class name)"},
    {"behaviour that cannot be created", R"({"objects": [{"name": "a", "behaviours": [{"type": "NoDefault"}]}]})",
     "t.json: /objects/0/behaviours/0/type: behaviour type \"NoDefault\" cannot be created from a scene file (it has "
     "no default constructor)"},
    {"unknown key in a behaviour", R"({"objects": [{"name": "a", "behaviours": [{"type": "Other", "feilds": {}}]}]})",
     "t.json: /objects/0/behaviours/0/feilds: unknown key \"feilds\" in a behaviour (expected one of: type, enabled, "
     "fields); did you mean \"fields\"?"},
    {"unknown field", R"({"objects": [{"name": "a", "behaviours": [{"type": "Other", "fields": {"pear": "a"}}]}]})",
     "t.json: /objects/0/behaviours/0/fields/pear: unknown field \"pear\" of behaviour type \"Other\" (its fields: "
     "peer); did you mean \"peer\"?"},
    {"unknown field, escaped in the pointer",
     R"({"objects": [{"name": "a", "behaviours": [{"type": "Recorder", "fields": {"a/b~c": 1}}]}]})",
     "t.json: /objects/0/behaviours/0/fields/a~1b~0c: unknown field \"a/b~c\" of behaviour type \"Recorder\" (its "
     "fields: label)"},
    {"sprite field given a number",
     R"({"objects": [{"name": "a", "behaviours": [{"type": "Everything", "fields": {"pic": 3}}]}]})",
     "t.json: /objects/0/behaviours/0/fields/pic: expected a sprite file name (string) or null, found number 3"},
    {"sprite list entry of the wrong kind",
     R"({"objects": [{"name": "a", "behaviours": [{"type": "Everything", "fields": {"pics": ["dot.svg", null, 3]}}]}]})",
     "t.json: /objects/0/behaviours/0/fields/pics/2: expected a sprite file name (string) or null, found number 3"},
    {"sprite list not an array",
     R"({"objects": [{"name": "a", "behaviours": [{"type": "Everything", "fields": {"pics": "dot.svg"}}]}]})",
     "t.json: /objects/0/behaviours/0/fields/pics: expected an array of sprite file names, found string \"dot.svg\""},
    {"object field given a number",
     R"({"objects": [{"name": "a", "behaviours": [{"type": "Everything", "fields": {"target": 1}}]}]})",
     "t.json: /objects/0/behaviours/0/fields/target: expected a reference to an object (id or name, a string) or "
     "null, found number 1"},
    {"object list entry of the wrong kind",
     R"({"objects": [{"name": "a", "behaviours": [{"type": "Everything", "fields": {"list": ["a", {}]}}]}]})",
     "t.json: /objects/0/behaviours/0/fields/list/1: expected a reference to an object (id or name, a string) or "
     "null, found an object"},
    {"number field given a string",
     R"({"objects": [{"name": "a", "behaviours": [{"type": "Everything", "fields": {"speed": "fast"}}]}]})",
     "t.json: /objects/0/behaviours/0/fields/speed: expected a number, found string \"fast\""},
    {"integer field given a fraction",
     R"({"objects": [{"name": "a", "behaviours": [{"type": "Everything", "fields": {"count": 2.5}}]}]})",
     "t.json: /objects/0/behaviours/0/fields/count: expected an integer (or a string that reads as one after {i}/{n} "
     "replacement), found number 2.5"},
    {"integer field given text",
     R"({"objects": [{"name": "a", "behaviours": [{"type": "Everything", "fields": {"count": "seven"}}]}]})",
     "t.json: /objects/0/behaviours/0/fields/count: expected an integer (or a string that reads as one after {i}/{n} "
     "replacement), found string \"seven\""},
    {"text field given a number",
     R"({"objects": [{"name": "a", "behaviours": [{"type": "Everything", "fields": {"title": 5}}]}]})",
     "t.json: /objects/0/behaviours/0/fields/title: expected a text (string), found number 5"},
    {"vector field of four",
     R"({"objects": [{"name": "a", "behaviours": [{"type": "Everything", "fields": {"where": [1, 2, 3, 4]}}]}]})",
     "t.json: /objects/0/behaviours/0/fields/where: expected a vector [x, y, z], found an array of 4 elements"},
    {"component field given null",
     R"({"objects": [{"name": "a", "behaviours": [{"type": "Everything", "fields": {"voice": null}}]}]})",
     "t.json: /objects/0/behaviours/0/fields/voice: expected a reference to an object carrying an AudioSource (id or "
     "name, a string), found null"},
    {"component field on an object without it",
     R"({"objects": [{"name": "a", "behaviours": [{"type": "Everything", "fields": {"voice": "b"}}]}, {"name": "b", "image": {}}]})",
     "t.json: /objects/0/behaviours/0/fields/voice: expected a reference to an object carrying an AudioSource, found "
     "\"b\", which has no \"audio\" block (object at /objects/1)"},

    // ---- references ----
    {"reference to a missing id",
     R"({"objects": [{"name": "a", "behaviours": [{"type": "Other", "fields": {"peer": "ghost"}}]}]})",
     "t.json: /objects/0/behaviours/0/fields/peer: reference to a missing id: no object in this file has the id or "
     "name \"ghost\""},
    {"missing id deep in a list",
     R"({"objects": [{"name": "a"}, {"name": "b", "children": [{"name": "c"}, {"name": "d", "behaviours": [
         {"type": "Everything", "fields": {"list": ["a", "c", null, "e"]}}]}]}]})",
     "t.json: /objects/1/children/1/behaviours/0/fields/list/3: reference to a missing id: no object in this file has "
     "the id or name \"e\""},
    {"ambiguous name reference",
     R"({"objects": [{"name": "star"}, {"name": "star"}, {"name": "a", "behaviours": [{"type": "Other", "fields": {"peer": "star"}}]}]})",
     "t.json: /objects/2/behaviours/0/fields/peer: ambiguous reference \"star\": 2 objects are named so and none has "
     "it as its id (give the one you mean an \"id\")"},
    {"duplicate id",
     R"({"objects": [{"name": "a", "id": "x"}, {"name": "b", "children": [{"name": "c", "id": "x"}]}]})",
     "t.json: /objects/1/children/0/id: duplicate id \"x\" (already the id of the object at /objects/0)"},
    {"empty id", R"({"objects": [{"name": "a", "id": ""}]})",
     "t.json: /objects/0/id: expected an id (a non-empty string), found an empty string"},

    // ---- click bindings ----
    {"unknown handler",
     R"({"objects": [{"name": "m", "behaviours": [{"type": "Everything"}]}, {"name": "btn", "button": {"onClick": [{"target": "m", "handler": "plya"}]}}]})",
     "t.json: /objects/1/button/onClick/0/handler: unknown handler \"plya\": no behaviour on object \"m\" (at "
     "/objects/0) has it (handlers there: Everything.play(), Everything.pick(int), Everything.boom()); did you mean "
     "\"play\"?"},
    {"handler on an object without behaviours",
     R"({"objects": [{"name": "btn", "button": {"onClick": [{"target": "btn", "handler": "play"}]}}]})",
     "t.json: /objects/0/button/onClick/0/handler: unknown handler \"play\": no behaviour on object \"btn\" (at "
     "/objects/0) has it (it has no behaviours)"},
    {"integer handler without an argument",
     R"({"objects": [{"name": "m", "behaviours": [{"type": "Everything"}], "button": {"onClick": [{"target": "m", "handler": "pick"}]}}]})",
     "t.json: /objects/0/button/onClick/0: handler \"pick\" of Everything takes an integer argument, but no \"arg\" is "
     "given"},
    {"argument to a no-argument handler",
     R"({"objects": [{"name": "m", "behaviours": [{"type": "Everything"}], "button": {"onClick": [{"target": "m", "handler": "play", "arg": 2}]}}]})",
     "t.json: /objects/0/button/onClick/0/arg: handler \"play\" of Everything takes no argument, but \"arg\" 2 is "
     "given"},
    {"argument not an integer",
     R"({"objects": [{"name": "m", "behaviours": [{"type": "Everything"}], "button": {"onClick": [{"target": "m", "handler": "pick", "arg": true}]}}]})",
     "t.json: /objects/0/button/onClick/0/arg: expected an integer (or a string that reads as one after {i}/{n} "
     "replacement), found true"},
    {"click target missing",
     R"({"objects": [{"name": "m", "button": {"onClick": [{"target": "nobody", "handler": "play"}]}}]})",
     "t.json: /objects/0/button/onClick/0/target: reference to a missing id: no object in this file has the id or name "
     "\"nobody\""},
    {"click binding without a target", R"({"objects": [{"name": "m", "button": {"onClick": [{"handler": "play"}]}}]})",
     "t.json: /objects/0/button/onClick/0: missing key \"target\" in a click binding (the object whose behaviour "
     "handles it)"},
    {"unknown key in a click binding",
     R"({"objects": [{"name": "m", "button": {"onClick": [{"target": "m", "handler": "play", "argument": 1}]}}]})",
     "t.json: /objects/0/button/onClick/0/argument: unknown key \"argument\" in a click binding block (expected one "
     "of: "
     "target, handler, arg)"},

    // ---- sprite and sound files ----
    {"missing sprite file", R"({"objects": [{"name": "a", "sprite": {"sprite": "nope.svg"}}]})",
     "t.json: /objects/0/sprite/sprite: missing sprite file \"nope.svg\" (no file $C/sprites/nope.svg)"},
    {"missing sprite in a list",
     R"({"objects": [{"name": "a", "behaviours": [{"type": "Everything", "fields": {"pics": ["dot.svg", "star.svg", null, "gone.png"]}}]}]})",
     "t.json: /objects/0/behaviours/0/fields/pics/3: missing sprite file \"gone.png\" (no file $C/sprites/gone.png)"},
    {"sprite of another type", R"({"objects": [{"name": "a", "image": {"sprite": "dot.jpg"}}]})",
     "t.json: /objects/0/image/sprite: expected an .svg or .png sprite file, found \"dot.jpg\""},
    {"sprite path with ..", R"({"objects": [{"name": "a", "sprite": {"sprite": "../sprites/dot.svg"}}]})",
     "t.json: /objects/0/sprite/sprite: sprite file name \"../sprites/dot.svg\" leaves the sprites directory (absolute "
     "paths and \"..\" are refused)"},
    {"sprite path with .. inside", R"({"objects": [{"name": "a", "sprite": {"sprite": "ui/../../x.svg"}}]})",
     "t.json: /objects/0/sprite/sprite: sprite file name \"ui/../../x.svg\" leaves the sprites directory (absolute "
     "paths and \"..\" are refused)"},
    {"absolute sprite path", R"({"objects": [{"name": "a", "particles": {"sprite": "/etc/x.svg"}}]})",
     "t.json: /objects/0/particles/sprite: sprite file name \"/etc/x.svg\" leaves the sprites directory (absolute "
     "paths "
     "and \"..\" are refused)"},
    {"missing sound file", R"({"objects": [{"name": "a", "audio": {"clip": "nope.wav"}}]})",
     "t.json: /objects/0/audio/clip: missing sound file \"nope.wav\" (no file $C/sounds/nope.wav)"},
    {"sound path with ..", R"({"objects": [{"name": "a", "audio": {"clip": "../sounds/click.wav"}}]})",
     "t.json: /objects/0/audio/clip: sound file name \"../sounds/click.wav\" leaves the sounds directory (absolute "
     "paths and \"..\" are refused)"},
    {"sound of another type", R"({"objects": [{"name": "a", "audio": {"clip": "click.mp3"}}]})",
     "t.json: /objects/0/audio/clip: expected a .wav sound file, found \"click.mp3\""},
    {"sound that is not a WAV", R"({"objects": [{"name": "a", "audio": {"clip": "broken.wav"}}]})",
     "t.json: /objects/0/audio/clip: sound file $C/sounds/broken.wav: not a WAV file (no RIFF header)"},
    {"clip not a string", R"({"objects": [{"name": "a", "audio": {"clip": 1}}]})",
     "t.json: /objects/0/audio/clip: expected a sound file name (string) or null, found number 1"},

    // ---- numbered copies ----
    {"repeat without a count", R"({"objects": [{"name": "b{n}", "repeat": {"start": 0}}]})",
     "t.json: /objects/0/repeat: missing key \"count\" in a repeat block"},
    {"repeat count not an integer", R"({"objects": [{"name": "b{n}", "repeat": {"count": "35"}}]})",
     "t.json: /objects/0/repeat/count: expected an integer, found string \"35\""},
    {"repeat count negative", R"({"objects": [{"name": "b{n}", "repeat": {"count": -1}}]})",
     "t.json: /objects/0/repeat/count: expected an integer from 0 to 100000, found number -1"},
    {"unknown key in a repeat", R"({"objects": [{"name": "b{n}", "repeat": {"count": 2, "colums": 1}}]})",
     "t.json: /objects/0/repeat/colums: unknown key \"colums\" in a repeat block (expected one of: count, start, step, "
     "columns, rowStep)"},
    {"duplicate id made by a repeat", R"({"objects": [{"name": "b{n}", "id": "b", "repeat": {"count": 3}}]})",
     "t.json: /objects/0/id: duplicate id \"b\" (already the id of the object at /objects/0 (in copy i=0, n=1 of 3 "
     "made by the repeat of /objects/0)) (in copy i=1, n=2 of 3 made by the repeat of /objects/0)"},
    {"error in one copy only",
     R"({"objects": [{"name": "b{n}", "repeat": {"count": 4}, "behaviours": [{"type": "Other", "fields": {"peer": "b{i}"}}]}]})",
     "t.json: /objects/0/behaviours/0/fields/peer: reference to a missing id: no object in this file has the id or "
     "name \"b0\" (in copy i=0, n=1 of 4 made by the repeat of /objects/0)"},
    {"copy argument that is not an integer",
     R"({"objects": [{"name": "m", "behaviours": [{"type": "Everything"}]}, {"name": "b{n}", "repeat": {"count": 2}, "button": {"onClick": [{"target": "m", "handler": "pick", "arg": "{i}x"}]}}]})",
     "t.json: /objects/1/button/onClick/0/arg: expected an integer (or a string that reads as one after {i}/{n} "
     "replacement), found string \"{i}x\" (\"0x\" after replacement) (in copy i=0, n=1 of 2 made by the repeat of "
     "/objects/1)"},
    {"unknown handler in a copy",
     R"({"objects": [{"name": "m", "behaviours": [{"type": "Everything"}]}, {"name": "row", "children": [{"name": "b{n}", "repeat": {"count": 2, "start": 7}, "button": {"onClick": [{"target": "m", "handler": "plya"}]}}]}]})",
     "t.json: /objects/1/children/0/button/onClick/0/handler: unknown handler \"plya\": no behaviour on object \"m\" "
     "(at /objects/0) has it (handlers there: Everything.play(), Everything.pick(int), Everything.boom()); did you "
     "mean \"play\"? (in copy i=0, n=7 of 2 made by the repeat of /objects/1/children/0)"},
    {"error in a child of a nested copy",
     R"({"objects": [{"name": "row{n}", "repeat": {"count": 2}, "children": [{"name": "cell{i}", "repeat": {"count": 3, "start": 5}, "sprite": {"sprite": "cell{n}.svg"}}]}]})",
     "t.json: /objects/0/children/0/sprite/sprite: missing sprite file \"cell5.svg\" (no file $C/sprites/cell5.svg) "
     "(in "
     "copy i=0, n=5 of 3 made by the repeat of /objects/0/children/0, in copy i=0, n=1 of 2 made by the repeat of "
     "/objects/0)"},
};

// gtest makes a new fixture for each test, so each starts from an empty asset table and a registry
// with the test behaviours alone. The loader is left to the tests, and no World is needed, since a
// scene comes into a World only when the prepared result is instantiated.
class SceneLoaderErrors : public ::testing::Test {
protected:
    // The table depends on these classes by name and shape: messages list the fields of Other and
    // Recorder, and the handlers of Everything as play(), pick(int) and boom() in that order. A
    // field or handler added to one of them changes those messages. NoDefault has to be registered
    // too, or its row would get the message for an unknown type instead.
    void SetUp() override { loader_test::registerTestBehaviours(registry); }
    BehaviourRegistry registry;
    AssetTable assets;
};

// Fills in the directory that the table cannot know, as it depends on where the fixtures lie. With
// fixtures in /x, "(no file $C/sprites/nope.svg)" becomes "(no file /x/sprites/nope.svg)". The
// message is taken by value because it is edited in place, and one without "$C" comes back as it
// was.
std::string expand(std::string message) {
    const std::string content = fixtures().string();
    // Each search starts again at the front, so the loop ends only if the directory's own path
    // does not hold "$C". k is set in the condition, which leaves the step of the loop empty; 2 is
    // the length of "$C".
    for (std::size_t k; (k = message.find("$C")) != std::string::npos;) message.replace(k, 2, content);
    return message;
}

// Uses EXPECT throughout, so a change in wording shows all the rows it touches in one run instead
// of stopping at the first.
TEST_F(SceneLoaderErrors, EveryBrokenSceneGivesItsMessage) {
    // One loader serves the whole table. Names such as "a" and "m" come back in row after row, so
    // anything kept from a scene that failed could turn up as a wrong message further down.
    SceneLoader loader(fixtures(), registry, assets);
    // Several rows turn on how a reference is resolved, since its string can be an id or a name.
    // Two objects may share the name "star"; what fails is a reference to it, as long as neither
    // has it as its id. Ids have to be unique over the whole file, copies included, so the id "b"
    // on a repeat of 3 fails at the second copy.
    for (const BrokenScene& b : kBroken) {
        SCOPED_TRACE(b.what);
        std::string error;
        // "t.json" is only a label for the messages; the scene comes from the string. Sprite and
        // sound files are still looked for on disk under the fixtures, which is why rows can name
        // dot.svg as a file that exists and nope.svg as one that does not.
        auto prepared = loader.prepareText(b.text, "t.json", error);
        EXPECT_EQ(prepared, nullptr);
        // An error inside a repeat also names the copy, where n is start + i and the last number
        // is the count: with count 2 and start 7 the first copy reads i=0, n=7 of 2. In nested
        // repeats the inner copy comes first, then the outer. In the row "error in one copy only"
        // the four copies are named b1 to b4 and refer to b{i}, so copies 1, 2 and 3 find b1, b2
        // and b3, and copy 0 alone asks for b0, which does not exist.
        EXPECT_EQ(error, expand(b.message));
    }
}

// The files of the first object both exist, and they stand before the missing one. A loader that
// interned files as it met them would leave these two in the table, although the scene that named
// them was refused.
TEST_F(SceneLoaderErrors, AFailedSceneInternsNoAsset) {
    SceneLoader loader(fixtures(), registry, assets);
    std::string error;
    auto prepared = loader.prepareText(
        R"({"objects": [{"name": "a", "sprite": {"sprite": "dot.svg"}, "audio": {"clip": "click.wav"}}, {"name": "b", "sprite": {"sprite": "nope.svg"}}]})",
        "t.json", error);
    ASSERT_EQ(prepared, nullptr);
    // sprite() and sound() look up by name, and null means that nothing is interned under it.
    EXPECT_EQ(assets.sprite("dot.svg"), nullptr);
    EXPECT_EQ(assets.sound("click.wav"), nullptr);
}

// Unlike prepareText, prepare takes a scene name, finds the file under scenes/ and reports the
// kind of failure as well as the text. The same failure and error variables are passed from call
// to call, so a call that left one of them unwritten would show the value of the call before.
TEST_F(SceneLoaderErrors, SceneNamesArePlainAndMissingFilesAreNotFound) {
    SceneLoader loader(fixtures(), registry, assets);
    SceneProvider::Failure failure = SceneProvider::Failure::None;
    std::string error;
    EXPECT_EQ(loader.prepare("nope", failure, error), nullptr);
    EXPECT_EQ(failure, SceneProvider::Failure::NotFound);
    // The message gives the path that was tried: the content directory, scenes, then the name with
    // .json added. It has no source name in front, as there is no file to name.
    EXPECT_EQ(error, "scene \"nope\" not found (no file " + (fixtures() / "scenes" / "nope.json").string() + ")");

    // Four ways not to be plain: climbing out with "..", a slash without "..", ".." without a
    // slash, and nothing at all. "a..b" could be an ordinary file name, yet it is refused, because
    // the rule looks for the two dots anywhere in the name and not just for a path part.
    for (const char* bad : {"../scenes/full", "scenes/full", "a..b", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(loader.prepare(bad, failure, error), nullptr);
        EXPECT_EQ(failure, SceneProvider::Failure::Invalid);
        EXPECT_EQ(error, "scene name \"" + std::string(bad) +
                             "\" is not a plain name (it must not be empty or hold \"/\", \"\\\" or \"..\")");
    }

    // The scene file exists and parses; what is missing is a sprite it names. That is Invalid, not
    // NotFound, so a caller can tell a scene that is absent from one that is faulty.
    EXPECT_EQ(loader.prepare("broken", failure, error), nullptr);
    EXPECT_EQ(failure, SceneProvider::Failure::Invalid);
    // The full path of the scene file takes the place that "t.json" has in the table, and the
    // pointer and text after it keep the same form. Indexes count from 0, so this pointer leads to
    // the second entry of the list pics, in the first behaviour of the second object.
    EXPECT_EQ(error, (fixtures() / "scenes" / "broken.json").string() +
                         ": /objects/1/behaviours/0/fields/pics/1: missing sprite file \"missing.svg\" (no file " +
                         (fixtures() / "sprites" / "missing.svg").string() + ")");

    EXPECT_NE(loader.prepare("full", failure, error), nullptr) << error;
    // A success clears both outputs: going in, failure was Invalid and error held the message
    // about missing.svg.
    EXPECT_EQ(failure, SceneProvider::Failure::None);
    EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace engine
