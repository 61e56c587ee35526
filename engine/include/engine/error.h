#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// Thrown when a script reaches for content that is not there: a named object
// that is missing or inactive, a component an object does not carry, an index
// outside a list, a reference to a destroyed object. The engine catches it at
// the callback boundary, logs it with the scene, behaviour and callback, ends
// that callback or sequence run, and carries on.
class ContentError : public std::runtime_error {
public:
    explicit ContentError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace engine
