/*
 * Fills one row of the partner list and opens its text in the browser when tapped. Initilize puts
 * the line into the label and then runs onInitilized, where isLink can be set; OnClick later reads
 * the label back and trims it into an address. The label is the only place the row keeps its text.
 */
#include "services/consent_config/GdprLinkButton.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"

namespace services {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c =
            text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::string GdprLinkButton::AddressOf(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

bool GdprLinkButton::IsWebAddress(std::string_view text) {
    const std::string address = AddressOf(text);
    const std::size_t scheme = StartsWithNoCase(address, "https://")  ? 8
                               : StartsWithNoCase(address, "http://") ? 7
                                                                      : 0;
    if (scheme == 0 || address.size() == scheme) return false;
    for (char c : address) {
        // Where char is signed, bytes above 0x7f would be negative and fail the test below;
        // unsigned, they pass. The ends are already trimmed, so a space found here is inside the
        // address.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    return true;
}

void GdprLinkButton::Initilize(const std::string& text) {
    if (!t) t = engine::MakeRef(gameObject().GetComponentInChildren<engine::Label>(true));
    // The carriage return is the line break's, not the row's: shown or opened it would
    // spoil the text and make every address unopenable.
    std::string shown = text;
    if (!shown.empty() && shown.back() == '\r') shown.pop_back();
    if (engine::Label* label = t.get()) {
        label->SetText(std::move(shown));
    } else {
        engine::LogError("GdprLinkButton: the row has no text label");
    }
    if (onInitilized) onInitilized(*this);
}

void GdprLinkButton::OnClick() {
    if (!isLink) return;
    const engine::Label* label = t.get();
    if (label == nullptr) return;
    const engine::Status opened = engine::Application::OpenURL(AddressOf(label->text()));
    if (!opened)
        engine::LogError("GdprLinkButton: the partner link was not opened: " + opened.error());
}

}  // namespace services
