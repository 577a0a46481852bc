/*
 * Opens libcurl at run time and hands out a table of its functions. The first Get() tries the file
 * names in order, looks up the symbols, starts the library and keeps the outcome, good or bad, for
 * later calls. One mutex guards the loader, so threads that ask at the same time wait for a single
 * opening. SetFileNames() discards the outcome, and the next Get() opens again.
 */
#include "services/CurlLibrary.h"

#include <dlfcn.h>

#include <list>
#include <mutex>

namespace Orvanta::Services {

namespace {

struct Loader {
    std::mutex mutex;
    std::vector<std::string> names = CurlLibrary::DefaultFileNames();
    bool tried = false;
    // Points into tables; a std::list does not move its elements when it grows, so pointers given
    // to callers stay valid.
    const CurlApi* api = nullptr;
    std::string error;
    // Every table ever handed out; the libraries are never closed, so their functions stay callable.
    std::list<CurlApi> tables;
};

Loader& L() {
    static Loader l;
    return l;
}

// Collects the names not found instead of stopping at the first, so that one error message lists
// them together, separated by commas.
template <typename F>
bool Bind(void* lib, const char* symbol, F& out, std::string& missing) {
    out = reinterpret_cast<F>(dlsym(lib, symbol));
    if (!out) missing += missing.empty() ? symbol : std::string(", ") + symbol;
    return out != nullptr;
}

// With the loader's mutex held.
void Open(Loader& l) {
    // Set before anything can fail: a failed opening is remembered and not repeated at each fetch.
    l.tried = true;
    l.api = nullptr;
    l.error.clear();
    void* lib = nullptr;
    for (const std::string& name : l.names) {
        // RTLD_NOW makes unresolved symbols fail here rather than in a later call; RTLD_LOCAL
        // keeps the library's symbols out of the lookup for libraries loaded afterwards.
        lib = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib) break;
        const char* why = dlerror();
        if (!l.error.empty()) l.error += "; ";
        l.error += why ? why : name + ": cannot be opened";
    }
    if (!lib) {
        l.error = "libcurl is not installed (" + l.error + ")";
        return;
    }
    CurlApi api;
    std::string missing;
    // Needed only during the opening, so it is not part of the table.
    CURLcode (*global_init)(long) = nullptr;
    Bind(lib, "curl_global_init", global_init, missing);
    Bind(lib, "curl_easy_init", api.easy_init, missing);
    Bind(lib, "curl_easy_setopt", api.easy_setopt, missing);
    Bind(lib, "curl_easy_getinfo", api.easy_getinfo, missing);
    Bind(lib, "curl_easy_cleanup", api.easy_cleanup, missing);
    Bind(lib, "curl_easy_strerror", api.easy_strerror, missing);
    Bind(lib, "curl_multi_init", api.multi_init, missing);
    Bind(lib, "curl_multi_add_handle", api.multi_add_handle, missing);
    Bind(lib, "curl_multi_remove_handle", api.multi_remove_handle, missing);
    Bind(lib, "curl_multi_perform", api.multi_perform, missing);
    Bind(lib, "curl_multi_poll", api.multi_poll, missing);
    Bind(lib, "curl_multi_info_read", api.multi_info_read, missing);
    Bind(lib, "curl_multi_cleanup", api.multi_cleanup, missing);
    if (!missing.empty()) {
        l.error = "the installed libcurl is too old (no " + missing + ")";
        return;  // left open: harmless, and closing a library some thread may be inside is not
    }
    if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        l.error = "libcurl could not start";
        return;
    }
    // Reached only with the symbols bound and the library started, so callers need not check
    // single pointers for null.
    l.tables.push_back(api);
    l.api = &l.tables.back();
}

}  // namespace

std::vector<std::string> CurlLibrary::DefaultFileNames() { return {"libcurl.so.4", "libcurl-gnutls.so.4"}; }

const CurlApi* CurlLibrary::Get(std::string* error) {
    Loader& l = L();
    std::lock_guard lock(l.mutex);
    if (!l.tried) Open(l);
    // The loader's text can be non-empty after a success, when the second name worked and the
    // first did not, so it is passed on only without a table.
    if (!l.api && error) *error = l.error;
    return l.api;
}

bool CurlLibrary::Loaded() {
    Loader& l = L();
    std::lock_guard lock(l.mutex);
    return l.api != nullptr;
}

void CurlLibrary::SetFileNames(std::vector<std::string> names) {
    Loader& l = L();
    std::lock_guard lock(l.mutex);
    l.names = std::move(names);
    l.tried = false;
    l.api = nullptr;
}

}  // namespace Orvanta::Services
