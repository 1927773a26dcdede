#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"

namespace services {

// The consent panel: the document's three texts, a toggle for each answer, the partner
// links one row each, and the accept button. Hidden until ShowPanel. While it is up it takes
// the back key and stays: the question must be answered. The scene builds its looks and sets
// the fields.
class GDPRPanel : public engine::Behaviour {
  public:
    engine::Ref<engine::Toggle> _toggleAnalytics;
    engine::Ref<engine::Toggle> _toggleAds;
    engine::Ref<engine::Label> _textMain;
    engine::Ref<engine::Label> _textAnalytics;
    engine::Ref<engine::Label> _textAds;
    // On the panel; nothing fills it.
    engine::Ref<engine::InputField> _textLinks;
    // Where the link rows go.
    engine::Ref<engine::RectTransform> _rectTransformParent;
    // One link row: a GdprLinkButton with its label.
    engine::Prefab rowTemplate;

    // Stores the callback, shows the panel and fills it.
    void ShowPanel(std::function<void(bool isAds, bool isAnalytics)> onConsent);
    // The three texts the document has (a missing one leaves its label as it is) and one
    // row per line of "links_to_partners".
    void SetTexts();
    // The answer (ads, analytics) from the toggles, once; then the panel hides.
    void Accept();

    bool isShown() const;
    // The rows SetTexts made, in order.
    const std::vector<engine::Ref<engine::GameObject>>& rows() const { return rows_; }

    // "links_to_partners" cut at every line feed; a piece keeps its carriage return, and
    // empty pieces count.
    static std::vector<std::string> SplitLinks(const std::string& text);

  protected:
    void Update() override;

  private:
    std::function<void(bool, bool)> _onConsent;
    std::vector<engine::Ref<engine::GameObject>> rows_;
};

}  // namespace services
