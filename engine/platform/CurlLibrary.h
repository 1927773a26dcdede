#pragma once

#include <curl/curl.h>

#include "engine/platform/Result.h"

namespace engine {

// libcurl, opened by the first request instead of at start-up: with it come two dozen
// libraries (TLS, LDAP, Kerberos, IDN, HTTP/2, ...) that nothing before the first frame
// needs. The headers come from the -dev package as usual; the functions are looked up in
// the shared library when it is first needed. Safe from any thread.
struct CurlLibrary {
    decltype(&curl_global_init) global_init;
    decltype(&curl_global_cleanup) global_cleanup;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_strerror) multi_strerror;
    decltype(&curl_url) url;
    decltype(&curl_url_cleanup) url_cleanup;
    decltype(&curl_url_set) url_set;
    decltype(&curl_url_get) url_get;
    decltype(&curl_url_strerror) url_strerror;
    decltype(&curl_free) free;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;

    // The library, loaded on the first call and kept for the rest of the process; an error
    // (the same one on every later call) when it is missing or lacks a function.
    static Result<const CurlLibrary*> Get();
    // Whether a call to Get has loaded it.
    static bool Loaded();

    // The library with curl_global_init done, for one user of curl (the main thread's client,
    // a blocking request on a worker). curl's global init is not thread-safe, so loading and
    // init happen once, under a lock. Pair every success with one Release.
    static Result<const CurlLibrary*> Acquire();
    // One user is done. With `cleanUpWhenUnused` the last user out runs curl_global_cleanup,
    // and the next Acquire inits again; never while another thread still uses curl.
    static void Release(bool cleanUpWhenUnused);
};

}  // namespace engine
