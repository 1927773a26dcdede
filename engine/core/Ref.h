#pragma once

#include <memory>
#include <string_view>

#include "engine/core/TypeName.h"

namespace engine {

namespace detail {
// Logs which kind of object was missing and aborts: there is nothing to hand back.
[[noreturn]] void DereferencedMissing(std::string_view type);
}  // namespace detail

// A pointer that knows when its object is gone: routines, delayed actions and handlers
// hold these, so a call to a destroyed object is skipped instead of touching freed memory.
// `*` and `->` on an empty or expired Ref are a programming error: they log the type and
// abort. Test the Ref (or take get()) first wherever the object may be gone.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(T* object, std::weak_ptr<const void> alive) : object_(object), alive_(std::move(alive)) {}

    T* get() const { return alive_.expired() ? nullptr : object_; }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return get() != nullptr; }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()), alive_);
    }

  private:
    T* Checked() const {
        T* object = get();
        if (object == nullptr) detail::DereferencedMissing(TypeName<T>());
        return object;
    }

    T* object_ = nullptr;
    std::weak_ptr<const void> alive_;
};

// Held by a live object; its destruction expires every Ref to the object.
class Lifetime {
  public:
    std::weak_ptr<const void> Watch() const { return token_; }

  private:
    std::shared_ptr<const void> token_ = std::make_shared<int>(0);
};

}  // namespace engine
