#pragma once
// libpq, loaded when the server store is first used. Linked in, it and the libraries
// behind it (Kerberos, LDAP, GnuTLS, SASL) took some 3 ms of every start of the
// program, of its reports from the command line too, for a store most folders never use.
#include <libpq-fe.h>

#include "platform/shared_library.h"

namespace zatrax::server {

#define ZATRAX_LIBPQ_CALLS(X)                                                                                  \
  X(PQclear) X(PQconnectdbParams) X(PQconnectionNeedsPassword) X(PQconninfoFree) X(PQconninfoParse) X(PQdb)  \
  X(PQencryptPasswordConn) X(PQerrorMessage) X(PQescapeLiteral) X(PQexec) X(PQexecParams) X(PQfinish)       \
  X(PQfreemem) X(PQgetCopyData) X(PQgetResult) X(PQgetisnull) X(PQgetlength) X(PQgetvalue) X(PQhost)        \
  X(PQnfields) X(PQntuples) X(PQport) X(PQputCopyData) X(PQputCopyEnd) X(PQreset) X(PQresultErrorField)     \
  X(PQresultStatus) X(PQstatus) X(PQuser)

/// The calls the program makes, by their libpq names.
struct Libpq {
  ZATRAX_LIBPQ_CALLS(ZATRAX_CALL_MEMBER)
};

/// libpq's calls, the library loaded on the first; throws ServerError (Unreachable)
/// when it cannot be loaded or lacks one of them.
const Libpq& libpq();

}  // namespace zatrax::server
