/*
 * Writes what a world reports as JSON Lines. Once attached, the trace is called back as observer
 * and log sink; each callback opens a line with begin(), adds its fields and closes it with end(),
 * which hands the line to the stream. All of them share one line buffer, so an event must be
 * finished before another begins. Write errors do not interrupt the run: the first is kept and
 * shows up in ok() and finish().
 */
#include "common/trace.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/assets.h"
#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/number_text.h"
#include "engine/object.h"
#include "engine/world.h"

namespace apps {

namespace {

// The length of the valid UTF-8 sequence starting at s[i], or 0.
size_t utf8Length(std::string_view s, size_t i) {
    // Bytes are read as unsigned, since a plain char may be negative and would fail the range
    // tests below.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    size_t n = 0;
    std::uint32_t cp = 0;
    // The lead byte gives the length and the top bits of the code point. 0xC0 and 0xC1 are left
    // out because they could only start an overlong form of an ASCII character.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and must be caught before the loop
    // reads past it.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        unsigned char cc = byte(i + k);
        if ((cc & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 would be 0), values above 0x10FFFF and the surrogates, none
    // of which are valid UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

Trace::Trace(std::FILE* out, std::string name) : out_(out), name_(std::move(name)) { line_.reserve(512); }

Trace::~Trace() {
    // Detaching first means no further event can arrive once the stream is closed. It calls into
    // the world, so an attached world must still be alive here.
    detach();
    finish();
}

std::unique_ptr<Trace> Trace::open(const std::filesystem::path& file, std::string& error) {
    if (file.empty() || file == "-") return std::make_unique<Trace>(stdout);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot open the trace file " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    auto trace = std::make_unique<Trace>(f, file.string());
    // Set only for a stream opened here, so finish() never closes standard output.
    trace->ownsFile_ = true;
    return trace;
}

void Trace::attach(engine::World& world) {
    // Leaves any earlier world first, so attaching twice does not register the trace twice.
    detach();
    world_ = &world;
    world.addObserver(this);
    world.log().addSink(this);
}

void Trace::detach() {
    if (world_ == nullptr) return;
    world_->removeObserver(this);
    world_->log().removeSink(this);
    world_ = nullptr;
}

void Trace::failed(int err) {
    // Only the first failure is kept, as later ones tend to follow from it. It is stored and not
    // logged: a log message would come back through write() and try the same stream again.
    if (writeError_.empty()) writeError_ = "cannot write the trace to " + name_ + ": " + std::strerror(err);
}

void Trace::flush() {
    if (out_ != nullptr && std::fflush(out_) != 0) failed(errno);
}

bool Trace::finish() {
    flush();
    // Closing can fail even after a good flush, so its result counts too.
    if (ownsFile_ && out_ != nullptr && std::fclose(out_) != 0) failed(errno);
    // The null pointer makes a second finish(), such as the destructor's, skip both flush and
    // close, and makes end() drop later events. A borrowed stream keeps its pointer and stays
    // usable.
    if (ownsFile_) out_ = nullptr;
    return ok();
}

// --- the line writer --------------------------------------------------------

void Trace::begin(std::string_view event) {
    // These defaults hold when no world is attached or its frame count is still 0.
    std::uint64_t frame = 1;
    double time = 0.0;
    if (world_ != nullptr && world_->frame() > 0) {
        frame = world_->frame();
        time = world_->time();
    }
    // clear() keeps the capacity, so the buffer stops growing once it has held the longest line.
    line_.clear();
    line_ += "{\"f\":";
    integer(static_cast<std::int64_t>(frame));
    line_ += ",\"t\":";
    number(time);
    line_ += ",\"ev\":";
    string(event);
}

void Trace::end() {
    line_ += "}\n";
    if (out_ == nullptr) return;  // finished
    if (std::fwrite(line_.data(), 1, line_.size(), out_) != line_.size()) failed(errno);
    ++events_;
}

void Trace::key(std::string_view name) {
    // The comma can be unconditional because begin() has already written three fields.
    line_ += ',';
    string(name);
    line_ += ':';
}

void Trace::string(std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    line_ += '"';
    size_t i = 0;
    while (i < value.size()) {
        unsigned char c = static_cast<unsigned char>(value[i]);
        // ASCII is handled byte by byte: quotes, backslashes and control characters are escaped,
        // the rest is copied. Escaping newlines is what keeps one event on one line.
        if (c < 0x80) {
            switch (c) {
                case '"':
                    line_ += "\\\"";
                    break;
                case '\\':
                    line_ += "\\\\";
                    break;
                case '\n':
                    line_ += "\\n";
                    break;
                case '\r':
                    line_ += "\\r";
                    break;
                case '\t':
                    line_ += "\\t";
                    break;
                case '\b':
                    line_ += "\\b";
                    break;
                case '\f':
                    line_ += "\\f";
                    break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        line_ += "\\u00";
                        line_ += kHex[c >> 4];
                        line_ += kHex[c & 0xF];
                    } else {
                        line_ += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        size_t n = utf8Length(value, i);
        if (n == 0) {
            line_ += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not valid UTF-8
            // Moves on by one byte only, so valid text right after a bad byte survives. E2 82
            // followed by "x" gives two replacement characters, then the x.
            ++i;
        } else {
            line_.append(value.data() + i, n);
            i += n;
        }
    }
    line_ += '"';
}

namespace {

// The shortest text that reads back as the same value; null for NaN and
// infinities, which JSON cannot hold.
template <class T>
void appendNumber(std::string& line, T value) {
    if (!std::isfinite(value)) {
        line += "null";
        return;
    }
    char buf[32];
    char* end = engine::writeShortest(buf, buf + sizeof buf, value);
    // A null end means the number did not fit; nothing is appended then.
    line.append(buf, end ? end : buf);
}

}  // namespace

void Trace::number(double value) { appendNumber(line_, value); }

// Kept apart from the double version because widening first would lengthen the text: 0.1f would
// read 0.10000000149011612 and not 0.1.
void Trace::number(float value) { appendNumber(line_, value); }

void Trace::integer(std::int64_t value) {
    // Room enough for the longest value, the lowest 64-bit integer with its sign, at 20
    // characters.
    char buf[24];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    line_.append(buf, ec == std::errc() ? p : buf);
}

void Trace::boolean(bool value) { line_ += value ? "true" : "false"; }

void Trace::numbers(std::initializer_list<float> values) {
    line_ += '[';
    bool first = true;
    for (float v : values) {
        if (!first) line_ += ',';
        first = false;
        number(v);
    }
    line_ += ']';
}

void Trace::vec3(engine::Vec3 v) { numbers({v.x, v.y, v.z}); }

void Trace::color(engine::Color c) { numbers({c.r, c.g, c.b, c.a}); }

// --- events -------------------------------------------------------------------

void Trace::error(std::string_view message) {
    begin("error");
    stringField("msg", message);
    end();
}

void Trace::write(engine::LogLevel level, std::string_view message) {
    begin("log");
    stringField("level", engine::logLevelName(level));
    stringField("msg", message);
    end();
}

void Trace::onSceneRequested(std::string_view name) {
    begin("scene-request");
    stringField("name", name);
    end();
}

void Trace::onSceneLoaded(std::string_view name) {
    begin("scene");
    stringField("name", name);
    end();
}

void Trace::onSound(const engine::GameObject& object, bool play) {
    begin("sound");
    stringField("name", object.name());
    stringField("op", play ? "play" : "stop");
    end();
}

void Trace::onParticles(const engine::GameObject& object, bool play) {
    begin("particles");
    stringField("name", object.name());
    stringField("op", play ? "play" : "stop");
    end();
}

void Trace::onStoreSet(std::string_view key, int value) {
    begin("store");
    stringField("key", key);
    // The parameter hides the method of the same name, hence this->.
    this->key("value");
    integer(value);
    end();
}

void Trace::onUrl(std::string_view url) {
    begin("url");
    stringField("url", url);
    end();
}

void Trace::onQuit() {
    begin("quit");
    end();
}

void Trace::onEvent(std::string_view name, std::span<const Field> fields) {
    begin(name);
    // Values are always written as JSON strings, in the order given, even when they look like
    // numbers.
    for (const Field& f : fields) stringField(f.first, f.second);
    end();
}

// The drawing of a state event: colour, sprite, fill, text.
void Trace::drawingFields(const engine::GameObject& object) {
    // An object may have several of these components. The colour comes from the first one present,
    // in the order sprite renderer, image, text.
    const auto* sr = object.find<engine::SpriteRenderer>();
    const auto* image = object.find<engine::Image>();
    const auto* text = object.find<engine::Text>();
    if (sr != nullptr || image != nullptr || text != nullptr) {
        key("color");
        color(sr != nullptr ? sr->color : image != nullptr ? image->color : text->color);
    }
    if (sr != nullptr || image != nullptr) {
        engine::Sprite sprite = sr != nullptr ? sr->sprite : image->sprite;
        key("sprite");
        if (sprite != nullptr)
            string(sprite->name);
        else
            line_ += "null";
    }
    if (image != nullptr) {
        key("fill");
        number(image->fillAmount());
    }
    if (text != nullptr) stringField("text", text->text);
}

// The switches of a state event: collider, button, renderer.
void Trace::switchFields(const engine::GameObject& object) {
    // A missing component leaves its key out altogether, so a reader can tell "no collider" from a
    // disabled one.
    if (const auto* collider = object.find<engine::BoxCollider>()) {
        key("collider");
        line_ += "{\"enabled\":";
        boolean(collider->enabled);
        line_ += ",\"trigger\":";
        boolean(collider->isTrigger);
        line_ += '}';
    }
    if (const auto* button = object.find<engine::Button>()) {
        key("button");
        line_ += "{\"enabled\":";
        boolean(button->enabled);
        line_ += ",\"interactable\":";
        boolean(button->interactable);
        line_ += '}';
    }
    const auto* sr = object.find<engine::SpriteRenderer>();
    const auto* image = object.find<engine::Image>();
    if (sr != nullptr || image != nullptr) {
        key("renderer");
        // One enabled component is enough: a disabled sprite renderer beside an enabled image
        // gives true.
        boolean((sr != nullptr && sr->enabled) || (image != nullptr && image->enabled));
    }
}

void Trace::state(const engine::GameObject& object) {
    const engine::Transform& tr = object.transform();
    // The fields up to "scale" are written for every object; those after it depend on its
    // components.
    begin("state");
    stringField("name", object.name());
    key("active");
    boolean(object.activeInHierarchy());
    key("pos");
    vec3(tr.position());
    key("local");
    vec3(tr.localPosition());
    key("rot");
    vec3(tr.eulerAngles());
    key("scale");
    vec3(tr.localScale());

    drawingFields(object);
    switchFields(object);
    std::vector<engine::Behaviour*> behaviours = object.behaviours();
    if (!behaviours.empty()) {
        key("behaviours");
        line_ += '[';
        bool first = true;
        for (const engine::Behaviour* b : behaviours) {
            if (!first) line_ += ',';
            first = false;
            line_ += "{\"type\":";
            string(b->typeName());
            line_ += ",\"enabled\":";
            boolean(b->enabled());
            line_ += '}';
        }
        line_ += ']';
    }
    end();
}

}  // namespace apps
