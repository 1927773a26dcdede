#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/tween/TweenHandle.h"
#include "engine/tween/TweenTarget.h"
#include "engine/ui/Color.h"
#include "engine/ui/Geometry.h"

namespace engine {

// A value reached through a getter and a setter, so tweens need no knowledge of the class
// that holds it (a rect transform's position, a canvas group's alpha, an image's colour).
template <class T>
struct Property {
    std::function<T()> get;
    std::function<void(T)> set;
};

// A property from an object's member functions: MakeProperty(group, &G::alpha, &G::SetAlpha).
template <class C, class Getter, class Setter>
auto MakeProperty(C& object, Getter getter, Setter setter)
    -> Property<std::decay_t<std::invoke_result_t<Getter, C&>>> {
    using T = std::decay_t<std::invoke_result_t<Getter, C&>>;
    C* self = &object;
    return {[self, getter] { return std::invoke(getter, *self); },
            [self, setter](T value) { std::invoke(setter, *self, value); }};
}

// Starting points of tweens, and queries by target. Tweens run on game time (a time scale of
// 0 stops them) unless marked real-time, are stepped once a frame from the frame after they
// were made, set their end value exactly when done, and stop silently when their target is
// destroyed. The target should own the value the setter writes.
class Tween {
  public:
    template <class T>
    static TweenHandle To(TweenTarget target, std::type_identity_t<std::function<T()>> get,
                          std::type_identity_t<std::function<void(T)>> set, T end,
                          double duration) {
        if (!get) return Reject("no getter");
        if (!set) return Reject("no setter");
        return Start(std::make_shared<detail::TweenOf<T>>(std::move(target), std::move(get),
                                                          std::move(set), end, duration),
                     duration);
    }

    template <class T>
    static TweenHandle To(TweenTarget target, Property<T> property, std::type_identity_t<T> end,
                          double duration) {
        return To<T>(std::move(target), std::move(property.get), std::move(property.set), end,
                     duration);
    }

    // From a given start, without reading the current value.
    template <class T>
    static TweenHandle FromTo(TweenTarget target, std::type_identity_t<std::function<void(T)>> set,
                              T from, T to, double duration) {
        if (!set) return Reject("no setter");
        return Start(std::make_shared<detail::TweenOf<T>>(std::move(target), std::move(set), from,
                                                          to, duration),
                     duration);
    }

    static TweenHandle Move(TweenTarget target, Property<Vec2> position, Vec2 end, double duration);
    static TweenHandle Scale(TweenTarget target, Property<Vec2> scale, Vec2 end, double duration);
    static TweenHandle Fade(TweenTarget target, Property<float> alpha, float end, double duration);
    static TweenHandle Colour(TweenTarget target, Property<Color> colour, Color end,
                              double duration);

    // Whether the target has a tween running or waiting for its delay.
    static bool IsTweening(const TweenTarget& target);
    // Stops the target's tweens, returning how many; with `complete` each first jumps to
    // its final value and completes.
    static int Cancel(const TweenTarget& target, bool complete = false);
    static void CancelAll();
    static std::size_t ActiveCount();

  private:
    static TweenHandle Start(std::shared_ptr<detail::TweenCore> tween, double duration);
    static TweenHandle Reject(const char* why);
};

}  // namespace engine
