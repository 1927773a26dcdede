/*
 * Opens libcurl at run time, fills a table of function pointers and counts who is using curl's
 * global state. Get loads the library once and keeps the outcome, good or bad, for the whole
 * process. Acquire builds on Get: under a lock it runs the global init if it is not in force, then
 * adds a user, and Release takes one away and may undo the init. Callers reach curl through the
 * returned table, so the program needs no link-time dependency on it.
 */
#include "engine/platform/CurlLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/StartupTrace.h"

namespace engine {
namespace {

// The OpenSSL build the -dev package links against, then the GnuTLS build: the same API.
constexpr const char* kNames[] = {"libcurl.so.4", "libcurl-gnutls.so.4"};

// Holds either a complete table or the reason there is none.
struct LoadResult {
    std::optional<CurlLibrary> library;
    std::string error;
};

// Casts the symbol to the type of the field it fills, so each name must be paired with its own
// field. Only the first missing name is kept, for the error message.
template <class F>
bool Bind(void* handle, const char* name, F& function, std::string& missing) {
    function = reinterpret_cast<F>(dlsym(handle, name));
    if (function == nullptr && missing.empty()) missing = name;
    return function != nullptr;
}

LoadResult Load() {
    void* handle = nullptr;
    std::string tried;
    for (const char* name : kNames) {
        // RTLD_NOW resolves every symbol here, so a broken library fails at this point and the
        // next name can be tried, rather than failing in the middle of a request. RTLD_LOCAL keeps
        // its symbols from satisfying other libraries' lookups.
        handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) break;
        // dlerror hands out its message once and then clears it, so it is read straight after the
        // failed dlopen.
        const char* why = dlerror();
        tried += std::string(tried.empty() ? "" : "; ") + (why ? why : name);
    }
    if (handle == nullptr) return {std::nullopt, "libcurl not found (" + tried + ")"};
    CurlLibrary c{};
    std::string missing;
    Bind(handle, "curl_global_init", c.global_init, missing);
    Bind(handle, "curl_global_cleanup", c.global_cleanup, missing);
    Bind(handle, "curl_easy_init", c.easy_init, missing);
    Bind(handle, "curl_easy_cleanup", c.easy_cleanup, missing);
    Bind(handle, "curl_easy_setopt", c.easy_setopt, missing);
    Bind(handle, "curl_easy_getinfo", c.easy_getinfo, missing);
    Bind(handle, "curl_easy_perform", c.easy_perform, missing);
    Bind(handle, "curl_easy_strerror", c.easy_strerror, missing);
    Bind(handle, "curl_multi_init", c.multi_init, missing);
    Bind(handle, "curl_multi_cleanup", c.multi_cleanup, missing);
    Bind(handle, "curl_multi_add_handle", c.multi_add_handle, missing);
    Bind(handle, "curl_multi_remove_handle", c.multi_remove_handle, missing);
    Bind(handle, "curl_multi_perform", c.multi_perform, missing);
    Bind(handle, "curl_multi_info_read", c.multi_info_read, missing);
    Bind(handle, "curl_multi_poll", c.multi_poll, missing);
    Bind(handle, "curl_multi_strerror", c.multi_strerror, missing);
    Bind(handle, "curl_url", c.url, missing);
    Bind(handle, "curl_url_cleanup", c.url_cleanup, missing);
    Bind(handle, "curl_url_set", c.url_set, missing);
    Bind(handle, "curl_url_get", c.url_get, missing);
    Bind(handle, "curl_url_strerror", c.url_strerror, missing);
    Bind(handle, "curl_free", c.free, missing);
    Bind(handle, "curl_slist_append", c.slist_append, missing);
    Bind(handle, "curl_slist_free_all", c.slist_free_all, missing);
    // One absent function rejects the whole library, so holders of a table may call any entry
    // without a null check.
    if (!missing.empty()) {
        // Too old a libcurl: unloaded again, since nothing will call into it.
        dlclose(handle);
        return {std::nullopt, "libcurl lacks " + missing + " (version 7.85 or later needed)"};
    }
    startup::Mark("libcurl loaded");
    // The handle is deliberately not closed: the pointers in the table are valid only while the
    // library stays loaded.
    return {c, {}};
}

const LoadResult& State() {
    // Initialising a local static is thread-safe, so simultaneous first callers wait for a single
    // load. A failure is logged once and not retried.
    static const LoadResult loaded = [] {
        LoadResult l = Load();
        if (!l.library) LogError("http: " + l.error + "; requests will fail");
        return l;
    }();
    return loaded;
}

std::atomic<bool> g_loaded{false};

// Users of curl's global state; both under g_globalLock. A trivially destructible lock, so a
// worker still finishing during exit never meets a destroyed one.
std::mutex g_globalLock;
bool g_globalReady = false;
int g_users = 0;

}  // namespace

Result<const CurlLibrary*> CurlLibrary::Get() {
    const LoadResult& loaded = State();
    // Set even when loading failed; it records that the attempt was made, which is why Loaded
    // checks the library as well.
    g_loaded.store(true);
    if (!loaded.library) return Error{loaded.error};
    return &*loaded.library;
}

bool CurlLibrary::Loaded() {
    // The flag is tested first because State would itself load the library, and a mere question
    // must not do that.
    return g_loaded.load() && State().library.has_value();
}

// A failed init leaves the user count and the ready flag untouched, so no Release is owed and the
// next Acquire tries init again. A failed load, in contrast, is final.
Result<const CurlLibrary*> CurlLibrary::Acquire() {
    std::lock_guard lock(g_globalLock);
    Result<const CurlLibrary*> library = Get();
    if (!library) return library;
    if (!g_globalReady) {
        const CURLcode rc = (*library)->global_init(CURL_GLOBAL_DEFAULT);
        if (rc != CURLE_OK) {
            return Error{std::string("curl init failed: ") + (*library)->easy_strerror(rc)};
        }
        g_globalReady = true;
    }
    ++g_users;
    return library;
}

void CurlLibrary::Release(bool cleanUpWhenUnused) {
    std::lock_guard lock(g_globalLock);
    if (g_users > 0) --g_users;
    // With two users, the first Release goes from 2 to 1 and cleans nothing; the second reaches 0
    // and cleans up if asked. Otherwise the init stays in force for the next Acquire. The ready
    // flag is set only after a successful load, so Get must hold a library here.
    if (cleanUpWhenUnused && g_users == 0 && g_globalReady) {
        (*Get())->global_cleanup();
        g_globalReady = false;
    }
}

}  // namespace engine
