// nlohmann-json's SAX parser → the loader's compact JSON tree (scene_json.h).

#include "scene_json.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/short_text.h"

namespace engine::scene {

// Integers beyond 2^53 may be rounded. A node that is not a number gives 0, so check is_number()
// to tell it from a real 0.
double JsonNode::number() const {
    switch (type_) {
        case Type::Integer:
            return static_cast<double>(integer_);
        case Type::Unsigned:
            return static_cast<double>(unsigned_);
        case Type::Float:
            return float_;
        default:
            return 0.0;
    }
}

std::string JsonNode::numberText() const {
    switch (type_) {
        case Type::Integer:
            return std::to_string(integer_);
        case Type::Unsigned:
            return std::to_string(unsigned_);
        case Type::Float:
            return std::string(text_);
        default:
            return {};
    }
}

const JsonNode* JsonNode::find(std::string_view key) const {
    // Array elements have empty keys, so without this test a search for an empty key would match
    // an array's first element.
    if (type_ != Type::Object) return nullptr;
    for (std::uint32_t k = 0; k < count_; ++k)
        if (members_[k].key == key) return members_[k].value;
    return nullptr;
}

std::string shortText(std::string_view text) { return engine::shortText(text); }

void appendPointer(std::string& path, std::string_view key) {
    path += '/';
    // Shortened before escaping, so the cut cannot split an escape, though the escaped segment may
    // come out longer than the limit. The key a/b~c is appended as /a~1b~0c.
    for (char c : shortText(key)) {
        if (c == '~')
            path += "~0";
        else if (c == '/')
            path += "~1";
        else
            path += c;
    }
}

// Receives the SAX events and lays the tree out flat. A container's entries wait on scratch_ until
// it closes, because the members of nested containers are written in between; close() then copies
// them to members_ as one unbroken run. stack_ holds the containers still open, innermost last.
class JsonBuilder {
public:
    using json = nlohmann::json;

    explicit JsonBuilder(JsonDocument& doc) : doc_(doc) {}

    bool null() {
        value(JsonNode::Type::Null);
        return true;
    }
    bool boolean(bool v) {
        value(JsonNode::Type::Boolean).boolean_ = v;
        return true;
    }
    bool number_integer(json::number_integer_t v) {
        value(JsonNode::Type::Integer).integer_ = v;
        return true;
    }
    bool number_unsigned(json::number_unsigned_t v) {
        value(JsonNode::Type::Unsigned).unsigned_ = v;
        return true;
    }
    bool number_float(json::number_float_t v, const json::string_t& written) {
        JsonNode& n = value(JsonNode::Type::Float);
        n.float_ = v;
        n.text_ = store(written);
        return true;
    }
    bool string(json::string_t& v) {
        std::string_view s = store(v);
        value(JsonNode::Type::String).text_ = s;
        return true;
    }
    bool binary(json::binary_t& /*v*/) {  // not produced by the JSON reader
        value(JsonNode::Type::Null);
        return true;
    }
    bool key(json::string_t& k) {
        key_ = store(k);
        return true;
    }
    bool start_object(std::size_t /*elements*/) { return open(JsonNode::Type::Object); }
    bool start_array(std::size_t /*elements*/) { return open(JsonNode::Type::Array); }
    bool end_object() { return close(true); }
    bool end_array() { return close(false); }
    bool parse_error(std::size_t position, const std::string& /*lastToken*/, const nlohmann::detail::exception& ex) {
        doc_.errorByte = position;
        doc_.error = ex.what();
        return false;
    }

private:
    struct Open {
        std::uint32_t node;
        std::uint32_t scratchStart;
        bool object;
    };
    struct Pending {
        std::string_view key;
        std::uint32_t node;
    };

    std::string_view store(const std::string& s) {
        std::string& buf = doc_.strings_;
        if (buf.size() + s.size() > buf.capacity()) {
            // Cannot happen (decoded strings are never longer than the text),
            // but never let the buffer move under earlier views.
            doc_.overflow_.push_back(std::make_unique<std::string>(s));
            // Each overflow string is its own allocation, so its view stays valid when overflow_
            // grows.
            return *doc_.overflow_.back();
        }
        std::size_t at = buf.size();
        buf.append(s);
        return std::string_view(buf).substr(at, s.size());
    }

    // Adds a node and, inside a container, its entry on scratch_; the root gets no entry because
    // stack_ is still empty. The returned reference is good only until the next node is added, as
    // nodes_ may reallocate.
    JsonNode& value(JsonNode::Type type) {
        auto index = static_cast<std::uint32_t>(doc_.nodes_.size());
        doc_.nodes_.emplace_back();
        doc_.nodes_.back().type_ = type;
        if (!stack_.empty()) {
            scratch_.push_back({stack_.back().object ? key_ : std::string_view{}, index});
            key_ = {};
        }
        return doc_.nodes_.back();
    }

