// Numbered copies ("repeat" in docs/scene-format.md): the expansion of the
// object tree into sites, and the {i}/{n} replacement in a copy's strings.

#include <charconv>
#include <cmath>
#include <limits>

#include "scene_desc.h"

namespace engine::scene {

namespace {

// A columns of 0 stands until repeat() replaces it: list() divides by columns, so it must be at
// least 1 by then.
struct RepeatRule {
    int count = 0;
    int start = 1;
    int columns = 0;
    Vec3 step{};
    Vec3 rowStep{};
};

// Walks the tree depth first, appending a site before its children's, so a parent's index is below
// theirs. `copy` is an index into out_.copies, or -1 outside any repeat.
class Expander {
public:
    Expander(const std::string& label, Expansion& out) : label_(label), out_(out) {}

    // The objects of `array`: the top-level "objects" (parent -1) or the
    // "children" of site `parent`, at nesting level `depth`.
    void list(const Json& array, int parent, int copy, int depth) {
        if (!array.is_array())
            fail(listPath(parent), "expected an array of objects, found " + describeJson(array), copy);
        // An empty array passes at any depth, since it adds no object; the error names the array's
        // first element.
        if (array.size() > 0 && depth > kMaxDepth)
            fail(pathOf(out_, {parent, 0}),
                 "objects may be nested at most " + std::to_string(kMaxDepth) + " levels deep; this one is at level " +
                     std::to_string(depth),
                 copy);
        for (std::size_t k = 0; k < array.size(); ++k) {
            const Place place{parent, static_cast<std::uint32_t>(k)};
            const Json& node = array[k];
            if (!node.is_object()) fail(pathOf(out_, place), "expected an object, found " + describeJson(node), copy);
            const Json* rep = node.find("repeat");
            if (rep == nullptr) {
                // A plain object keeps the enclosing copy, so {i} and {n} in it take the numbers
                // of the nearest repeat around it.
                site(node, place, copy, false, Vec3{}, depth);
                continue;
            }
            RepeatRule rule = repeat(*rep, place, copy);
            for (int i = 0; i < rule.count; ++i) {
                CopyFrame frame;
                frame.outer = copy;
                frame.i = i;
                frame.n = rule.start + i;
                frame.count = rule.count;
                frame.place = place;
                // The frame must be in the list before site() runs: the children's frames link to
                // it through `outer`, and copySuffix() looks it up for errors.
                out_.copies.push_back(frame);
                int c = static_cast<int>(out_.copies.size()) - 1;
                // Copies fill a row before starting the next: with 3 columns, copy i = 7 lands in
                // column 1, row 2, so its offset is step + 2 * rowStep.
                const int column = i % rule.columns;
                const int row = i / rule.columns;
                Vec3 offset = rule.step * static_cast<float>(column) + rule.rowStep * static_cast<float>(row);
                site(node, place, c, true, offset, depth);
            }
        }
    }

private:
    std::string listPath(int parent) const {
        return parent < 0 ? std::string("/objects") : sitePath(out_, parent) + "/children";
    }

    void site(const Json& node, Place place, int copy, bool repeated, Vec3 offset, int depth) {
        // Checked before the append, so the list never exceeds kMaxObjects. Nested repeats
        // multiply: 100 copies of an object whose one child repeats 200 times need 100 + 20000
        // sites.
        if (out_.sites.size() >= kMaxObjects)
            fail(pathOf(out_, place), "the scene expands to more than " + std::to_string(kMaxObjects) + " objects",
                 copy);
        Site s;
        // Points into the caller's document; the copies of one repeat share the same node and
        // differ in `copy` and `offset`.
        s.node = &node;
        s.place = place;
        s.copy = copy;
        s.repeated = repeated;
        s.offset = offset;
        out_.sites.push_back(s);
        // An index rather than a reference, because the recursion appends to the same list and may
        // move its elements.
        int index = static_cast<int>(out_.sites.size()) - 1;
        // Bounded recursion: one level per nesting level, at most kMaxDepth.
        if (const Json* ch = node.find("children")) list(*ch, index, copy, depth + 1);
    }

