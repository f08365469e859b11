#pragma once

#include <zip.h>

#include <string>

/// The functions of libzip the zip stream calls. The library is loaded when the first
/// archive is opened, not when the program starts: it brings the cryptography library with
/// it, which every start would load for archives most runs never open.
struct TLibZip {
    decltype(&::zip_open) open;
    decltype(&::zip_discard) discard;
    decltype(&::zip_close) close;
    decltype(&::zip_strerror) strerror;
    decltype(&::zip_get_error) get_error;
    decltype(&::zip_get_num_entries) get_num_entries;
    decltype(&::zip_get_name) get_name;
    decltype(&::zip_stat_init) stat_init;
    decltype(&::zip_stat_index) stat_index;
    decltype(&::zip_encryption_method_supported) encryption_method_supported;
    decltype(&::zip_fopen_index_encrypted) fopen_index_encrypted;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_file_get_error) file_get_error;
    decltype(&::zip_error_init_with_code) error_init_with_code;
    decltype(&::zip_error_fini) error_fini;
    decltype(&::zip_error_strerror) error_strerror;
    decltype(&::zip_error_code_zip) error_code_zip;
    decltype(&::zip_error_clear) error_clear;
    decltype(&::zip_source_buffer) source_buffer;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_file_add) file_add;
    decltype(&::zip_file_set_external_attributes) file_set_external_attributes;
    decltype(&::zip_file_set_encryption) file_set_encryption;
};

/// libzip's functions, the library loaded at the first call; null when it cannot be loaded,
/// with the reason in words for the user. Safe to call from any thread.
[[nodiscard]] const TLibZip* LibZip(std::string& reason);
