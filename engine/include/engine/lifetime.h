#pragma once

#include <memory>
#include <string>

#include "engine/error.h"

namespace engine {

// Shared by an object and every reference to it; `alive` turns false when the
// object is destroyed (at the end of the frame in which destroy was asked).
struct Lifetime {
    bool alive = true;
    // For a reference a scene file left unset, what it is: "the scene field
    // \"clicksnd\" of MainScene on \"mainscene\" was never set". Empty otherwise.
    std::string unset;
};

// A checked reference to an object or to a component of one. Scene fields and
// tween callbacks hold these rather than raw pointers, so a reference to
// something destroyed is reported as a ContentError instead of a crash.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* target, std::weak_ptr<const Lifetime> life) : target_(target), life_(std::move(life)) {}

    bool valid() const {
        if (target_ == nullptr) return false;
        auto life = life_.lock();
        return life && life->alive;
    }
    explicit operator bool() const { return valid(); }
    // The raw pointer, or nullptr when unset or destroyed.
    T* get() const { return valid() ? target_ : nullptr; }
    T& operator*() const { return checked(); }
    T* operator->() const { return &checked(); }
    T& checked() const {
        if (target_ == nullptr) throw ContentError(unsetText());
        if (!valid()) throw ContentError("a scene field refers to a destroyed object");
        return *target_;
    }
    friend bool operator==(const Ref& a, const Ref& b) { return a.target_ == b.target_; }

private:
    std::string unsetText() const {
        const auto life = life_.lock();
        return life && !life->unset.empty() ? life->unset : "a scene field was never set";
    }

    T* target_ = nullptr;
    std::weak_ptr<const Lifetime> life_;
};

}  // namespace engine
