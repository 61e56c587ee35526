#pragma once

// Internal to the scene loader: a compact read-only JSON tree, built by
// nlohmann-json's SAX parser. It keeps object keys in file order (so the first
// error reported is the first in the file), keeps floats as written (for
// messages), notices duplicate keys, and costs a fraction of nlohmann's own
// tree to build and free: nodes and members sit in three flat arrays and every
// string in one buffer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/short_text.h"

namespace engine::scene {

class JsonNode;

struct JsonMember {
    std::string_view key;  // empty for array elements
    const JsonNode* value = nullptr;
};

class JsonNode {
public:
    enum class Type : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    Type type() const { return type_; }
    bool is_null() const { return type_ == Type::Null; }
    bool is_boolean() const { return type_ == Type::Boolean; }
    bool is_number() const { return type_ == Type::Integer || type_ == Type::Unsigned || type_ == Type::Float; }
    bool is_number_float() const { return type_ == Type::Float; }
    bool is_string() const { return type_ == Type::String; }
    bool is_array() const { return type_ == Type::Array; }
    bool is_object() const { return type_ == Type::Object; }

    bool boolean() const { return boolean_; }
    double number() const;
    // The number as written (floats) or printed (integers).
    std::string numberText() const;
    std::string_view str() const { return text_; }

    // Arrays and objects.
    std::size_t size() const { return count_; }
    std::span<const JsonMember> members() const { return {members_, count_}; }
    const JsonNode& operator[](std::size_t index) const { return *members_[index].value; }
    // The first member with that key, or nullptr.
    const JsonNode* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

private:
    friend class JsonBuilder;
    friend class JsonDocument;
    Type type_ = Type::Null;
    bool boolean_ = false;
    std::uint32_t count_ = 0;
    union {
        std::int64_t integer_;
        std::uint64_t unsigned_;
        double float_ = 0.0;
    };
    std::string_view text_;  // strings, and floats as written
    const JsonMember* members_ = nullptr;
    std::uint32_t first_ = 0;  // while building: index of the first member
};

// A parsed document: the root and the storage it points into.
class JsonDocument {
public:
    JsonDocument() = default;
    // The tree points into the document's own buffers: it never moves.
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    const JsonNode& root() const { return nodes_.front(); }

    // Parses `text` (nlohmann-json's SAX parser, strict). On malformed JSON
    // returns false with `errorByte` (nlohmann's byte position) and `error`
    // (nlohmann's message). A duplicate key in an object sets
    // `duplicateKeyPointer` (the JSON pointer of the second one) but parsing
    // goes on.
    bool parse(std::string_view text);
    std::size_t errorByte = 0;
    std::string error;
    std::string duplicateKeyPointer;

private:
    friend class JsonBuilder;
    std::vector<JsonNode> nodes_;
    std::vector<JsonMember> members_;
    std::vector<std::uint32_t> memberValues_;  // node index of each member, until the pointers are fixed
    std::string strings_;                      // never reallocated while parsing (reserved to the text's size)
    std::vector<std::unique_ptr<std::string>> overflow_;
};

// Texts echoed in messages are cut to this many bytes: a key of megabytes
// must not make a message of megabytes.
inline constexpr std::size_t kMaxEchoedBytes = engine::kMaxEchoedBytes;
// `text` itself when short enough, else its first bytes (never half a UTF-8
// character) and "...", kMaxEchoedBytes in all.
std::string shortText(std::string_view text);

// Appends a JSON-pointer segment (escaping '~' and '/'), shortened like
// shortText.
void appendPointer(std::string& path, std::string_view key);

}  // namespace engine::scene
