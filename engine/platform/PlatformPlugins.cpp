/*
 * Keeps a process-wide table of callables under a class name and a method name, and dispatches
 * calls through it. Register fills the table, CallStatic looks up both names and returns the
 * callable's own Status, and currentActivity supplies the handle a caller may pass along. The
 * table and the activity share one state without a lock.
 */
#include "engine/platform/PlatformPlugins.h"

#include <map>
#include <utility>

#include "engine/platform/Application.h"

namespace engine {
namespace {

struct PluginsState {
    // class name -> method name -> call; std::less<> so string_views look up without copies.
    std::map<std::string, std::map<std::string, PlatformPlugins::StaticMethod, std::less<>>,
             std::less<>>
        classes;
    bool activityPresent = true;
    PluginActivity activity;
};

PluginsState& State() {
    static PluginsState state;
    return state;
}

}  // namespace

void PlatformPlugins::Register(std::string className, std::string method, StaticMethod call) {
    State().classes[std::move(className)][std::move(method)] = std::move(call);
}

Status PlatformPlugins::CallStatic(std::string_view className, std::string_view method,
                                   const PluginActivity* activity,
                                   const std::vector<std::string>& args) {
    const PluginsState& s = State();
    auto found = s.classes.find(className);
    if (found == s.classes.end()) {
        return Error{"no plug-in class " + std::string(className)};
    }
    auto call = found->second.find(method);
    // An empty std::function counts as unregistered, since invoking one would throw
    // std::bad_function_call.
    if (call == found->second.end() || !call->second) {
        return Error{"plug-in class " + std::string(className) + " has no static method " +
                     std::string(method)};
    }
    // A copy: the call may register or replace methods.
    StaticMethod invoke = call->second;
    return invoke(activity, args);
}

const PluginActivity* PlatformPlugins::currentActivity() {
    PluginsState& s = State();
    if (!s.activityPresent) return nullptr;
    // Refreshed on each call, so the shared object follows the application's identifier; callers
    // receive the same address each time.
    s.activity.packageName = Application::identifier();
    return &s.activity;
}

void PlatformPlugins::SetActivityForTests(bool present) {
    State().activityPresent = present;
}

void PlatformPlugins::ResetForTests() {
    PluginsState& s = State();
    // The stored package name can stay, as currentActivity rewrites it before handing it out.
    s.classes.clear();
    s.activityPresent = true;
}

}  // namespace engine
