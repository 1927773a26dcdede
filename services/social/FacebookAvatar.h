#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Color.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

namespace services {

// Shows the logged user: their picture on `image`, or, when it did not decode, the
// placeholder (their initial on a disc); `image`'s object is hidden while nobody is logged
// in. `name` shows who is logged in, or `loggedOutText`; `detail` a line under it for each
// case.
class FacebookAvatar : public engine::Behaviour {
  public:
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Label> initial;  // a child of the image, the placeholder's letter
    engine::Ref<engine::Label> name;     // may be empty
    std::string loggedOutText;
    std::string loggedInText = "Logged in";  // when the profile has no name
    engine::Ref<engine::Label> detail;       // may be empty
    std::string loggedOutDetail;
    std::string loggedInDetail;

    // The placeholder's colours; the owner keeps them in its theme.
    void SetPlaceholderColours(engine::Color disc, engine::Color letter);
    void Refresh();

  protected:
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

  private:
    engine::Color disc_ = engine::Color::Hex(0x3D5AFE);
    engine::Color letter_ = engine::Color::Hex(0xFFFFFF);
    std::uint64_t successToken_ = 0;
    std::uint64_t failedToken_ = 0;
    bool subscribed_ = false;
};

}  // namespace services
