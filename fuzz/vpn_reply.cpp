// The VPN check's reply: status, transport error and body to the verdict the blocking layer
// acts on. Only a whole reply below 400 whose body is a JSON object with "isValidUser": true
// lets the player in; wrapping the same body in white space changes nothing; a body cut
// short never vouches unless what is left is itself such an object.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "fuzz/Support.h"
#include "services/telemetry/VpnCheckerController.h"

namespace {

bool Vouches(std::string_view body) {
    const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    if (!reply.is_object()) return false;
    const auto field = reply.find("isValidUser");
    return field != reply.end() && field->is_boolean() && field->get<bool>();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Two bytes of status (0-1023), one flag for a transport error, then the body.
    if (size < 3) return 0;
    const int status = (data[0] | data[1] << 8) & 0x3ff;
    const std::string error = (data[2] & 1) ? "connection reset" : "";
    const std::string body(fuzz::Bytes(data + 3, size - 3));

    const bool valid = services::ReadServerReply(status, error, body).isValidUser;
    const bool whole = error.empty() && status >= 1 && status < 400;
    FUZZ_CHECK(valid == (whole && Vouches(body)), "the verdict breaks the rule");
    FUZZ_CHECK(services::ReadServerResponse(" \r\n\t" + body + "\n ").isValidUser ==
                   services::ReadServerResponse(body).isValidUser,
               "white space around the body changed the verdict");
    if (!body.empty()) {
        const std::string_view cut = std::string_view(body).substr(0, body.size() / 2);
        FUZZ_CHECK(services::ReadServerResponse(cut).isValidUser == Vouches(cut),
                   "a body cut short vouched");
    }
    return 0;
}
