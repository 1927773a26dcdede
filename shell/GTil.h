#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace shell {

// The start-up download of the small remote text: a JSON object whose keys "ba", "ia",
// "ra", "bi", "ii" and "ri" are copied into the preference store. Failures are quiet.
class GTil {
  public:
    // The address from the setting shell.remote_text_url.
    static std::string RemoteTextUrl();
    // Starts the download of RemoteTextUrl() on `host` (the kit's helper when null).
    static void Init(engine::Behaviour* host);
    static engine::Routine PushInfo(std::string url);
};

}  // namespace shell
