/*
 * Opens libzip with dlopen on the first request and hands out a table of its function pointers.
 * LibZip runs Load once; Load opens the library and has Resolve look up one name after another.
 * The outcome, good or bad, stays in one static TLoaded for the rest of the run, so a failed load
 * is not tried again and later callers get the same reason. The table is handed out only when all
 * its names were found.
 */
#include "LibZip.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// While `ok` is false, `functions` may be empty or partly filled, so `ok` must be looked at before
// a pointer is used.
struct TLoaded {
    TLibZip functions{};
    bool ok = false;
    std::string reason;
};

// The cast takes its type from the field passed in, so the compiler cannot notice a name paired
// with the wrong field. Only the first missing name goes into the reason; later ones leave it as
// it is.
template <class TFunction>
bool Resolve(void* library, const char* name, TFunction& function, std::string& reason) {
    function = reinterpret_cast<TFunction>(::dlsym(library, name));
    if (function == nullptr && reason.empty()) {
        reason = std::string("The zip library has no function ") + name;
    }
    return function != nullptr;
}

TLoaded Load() {
    TLoaded loaded;
    // The library the program was built against, by its run-time name. Kept loaded for the
    // rest of the run.
    void* library = ::dlopen(ZEMO_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // Reading dlerror also clears it, so its one answer is kept for both the null test and the
        // text.
        const char* why = ::dlerror();
        loaded.reason = std::string("Cannot load the zip library " ZEMO_LIBZIP_SONAME ": ") +
                        (why != nullptr ? why : "unknown error");
        return loaded;
    }
    TLibZip& f = loaded.functions;
    std::string& r = loaded.reason;
    bool ok = true;
    ok &= Resolve(library, "zip_open", f.open, r);
    ok &= Resolve(library, "zip_discard", f.discard, r);
    ok &= Resolve(library, "zip_close", f.close, r);
    ok &= Resolve(library, "zip_strerror", f.strerror, r);
    ok &= Resolve(library, "zip_get_error", f.get_error, r);
    ok &= Resolve(library, "zip_get_num_entries", f.get_num_entries, r);
    ok &= Resolve(library, "zip_get_name", f.get_name, r);
    ok &= Resolve(library, "zip_stat_init", f.stat_init, r);
    ok &= Resolve(library, "zip_stat_index", f.stat_index, r);
    ok &= Resolve(library, "zip_encryption_method_supported", f.encryption_method_supported, r);
    ok &= Resolve(library, "zip_fopen_index_encrypted", f.fopen_index_encrypted, r);
    ok &= Resolve(library, "zip_fread", f.fread, r);
    ok &= Resolve(library, "zip_fclose", f.fclose, r);
    ok &= Resolve(library, "zip_file_get_error", f.file_get_error, r);
    ok &= Resolve(library, "zip_error_init_with_code", f.error_init_with_code, r);
    ok &= Resolve(library, "zip_error_fini", f.error_fini, r);
    ok &= Resolve(library, "zip_error_strerror", f.error_strerror, r);
    ok &= Resolve(library, "zip_error_code_zip", f.error_code_zip, r);
    ok &= Resolve(library, "zip_error_clear", f.error_clear, r);
    ok &= Resolve(library, "zip_source_buffer", f.source_buffer, r);
    ok &= Resolve(library, "zip_source_free", f.source_free, r);
    ok &= Resolve(library, "zip_file_add", f.file_add, r);
    ok &= Resolve(library, "zip_file_set_external_attributes", f.file_set_external_attributes, r);
    ok &= Resolve(library, "zip_file_set_encryption", f.file_set_encryption, r);
    loaded.ok = ok;
    return loaded;
}

} // namespace

const TLibZip* LibZip(std::string& reason) {
    static std::once_flag once;
    static TLoaded loaded;
    // Threads that come during the first load wait here until it ends; afterwards `loaded` is only
    // read and needs no lock.
    std::call_once(once, [] { loaded = Load(); });
    if (!loaded.ok) {
        reason = loaded.reason;
        return nullptr;
    }
    return &loaded.functions;
}