    // Reads the block in whatever order its keys come; absent keys keep RepeatRule's defaults, but
    // "count" is required. A count of 0 is valid and drops the object with its children.
    RepeatRule repeat(const Json& block, Place place, int copy) {
        const std::string path = pathOf(out_, place) + "/repeat";
        if (!block.is_object())
            fail(path, "expected a repeat block {\"count\": N, ...}, found " + describeJson(block), copy);
        RepeatRule rule;
        bool haveCount = false;
        bool haveColumns = false;
        for (const JsonMember& m : block.members()) {
            std::string_view key = m.key;
            const Json& value = *m.value;
            std::string p = path;
            appendPointer(p, key);
            if (key == "count") {
                rule.count = integer(value, p, copy, 0, static_cast<int>(kMaxObjects));
                haveCount = true;
            } else if (key == "start") {
                rule.start = integer(value, p, copy, -1000000000, 1000000000);
            } else if (key == "columns") {
                rule.columns = integer(value, p, copy, 1, std::numeric_limits<int>::max());
                haveColumns = true;
            } else if (key == "step") {
                rule.step = vec3(value, p, copy);
            } else if (key == "rowStep") {
                rule.rowStep = vec3(value, p, copy);
            } else {
                fail(p,
                     "unknown key " + quote(key) +
                         " in a repeat block (expected one of: count, start, step, columns, rowStep)",
                     copy);
            }
        }
        if (!haveCount) fail(path, "missing key \"count\" in a repeat block", copy);
        // Without "columns" the copies form one row: a count of 5 gives 5 columns, so the row is
        // always 0 and rowStep adds nothing. The 1 for an empty repeat keeps columns positive.
        if (!haveColumns) rule.columns = rule.count > 0 ? rule.count : 1;
        return rule;
    }

    // Judges by value, not spelling: 3.0 passes as 3, while 3.5 is refused. The range is tested on
    // the double, before the cast, because converting an out-of-range double to int is undefined.
    int integer(const Json& v, const std::string& path, int copy, int lo, int hi) {
        double d = 0.0;
        bool ok = false;
        if (v.is_number()) {
            d = v.number();
            ok = std::isfinite(d) && std::floor(d) == d;
        }
        if (!ok) fail(path, "expected an integer, found " + describeJson(v), copy);
        if (d < lo || d > hi)
            fail(path,
                 "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi) + ", found " +
                     describeJson(v),
                 copy);
        return static_cast<int>(d);
    }

    Vec3 vec3(const Json& v, const std::string& path, int copy) {
        // The size test comes first, so the elements are indexed only once there are three.
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            fail(path, "expected a vector [x, y, z], found " + describeJson(v), copy);
        return Vec3{static_cast<float>(v[0].number()), static_cast<float>(v[1].number()),
                    static_cast<float>(v[2].number())};
    }

    // Never returns, so the code after a failed check may rely on what was checked.
    [[noreturn]] void fail(const std::string& path, const std::string& message, int copy) {
        throwSceneError(label_, path, message, copySuffix(out_, copy));
    }

    const std::string& label_;
    Expansion& out_;
};

}  // namespace

// `objects` must outlive the result, whose sites keep pointers to its nodes.
Expansion expandObjects(const Json& objects, const std::string& label) {
    Expansion out;
    Expander(label, out).list(objects, -1, -1, 1);
    return out;
}

// Looks up only the parents' sites, so it also works for a place that has no site yet, as the
// errors raised before the append need. Child 2 of the first top-level object gives
// "/objects/0/children/2".
std::string pathOf(const Expansion& expansion, Place place) {
    // From the object up to its root, then written root first.
    std::vector<Place> chain;
    for (Place p = place;; p = expansion.sites[static_cast<std::size_t>(p.parent)].place) {
        chain.push_back(p);
        if (p.parent < 0) break;
    }
    std::string out;
    out.reserve(chain.size() * 12);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        out += it->parent < 0 ? "/objects/" : "/children/";
        out += std::to_string(it->index);
    }
    return out;
}

// Uses the innermost copy's numbers only: with i = 2 and start 1, "lamp{n}" becomes "lamp3". Other
// braces, such as "{x}" or an unfinished "{n", stay as written, and so does the whole text when
// copy is -1.
std::string substitute(std::string_view text, const Expansion& expansion, int copy) {
    if (copy < 0 || text.find('{') == std::string_view::npos) return std::string(text);
    const CopyFrame& frame = expansion.copies[static_cast<std::size_t>(copy)];
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '{' && k + 2 < text.size() && text[k + 2] == '}' && (text[k + 1] == 'i' || text[k + 1] == 'n')) {
            out += std::to_string(text[k + 1] == 'i' ? frame.i : frame.n);
            // Together with the loop's own step this skips the three characters of the marker.
            k += 2;
        } else {
            out += text[k];
        }
    }
    return out;
}

// Lists the copies from the innermost outwards. The walk ends because a frame's `outer` is -1 or a
// frame appended earlier.
std::string copySuffix(const Expansion& expansion, int copy) {
    if (copy < 0) return {};
    std::string out = " (in ";
    bool first = true;
    for (int c = copy; c >= 0; c = expansion.copies[static_cast<std::size_t>(c)].outer) {
        const CopyFrame& f = expansion.copies[static_cast<std::size_t>(c)];
        if (!first) out += ", in ";
        first = false;
        out += "copy i=" + std::to_string(f.i) + ", n=" + std::to_string(f.n) + " of " + std::to_string(f.count) +
               " made by the repeat of " + pathOf(expansion, f.place);
    }
    out += ')';
    return out;
}

// The whole text must be one number: "-5" gives -5, while "+5", " 5", "12a" and values that do not
// fit an int give nothing.
std::optional<int> readInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace engine::scene
