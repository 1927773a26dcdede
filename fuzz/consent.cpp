// A downloaded consent document, applied as the consent service applies it: its texts when
// it is a document, else exactly the built-in texts. The texts survive being written out as
// a document and read again, the partner list is cut into rows that join back to it, and a
// row is shown as a link exactly when tapping it would open it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "fuzz/Support.h"
#include "services/consent_config/GDPRConsent.h"
#include "services/consent_config/GDPRPanel.h"
#include "services/consent_config/GdprLinkButton.h"

namespace {

using services::GDPRConsent;
using services::GdprData;
using services::GdprLinkButton;
using services::GdprTextItem;

const std::vector<GdprTextItem>& BuiltIn() {
    static const std::vector<GdprTextItem> texts = GDPRConsent::GetDefaultJsonData();
    return texts;
}

void CheckRows(const std::string& links) {
    const std::vector<std::string> rows = services::GDPRPanel::SplitLinks(links);
    std::string joined;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += rows[i];
    }
    FUZZ_CHECK(joined == links, "the partner rows do not join back to the partner text");
    for (std::string shown : rows) {
        // The row shows its line without the line ending's carriage return.
        if (!shown.empty() && shown.back() == '\r') shown.pop_back();
        const bool link = GdprLinkButton::IsWebAddress(shown);
        const bool opens = engine::Application::OpenURL(GdprLinkButton::AddressOf(shown)).ok();
        FUZZ_CHECK(link == opens, link ? "a row shown as a link does not open"
                                       : "a row that opens is not shown as a link");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::SetQuiet(true);
    // No browser: an address that would open is only logged.
    engine::Settings::LoadJson({{"device", {{"browser_command", ""}}}});
    BuiltIn();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(fuzz::Bytes(data, size));
    const std::vector<GdprTextItem> texts = GDPRConsent::DocumentTexts(body);

    const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (!parsed.is_object()) {
        FUZZ_CHECK(texts == BuiltIn(), "a body that is not a JSON object gave other texts");
    }
    if (texts != BuiltIn()) {
        // Written out as a document and read again: the same texts.
        const std::string again = nlohmann::json(GdprData{texts}).dump();
        FUZZ_CHECK(GDPRConsent::DocumentTexts(again) == texts,
                   "the texts written out as a document read back different");
    }
    for (const GdprTextItem& item : texts) {
        if (item.name == "links_to_partners") {
            CheckRows(item.text);
            break;  // the panel uses the first item of a name
        }
    }
    return 0;
}
