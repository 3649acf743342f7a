// libcurl, loaded by the first SMTP session of a run. Linked in, libcurl and
// the libraries it pulls in (TLS, HTTP/2, SSH, LDAP...) were loaded by every
// run of both programs: about 6 MB of resident memory, even for an import
// or a mail-program export that never speaks SMTP.
#ifndef PLATFORM_CURL_LIBRARY_H_
#define PLATFORM_CURL_LIBRARY_H_

#include <curl/curl.h>

#include <string>

namespace platform {

// The entry points the SMTP session uses, named as libcurl names them
// without the "curl_" prefix.
struct CurlLibrary {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_global_cleanup) global_cleanup;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_escape) easy_escape;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_free) free;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_info_read) multi_info_read;
};

// The library, loaded on the first call and kept to the end of the process;
// null, with the loader's reason in *failure, when it or one of its entry
// points is missing. Called from the run's main thread only.
const CurlLibrary* LoadCurlLibrary(std::string* failure);

}  // namespace platform

#endif  // PLATFORM_CURL_LIBRARY_H_
