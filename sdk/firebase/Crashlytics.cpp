/*
 * Reads and appends to the crash fields of the shared script under its mutex; messages are
 * recorded even before the service is ready.
 */
#include "sdk/firebase/Crashlytics.h"

#include "sdk/firebase/Script.h"

namespace sdk::firebase {

bool Crashlytics::IsReady() {
    detail::Script& script = detail::GetScript();
    std::lock_guard lock(script.mutex);
    return script.crashReady;
}

void Crashlytics::Log(std::string message) {
    detail::Script& script = detail::GetScript();
    std::lock_guard lock(script.mutex);
    script.crashLog.push_back(std::move(message));
}

}  // namespace sdk::firebase
