#pragma once
// libzip, loaded when a backup is first written or read. Linked in, it and libcrypto
// behind it took some 2 ms of every start of the program, for copies made now and then.
#include <zip.h>

#include "platform/shared_library.h"

namespace zatrax::platform {

#define ZATRAX_LIBZIP_CALLS(X)                                                                            \
  X(zip_close) X(zip_discard) X(zip_error_fini) X(zip_error_init_with_code) X(zip_error_strerror)        \
  X(zip_fclose) X(zip_file_add) X(zip_file_strerror) X(zip_fopen_index) X(zip_fread)                     \
  X(zip_get_num_entries) X(zip_open) X(zip_source_file) X(zip_source_free) X(zip_stat_index)             \
  X(zip_stat_init) X(zip_strerror)

/// The calls the program makes, by their libzip names.
struct Libzip {
  ZATRAX_LIBZIP_CALLS(ZATRAX_CALL_MEMBER)
};

/// libzip's calls, the library loaded on the first; throws ZipError when it cannot be
/// loaded or lacks one of them.
const Libzip& libzip();

}  // namespace zatrax::platform
