#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Label.h"

namespace services {

// One row of the partner list: a line of text that, when it is a link, opens in the browser.
class GdprLinkButton : public engine::Behaviour {
  public:
    // Tapping the row opens its text as an address.
    bool isLink = false;
    // The row's text.
    engine::Ref<engine::Label> t;
    // Runs after Initilize has set the text: the scene decides isLink and the row's look.
    std::function<void(GdprLinkButton&)> onInitilized;

    // Shows `text` (a piece of the partner list, without its line-ending carriage return).
    void Initilize(const std::string& text);
    // Opens the text when isLink; the browser opener takes only http and https addresses.
    void OnClick();

    // The row text as an address: without the whitespace around it.
    static std::string AddressOf(std::string_view text);
    // Whether the row text is an http(s) address (nothing else on the line).
    static bool IsWebAddress(std::string_view text);
};

}  // namespace services
