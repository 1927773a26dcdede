#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Color.h"
#include "engine/ui/SurfaceLook.h"
#include "sdk/surface/Surface.h"

namespace engine {
class Button;
class GameObject;
class Graphic;
}  // namespace engine

namespace sdk::inapp_review {

class ReviewOperation;

// Stable names of the card, for scripts and tests.
namespace names {
inline constexpr const char* kCard = "ReviewCard";
inline constexpr const char* kTitle = "LabelReviewTitle";
inline constexpr const char* kMessage = "LabelReviewMessage";
inline constexpr const char* kStarPrefix = "ButtonReviewStar";  // + 1 … 5
inline constexpr const char* kStarsCaption = "LabelReviewStars";
inline constexpr const char* kSubmit = "ButtonReviewSubmit";
inline constexpr const char* kNotNow = "ButtonReviewNotNow";
}  // namespace names

// How the card looks. The service knows nothing of the app, so its host sets this record
// (again whenever its own colours change); the default is a plain light look.
struct ReviewCardLook : engine::SurfaceLook {
    engine::Color starOff = engine::Color::Hex(0xC9C5D0);  // stars not chosen

    friend bool operator==(const ReviewCardLook&, const ReviewCardLook&) = default;
};

// Draws the review card over the app on its own top canvas: the app's name, five stars to
// choose from, "Submit" (once a star is chosen) and "Not now". The back key, a tap beside the
// card and "Not now" close it unrated. One per process.
class ReviewCardHost : public surface::Host<ReviewCardHost, ReviewCardLook> {
  public:
    bool IsShowing() const { return open_ != nullptr; }
    // Stars chosen on the card up; 0 when none is chosen or no card is up.
    int rating() const { return open_ != nullptr ? open_->rating : 0; }

    // Shows the card for a launch; the operation is done when the card closes. A launch
    // while a card is up answers at once, as the service shows one review at a time.
    void Open(const std::shared_ptr<ReviewOperation>& operation);
    void ChooseStars(int stars);
    void Submit();
    void NotNow();

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    bool Up() const override { return IsShowing(); }

  private:
    using Part = engine::SurfacePart;
    struct OpenCard {
        std::shared_ptr<ReviewOperation> operation;
        engine::Ref<engine::GameObject> root;
        std::vector<engine::Ref<engine::Graphic>> stars;
        engine::Ref<engine::Graphic> caption;
        engine::Ref<engine::Button> submit;
        surface::PaintedParts painted;
        int rating = 0;
    };

    void Close(bool submitted);
    void Repaint() override;
    void PaintStars();

    std::unique_ptr<OpenCard> open_;
};

// Adds the card host to `canvas`, a screen canvas above everything else the app shows.
ReviewCardHost& CreateReviewCardHost(engine::GameObject& canvas);

}  // namespace sdk::inapp_review
