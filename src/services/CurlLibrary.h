#pragma once
// libcurl, opened when the first fetch from an http/https address needs it rather than linked into the
// program: a launch that reads its remote values from a file (or is offline) never loads the HTTP
// client and the TLS, compression and name libraries it pulls in. Without the library on the machine a
// fetch fails as one without a connection would, and says why.
//
// The functions are libcurl's own, reached through this table; the options and codes are those of
// <curl/curl.h>. Thread-safe: the first Get() opens the library and runs curl_global_init once.
#include <curl/curl.h>

#include <string>
#include <vector>

namespace Orvanta::Services {

struct CurlApi {
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd*, unsigned int, int, int*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
};

class CurlLibrary {
public:
    // The library's table, opened on first use; null when it cannot be opened (why in error).
    static const CurlApi* Get(std::string* error = nullptr);
    // Whether some Get() has opened it in this process.
    static bool Loaded();
    // The file names tried in order (the OpenSSL build first, then the GnuTLS one). Changing them makes
    // the next Get() open again from these names (tests); a table handed out earlier stays valid.
    static void SetFileNames(std::vector<std::string> names);
    static std::vector<std::string> DefaultFileNames();
};

}  // namespace Orvanta::Services
