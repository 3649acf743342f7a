#include "platform/curl_library.h"

#include <dlfcn.h>

namespace platform {
namespace {

// The soname of the Debian package libcurl4, the one the build's headers
// describe.
constexpr const char* kSoname = "libcurl.so.4";

template <typename Function>
bool Resolve(void* handle, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(handle, name));
  return *function != nullptr;
}

bool ResolveAll(void* handle, CurlLibrary* curl) {
  return Resolve(handle, "curl_global_init", &curl->global_init) &&
         Resolve(handle, "curl_global_cleanup", &curl->global_cleanup) &&
         Resolve(handle, "curl_easy_init", &curl->easy_init) &&
         Resolve(handle, "curl_easy_cleanup", &curl->easy_cleanup) &&
         Resolve(handle, "curl_easy_setopt", &curl->easy_setopt) &&
         Resolve(handle, "curl_easy_escape", &curl->easy_escape) &&
         Resolve(handle, "curl_easy_strerror", &curl->easy_strerror) &&
         Resolve(handle, "curl_free", &curl->free) &&
         Resolve(handle, "curl_slist_append", &curl->slist_append) &&
         Resolve(handle, "curl_slist_free_all", &curl->slist_free_all) &&
         Resolve(handle, "curl_multi_init", &curl->multi_init) &&
         Resolve(handle, "curl_multi_cleanup", &curl->multi_cleanup) &&
         Resolve(handle, "curl_multi_add_handle", &curl->multi_add_handle) &&
         Resolve(handle, "curl_multi_remove_handle", &curl->multi_remove_handle) &&
         Resolve(handle, "curl_multi_perform", &curl->multi_perform) &&
         Resolve(handle, "curl_multi_poll", &curl->multi_poll) &&
         Resolve(handle, "curl_multi_info_read", &curl->multi_info_read);
}

}  // namespace

const CurlLibrary* LoadCurlLibrary(std::string* failure) {
  static CurlLibrary curl;
  static bool loaded = false;
  if (loaded) return &curl;
  // Never closed: libcurl keeps its global state until the process ends.
  void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    *failure = reason != nullptr ? reason : kSoname;
    return nullptr;
  }
  if (!ResolveAll(handle, &curl)) {
    const char* reason = dlerror();
    *failure = reason != nullptr ? reason : kSoname;
    dlclose(handle);
    return nullptr;
  }
  loaded = true;
  return &curl;
}

}  // namespace platform
