#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/platform/Log.h"
#include "engine/ui/Color.h"
#include "engine/ui/SurfaceLook.h"
#include "engine/ui/UiBuild.h"

namespace engine {
class GameObject;
class Graphic;
}  // namespace engine

namespace sdk::surface {

// The graphics of one surface, each with the part of the look whose colour it takes.
class PaintedParts {
  public:
    template <class G>
    G& Add(G& graphic, engine::SurfacePart part) {
        Add(engine::MakeRef<engine::Graphic>(&graphic), part);
        return graphic;
    }
    void Add(engine::Ref<engine::Graphic> graphic, engine::SurfacePart part);

    // Colours every graphic still alive; the card also takes the look's corners. `adjust`, if
    // set, may change a part's colour (the text of a button that cannot be pressed yet).
    using Adjust = std::function<engine::Color(engine::SurfacePart, const engine::Color&)>;
    void Paint(const engine::SurfaceLook& look, const Adjust& adjust = {}) const;

  private:
    struct Entry {
        engine::Ref<engine::Graphic> graphic;
        engine::SurfacePart part;
    };
    std::vector<Entry> entries_;
};

// The full-screen root of a surface, `name` under `parent`, transparent until FadeIn, with a
// veil ("Scrim") in the look's scrim over the app. A tap on the veil calls `onOutside`;
// without one the veil only stops taps.
engine::GameObject& CreateVeiledRoot(engine::GameObject& parent, const char* name,
                                     PaintedParts& painted, std::function<void()> onOutside = {});
// A pill button of a surface, `height` tall, with bold text: the offered one (`primary`) in the
// accent, the others tonal. The caller places it.
engine::ui::ButtonParts CreateSurfaceButton(engine::GameObject& parent, const std::string& name,
                                            const std::string& text, float textSize, float height,
                                            bool primary, PaintedParts& painted);
// Hides the surface at once and destroys it; nothing when it is gone already.
void RemoveNow(const engine::Ref<engine::GameObject>& root);

// The height of `text` wrapped at `width`, in canvas units. Measured a little narrower than
// the box: drawn at the screen's pixel size a line may hold a word less than measured here.
// Without a measurer (no renderer) a glyph counts as half an em.
float TextHeight(const std::string& text, float size, bool bold, float width);
// The width of `text` on one line, in canvas units.
float TextWidth(const std::string& text, float size, bool bold);

// Fades `root` in through its CanvasGroup over `seconds` of real time, easing out; `shape`, if
// set, places the surface for each eased step (a pop, a slide). Ends early if `root` goes.
using Shape = std::function<void(engine::GameObject& root, float eased)>;
engine::Routine FadeIn(engine::Ref<engine::GameObject> root, double seconds, Shape shape);
// The pop of a card as it fades in: the child "Card" grows from 94 % to its size.
void PopCard(engine::GameObject& root, float eased);

// What the hosts of every kind share: a back press goes to the topmost platform surface that
// is up, and to it alone. The mediation SDK's full-screen ads stack with them the same way.
// Hosts read the keys in no set order, so their canvases' sorting orders decide, not which
// one reads first.
class HostBase : public engine::Behaviour {
  protected:
    // Whether this host has a surface up.
    virtual bool Up() const = 0;
    // Whether this host answers this frame's back press, which it then takes: the key went
    // down, no overlay above took it, and no other host drawn above this one is up.
    bool TakeBack() const;
    // The host counts towards the stacking from Join() until Leave().
    void Join();
    void Leave();

  private:
    int Order() const;
};

// The host of one kind of platform surface: one per process, drawing with the look its app
// sets (again whenever the app's colours change). `Derived` repaints what is up in Repaint().
template <class Derived, class Look>
class Host : public HostBase {
  public:
    static Derived* instance() { return instance_; }

    // The look from now on, and of whatever is up now.
    static void SetLook(const Look& look) {
        if (look_ == look) return;
        look_ = look;
        if (instance_ != nullptr) static_cast<Host*>(instance_)->Repaint();
    }
    static const Look& look() { return look_; }

  protected:
    // Makes this the process's host; a second one logs, under `service`, and stays idle.
    bool Register(const char* service) {
        if (instance_ != nullptr && instance_ != this) {
            engine::LogError(std::string(service) + ": a second host on '" + name() +
                             "'; the first one stays");
            return false;
        }
        instance_ = static_cast<Derived*>(this);
        Join();
        return true;
    }
    // Whether this was the process's host; it no longer is.
    bool Unregister() {
        if (instance_ != this) return false;
        instance_ = nullptr;
        Leave();
        return true;
    }

    virtual void Repaint() = 0;

  private:
    static inline Derived* instance_ = nullptr;
    static inline Look look_{};
};

}  // namespace sdk::surface