    bool open(JsonNode::Type type) {
        // Must run before the push, so that the new container is recorded as an entry of its
        // parent and not of itself.
        value(type);
        stack_.push_back({static_cast<std::uint32_t>(doc_.nodes_.size() - 1),
                          static_cast<std::uint32_t>(scratch_.size()), type == JsonNode::Type::Object});
        return true;
    }

    // For {"a":[1,2]} the array closes first: scratch_ holds three entries and begin is 1, so the
    // array gets first_ 0 and count_ 2. The object then finds only its entry for a, and gets
    // first_ 2 and count_ 1.
    bool close(bool object) {
        Open o = stack_.back();
        std::size_t begin = o.scratchStart;
        std::size_t end = scratch_.size();
        // Runs while this object is still on stack_, since the pointer is built from the open
        // levels. Once a duplicate is recorded, later objects are not checked.
        if (object && doc_.duplicateKeyPointer.empty()) checkDuplicates(begin, end);
        JsonNode& n = doc_.nodes_[o.node];
        n.first_ = static_cast<std::uint32_t>(doc_.members_.size());
        n.count_ = static_cast<std::uint32_t>(end - begin);
        for (std::size_t k = begin; k < end; ++k) {
            doc_.members_.push_back({scratch_[k].key, nullptr});
            doc_.memberValues_.push_back(scratch_[k].node);
        }
        scratch_.resize(begin);
        stack_.pop_back();
        return true;
    }

    void checkDuplicates(std::size_t begin, std::size_t end) {
        std::string_view duplicate;
        // Up to 32 entries, comparing pairs takes at most 496 comparisons and no allocation.
        // Larger objects are sorted instead, so the key named there is the first repeat in byte
        // order, not in file order.
        if (end - begin <= 32) {
            for (std::size_t a = begin; a < end && duplicate.empty(); ++a)
                for (std::size_t b = begin; b < a; ++b)
                    if (scratch_[a].key == scratch_[b].key) {
                        duplicate = scratch_[a].key;
                        break;
                    }
        } else {
            std::vector<std::string_view> keys;
            keys.reserve(end - begin);
            for (std::size_t k = begin; k < end; ++k) keys.push_back(scratch_[k].key);
            std::sort(keys.begin(), keys.end());
            auto it = std::adjacent_find(keys.begin(), keys.end());
            if (it != keys.end()) duplicate = *it;
        }
        if (duplicate.empty()) return;
        // The pointer of this object: at each level, the member that holds the next.
        std::string path;
        for (std::size_t level = 1; level < stack_.size(); ++level) {
            // A container's own entry was pushed just before it opened, so it sits right below its
            // scratchStart. In [7,{"a":1,"a":2}] the object's scratchStart is 2, its entry is 1,
            // and 1 - 0 gives the path /1/a.
            std::size_t entry = stack_[level].scratchStart - 1;
            if (stack_[level - 1].object)
                appendPointer(path, scratch_[entry].key);
            else
                path += "/" + std::to_string(entry - stack_[level - 1].scratchStart);
        }
        appendPointer(path, duplicate);
        doc_.duplicateKeyPointer = path;
    }

    JsonDocument& doc_;
    std::vector<Open> stack_;
    std::vector<Pending> scratch_;
    std::string_view key_;
};

// The tree can be read only after this returns true; on false the members are not linked to their
// values. Parsing again reuses the buffers, so nodes and views from the earlier call become
// invalid.
bool JsonDocument::parse(std::string_view text) {
    nodes_.clear();
    members_.clear();
    memberValues_.clear();
    strings_.clear();
    overflow_.clear();
    strings_.reserve(text.size() + 1);
    // These sizes are estimates: unlike strings_, the three arrays may grow past them, because
    // entries refer to nodes by index until the end.
    nodes_.reserve(text.size() / 8 + 4);
    members_.reserve(text.size() / 10 + 4);
    memberValues_.reserve(text.size() / 10 + 4);
    error.clear();
    duplicateKeyPointer.clear();
    JsonBuilder builder(*this);
    bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true);
    if (!ok) return false;
    // Pointers are set only now, when nodes_ and members_ have reached their final size and will
    // not move again.
    for (std::size_t k = 0; k < members_.size(); ++k) members_[k].value = &nodes_[memberValues_[k]];
    for (JsonNode& n : nodes_)
        if ((n.type_ == JsonNode::Type::Object || n.type_ == JsonNode::Type::Array) && n.count_ > 0)
            n.members_ = members_.data() + n.first_;
    return true;
}

}  // namespace engine::scene
