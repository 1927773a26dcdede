#include "shell/GTil.h"

#include <memory>

#include "engine/platform/Http.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "kit/Flows.h"

namespace shell {

namespace {
constexpr const char* kKeys[] = {"ba", "ia", "ra", "bi", "ii", "ri"};
}

std::string GTil::RemoteTextUrl() {
    return engine::Settings::GetString("shell.remote_text_url", "");
}

void GTil::Init(engine::Behaviour* host) {
    std::string url = RemoteTextUrl();
    if (url.empty()) {
        engine::Log("GTil: no remote text address set; skipped");
        return;
    }
    if (host == nullptr) {
        kit::Flows::StartFlow(PushInfo(std::move(url)));
        return;
    }
    host->StartRoutine(PushInfo(std::move(url)));
}

engine::Routine GTil::PushInfo(std::string url) {
    engine::HttpOptions quiet = engine::Http::DefaultOptions();
    quiet.logFailures = false;  // optional: a missing server is one plain line below
    std::shared_ptr<engine::HttpRequest> request = engine::Http::Get(url, {}, quiet);
    // The routine's frame owns the request; the condition only looks at it (a shared_ptr
    // copied into a co_await temporary is released twice by g++ 12).
    const engine::HttpRequest* pending = request.get();
    // Idly: a slow server must not keep frames coming while the game has nothing to draw.
    co_await engine::WaitIdleUntil{[pending] { return pending->done(); }};
    if (!request->succeeded()) {
        engine::Log("GTil: remote text not fetched (" + request->error() + ")");
        co_return;
    }
    if (request->text().empty()) {
        engine::Log("GTil: remote text is empty");
        co_return;
    }
    auto parsed = engine::json::Parse(request->text());
    if (!parsed.ok() || !parsed->is_object()) {
        engine::LogError(
            "GTil: remote text is not a JSON object" +
            (parsed.ok() ? std::string() : ": " + engine::log::Excerpt(parsed.error())) +
            "; nothing stored");
        co_return;
    }
    const nlohmann::json& object = *parsed;
    for (const char* key : kKeys) {
        auto it = object.find(key);
        if (it == object.end()) continue;
        const std::string value =
            it->is_string() ? it->get<std::string>() : engine::json::detail::Dump(*it);
        engine::Prefs::SetString(key, value);
    }
}

}  // namespace shell
