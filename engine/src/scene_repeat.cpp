// Numbered copies ("repeat" in docs/scene-format.md): the expansion of the
// object tree into sites, and the {i}/{n} replacement in a copy's strings.

#include <charconv>
#include <cmath>
#include <limits>

#include "scene_desc.h"

namespace engine::scene {

namespace {

struct RepeatRule {
    int count = 0;
    int start = 1;
    int columns = 0;
    Vec3 step{};
    Vec3 rowStep{};
};

class Expander {
public:
    Expander(const std::string& label, Expansion& out) : label_(label), out_(out) {}

    void list(const Json& array, const std::string& path, int parent, int copy) {
        if (!array.is_array()) fail(path, "expected an array of objects, found " + describeJson(array), copy);
        for (std::size_t k = 0; k < array.size(); ++k) {
            std::string p = path;
            p += '/';
            p += std::to_string(k);
            const Json& node = array[k];
            if (!node.is_object()) fail(p, "expected an object, found " + describeJson(node), copy);
            const Json* rep = node.find("repeat");
            if (rep == nullptr) {
                site(node, p, parent, copy, false, Vec3{});
                continue;
            }
            RepeatRule rule = repeat(*rep, p + "/repeat", copy);
            for (int i = 0; i < rule.count; ++i) {
                CopyFrame frame;
                frame.outer = copy;
                frame.i = i;
                frame.n = rule.start + i;
                frame.count = rule.count;
                frame.objectPath = p;
                out_.copies.push_back(std::move(frame));
                int c = static_cast<int>(out_.copies.size()) - 1;
                Vec3 offset = rule.step * static_cast<float>(i % rule.columns) +
                              rule.rowStep * static_cast<float>(i / rule.columns);
                site(node, p, parent, c, true, offset);
            }
        }
    }

private:
    void site(const Json& node, const std::string& path, int parent, int copy, bool repeated, Vec3 offset) {
        if (out_.sites.size() >= kMaxObjects)
            fail(path, "the scene expands to more than " + std::to_string(kMaxObjects) + " objects", copy);
        Site s;
        s.node = &node;
        s.path = path;
        s.parent = parent;
        s.copy = copy;
        s.repeated = repeated;
        s.offset = offset;
        out_.sites.push_back(std::move(s));
        int index = static_cast<int>(out_.sites.size()) - 1;
        if (const Json* ch = node.find("children")) list(*ch, path + "/children", index, copy);
    }

    RepeatRule repeat(const Json& block, const std::string& path, int copy) {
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
                     "unknown key \"" + std::string(key) +
                         "\" in a repeat block (expected one of: count, start, step, columns, rowStep)",
                     copy);
            }
        }
        if (!haveCount) fail(path, "missing key \"count\" in a repeat block", copy);
        if (!haveColumns) rule.columns = rule.count > 0 ? rule.count : 1;
        return rule;
    }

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
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            fail(path, "expected a vector [x, y, z], found " + describeJson(v), copy);
        return Vec3{static_cast<float>(v[0].number()), static_cast<float>(v[1].number()),
                    static_cast<float>(v[2].number())};
    }

    [[noreturn]] void fail(const std::string& path, const std::string& message, int copy) {
        throwSceneError(label_, path, message, copySuffix(out_, copy));
    }

    const std::string& label_;
    Expansion& out_;
};

}  // namespace

Expansion expandObjects(const Json& objects, const std::string& label) {
    Expansion out;
    Expander(label, out).list(objects, "/objects", -1, -1);
    return out;
}

std::string substitute(std::string_view text, const Expansion& expansion, int copy) {
    if (copy < 0 || text.find('{') == std::string_view::npos) return std::string(text);
    const CopyFrame& frame = expansion.copies[static_cast<std::size_t>(copy)];
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '{' && k + 2 < text.size() && text[k + 2] == '}' && (text[k + 1] == 'i' || text[k + 1] == 'n')) {
            out += std::to_string(text[k + 1] == 'i' ? frame.i : frame.n);
            k += 2;
        } else {
            out += text[k];
        }
    }
    return out;
}

std::string copySuffix(const Expansion& expansion, int copy) {
    if (copy < 0) return {};
    std::string out = " (in ";
    bool first = true;
    for (int c = copy; c >= 0; c = expansion.copies[static_cast<std::size_t>(c)].outer) {
        const CopyFrame& f = expansion.copies[static_cast<std::size_t>(c)];
        if (!first) out += ", in ";
        first = false;
        out += "copy i=" + std::to_string(f.i) + ", n=" + std::to_string(f.n) + " of " + std::to_string(f.count) +
               " made by the repeat of " + f.objectPath;
    }
    out += ')';
    return out;
}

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
