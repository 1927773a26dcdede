#pragma once

#include <string>
#include <string_view>

// Stand-in for the maker's plug-in that reads the device's advertising id and app set id. It
// lives in the platform's plug-in bridge (engine::PlatformPlugins) under kPluginClass, with two
// static calls taking (activity, object name); each answers later, by a message to the named
// object, with the id or an error message.
namespace sdk::gaid {

inline constexpr const char* kPluginClass = "com.qvx.gaidgetterplugin.GaidGetter";
inline constexpr const char* kGetGaid = "GetGaid";
inline constexpr const char* kGetAppSetId = "GetAppSetId";
// The methods the answers invoke on the named object, each with one text argument.
inline constexpr const char* kSubmitGaid = "SubmitGaid";
inline constexpr const char* kSubmitGaidError = "SubmitGaidError";
inline constexpr const char* kSubmitAppSetId = "SubmitAppSetId";
inline constexpr const char* kSubmitAppSetIdError = "SubmitAppSetIdError";

// Puts the two static calls in the bridge; calling it again changes nothing.
//
// GetGaid answers after sdk.gaid.latency_seconds of real time (default 0.3) with sdk.gaid.id,
// or, when that is empty, DerivedAdvertisingId of the device's identifier; the first
// sdk.gaid.fails calls of a run answer an error instead. GetAppSetId answers after the same
// latency with DerivedAppSetId.
void InstallPlugin();

// A stable id for the device in the usual 8-4-4-4-12 lower-case form of a random UUID,
// derived from SHA-256 of the device identifier, so it never reveals it.
std::string DerivedAdvertisingId(std::string_view deviceId);
// The same form, scoped to the app's company as an app set id is.
std::string DerivedAppSetId(std::string_view deviceId, std::string_view companyName);

// Scripts the plug-in's answers in tests and puts it back to its starting state.
class TestController {
  public:
    // No scripted answers, no counted calls, nothing pending, no answer held.
    static void Reset();
    // Overrides sdk.gaid.id.
    static void SetAdvertisingId(std::string id);
    // The next `count` GetGaid (GetAppSetId) calls answer an error; overrides sdk.gaid.fails.
    static void FailNextGaid(int count);
    static void FailNextAppSetId(int count);
    // Overrides sdk.gaid.latency_seconds.
    static void SetLatencySeconds(double seconds);
    // While held, answers due wait: a plug-in that has not answered yet.
    static void HoldAnswers(bool hold);

    static int gaidCalls();
    static int appSetIdCalls();
};

}  // namespace sdk::gaid
