#include "services/consent_config/GDPRPanel.h"

#include <utility>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "services/consent_config/GDPRConsent.h"
#include "services/consent_config/GdprLinkButton.h"

namespace services {

namespace {
// A real partner list has a few dozen lines; a document of millions of empty lines must not
// become millions of screen objects.
constexpr std::size_t kMaxLinkRows = 200;
}  // namespace

void GDPRPanel::ShowPanel(std::function<void(bool isAds, bool isAnalytics)> onConsent) {
    _onConsent = std::move(onConsent);
    gameObject().SetActive(true);
    SetTexts();
}

bool GDPRPanel::isShown() const {
    return gameObject().activeInHierarchy();
}

std::vector<std::string> GDPRPanel::SplitLinks(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void GDPRPanel::SetTexts() {
    const std::pair<const char*, engine::Ref<engine::Label>*> texts[] = {
        {"main_text", &_textMain}, {"analytics_text", &_textAnalytics}, {"ads_text", &_textAds}};
    for (const auto& [name, label] : texts) {
        std::optional<std::string> text = GDPRConsent::GetString(name);
        if (!text) continue;
        if (engine::Label* l = label->get()) l->SetText(std::move(*text));
    }

    // A second showing replaces the rows instead of adding to them.
    for (const engine::Ref<engine::GameObject>& row : rows_) {
        if (engine::GameObject* object = row.get()) {
            object->SetActive(false);
            object->world().Destroy(*object);
        }
    }
    rows_.clear();
    std::optional<std::string> links = GDPRConsent::GetString("links_to_partners");
    if (!links) return;
    engine::RectTransform* parent = _rectTransformParent.get();
    if (parent == nullptr || !rowTemplate.build) {
        engine::LogError(
            "#GDPR_Consent ERROR: the panel has no row template or row parent; "
            "the partner links are not shown");
        return;
    }
    const std::vector<std::string> pieces = SplitLinks(*links);
    if (pieces.size() > kMaxLinkRows) {
        engine::LogError("#GDPR_Consent ERROR: the partner list has " +
                         std::to_string(pieces.size()) + " lines; the first " +
                         std::to_string(kMaxLinkRows) + " are shown");
    }
    for (const std::string& piece : pieces) {
        if (rows_.size() >= kMaxLinkRows) break;
        engine::GameObject& row =
            gameObject().world().Instantiate(rowTemplate, &parent->gameObject());
        // Numbered in order, so each line can be found by name.
        row.SetName(row.name() + std::to_string(rows_.size()));
        if (GdprLinkButton* button = row.GetComponent<GdprLinkButton>()) button->Initilize(piece);
        row.SetActive(true);
        rows_.push_back(row.ref());
    }
}

void GDPRPanel::Accept() {
    engine::Toggle* ads = _toggleAds.get();
    engine::Toggle* analytics = _toggleAnalytics.get();
    if (ads == nullptr || analytics == nullptr) {
        engine::LogError(
            "#GDPR_Consent ERROR: the panel lacks a toggle; a missing answer counts "
            "as declined");
    }
    // One answer per showing: a second tap in the same frame answers nothing.
    std::function<void(bool, bool)> onConsent = std::exchange(_onConsent, nullptr);
    if (onConsent)
        onConsent(ads != nullptr && ads->isOn(), analytics != nullptr && analytics->isOn());
    gameObject().SetActive(false);
}

void GDPRPanel::Update() {
    // The question must be answered: the back key neither closes the panel nor counts
    // toward quitting the game.
    if (engine::Input::backPressed()) engine::Input::UseBack();
}

}  // namespace services
