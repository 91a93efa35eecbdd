/*
 * Runs one libpq session: connecting, statements, COPY in both directions, transactions and a read
 * snapshot shared by several readings. Each statement's pg_result is either handed to a PgResult,
 * cleared on the spot, or passed to fail, which clears it and throws the ServerError that fits.
 * CopyIn and PgTransaction keep a reference to the connection, so they must not outlive it.
 * PgTransaction looks at the connection's snapshot flag to decide whether to join the open
 * snapshot or to end it and begin its own transaction.
 */
#include "server/pg_connection.h"

#include <cstring>

#include "server/libpq_calls.h"

using namespace zatrax::platform;

namespace zatrax::server {
namespace {

// The server's own words, one line, in the program's code page.
Text reasonOf(const char* message) {
  // A null message gives an empty text. Trailing line ends are cut and inner ones become spaces:
  // "a\nb\n" comes out as "a b".
  std::string m = message ? message : "";
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  for (char& ch : m)
    if (ch == '\n' || ch == '\t') ch = ' ';
  return toCp866(m);
}

// Host "srv", port "5432" and database "zatrax" give "srv:5432/zatrax"; an empty port or database
// is left out with its separator. It also works on a connection that failed, which the constructor
// relies on for its messages.
Text nameOf(pg_conn* c) {
  const char* host = libpq().PQhost(c);
  const char* port = libpq().PQport(c);
  const char* db = libpq().PQdb(c);
  std::string n = host && *host ? host : "localhost";
  if (port && *port) n += std::string(":") + port;
  if (db && *db) n += std::string("/") + db;
  return toCp866(n);
}

bool startsWith(const char* s, const char* prefix) { return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// libpq says why a connection was refused only in words; the server's refusal of a login
// is the one that the user can mend by typing again.
bool loginRefused(const char* message) {
  const std::string m = message ? message : "";
  return m.find("password authentication failed") != std::string::npos ||
         m.find("authentication failed") != std::string::npos || m.find("no password supplied") != std::string::npos ||
         m.find("role \"") != std::string::npos;
}

}  // namespace

PgResult::~PgResult() {
  if (r_) libpq().PQclear(r_);
}
int PgResult::rows() const { return libpq().PQntuples(r_); }
int PgResult::columns() const { return libpq().PQnfields(r_); }
bool PgResult::isNull(int row, int column) const { return libpq().PQgetisnull(r_, row, column) != 0; }
// The view points into the result's own memory and is valid only while this PgResult lives. NULL
// reads as an empty string, so only isNull tells the two apart.
std::string_view PgResult::value(int row, int column) const {
  return std::string_view(libpq().PQgetvalue(r_, row, column), static_cast<std::size_t>(libpq().PQgetlength(r_, row, column)));
}

PgConnection::PgConnection(const std::string& conninfo, const std::optional<Login>& login) {
  // keys and values run in parallel. The final argument 1 lets libpq expand conninfo from the
  // dbname entry, and later entries override earlier ones, so the typed user and password win over
  // those in conninfo.
  std::vector<const char*> keys = {"dbname", "client_encoding", "application_name"};
  std::vector<const char*> values = {conninfo.c_str(), "UTF8", "zatrax"};
  if (login) {
    keys.push_back("user");
    values.push_back(login->user.c_str());
    keys.push_back("password");
    values.push_back(login->password.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  c_ = libpq().PQconnectdbParams(keys.data(), values.data(), 1);
  if (!c_) throw ServerError(ServerError::Kind::Unreachable, {ru("Нет памяти для связи с сервером базы данных.")});
  name_ = nameOf(c_);
  if (libpq().PQstatus(c_) == CONNECTION_OK) return;
  // This text belongs to the connection, so the reason, the user and both flags are taken before
  // PQfinish frees it.
  const char* message = libpq().PQerrorMessage(c_);
  const Text reason = reasonOf(message);
  const Text who = toCp866(libpq().PQuser(c_) ? libpq().PQuser(c_) : "");
  const bool needsPassword = libpq().PQconnectionNeedsPassword(c_) != 0;
  const bool refused = loginRefused(message);
  // A constructor that throws never runs its destructor, so the connection is closed here.
  libpq().PQfinish(c_);
  c_ = nullptr;
  // Without a typed login this tells the caller to ask for one; with a login already given, the
  // same demand counts as a refused login below.
  if (needsPassword && !login)
    throw ServerError(ServerError::Kind::PasswordNeeded,
                      {ru("Сервер ") + name_ + ru(" просит пароль пользователя ") + who + "."});
  if (refused || needsPassword)
    throw ServerError(ServerError::Kind::Login, {ru("Сервер ") + name_ + ru(" отказал во входе пользователю ") + who +
                                                     ":",
                                                 reason, ru("Проверьте имя пользователя и пароль.")});
  throw ServerError(ServerError::Kind::Unreachable,
                    {ru("Сервер базы данных ") + name_ + ru(" недоступен:"), reason,
                     ru("Проверьте, что сервер работает и сеть подключена, и повторите.")});
}

PgConnection::~PgConnection() {
  if (c_) libpq().PQfinish(c_);
}

std::string PgConnection::user() const { return libpq().PQuser(c_) ? libpq().PQuser(c_) : ""; }

std::string PgConnection::literal(const std::string& text) const {
  // PQescapeLiteral adds the surrounding quotes itself, so callers put the result into SQL as it
  // stands.
  char* q = libpq().PQescapeLiteral(c_, text.c_str(), text.size());
  if (!q) throw ServerError(ServerError::Kind::Data, {reasonOf(libpq().PQerrorMessage(c_))});
  std::string out = q;
  libpq().PQfreemem(q);
  return out;
}

std::string PgConnection::encryptedPassword(const std::string& password, const std::string& login) {
  // With a null algorithm libpq asks the server for its password_encryption setting, so this needs
  // an idle connection and a transaction that has not failed.
  char* h = libpq().PQencryptPasswordConn(c_, password.c_str(), login.c_str(), nullptr);
  if (!h) fail(nullptr);
  std::string out = h;
  libpq().PQfreemem(h);
  return out;
}

// Takes over r, which may be null; the connection's own message is used then. It never returns, so
// callers need no cleanup of r after it.
void PgConnection::fail(pg_result* r, std::string_view what) {
  const char* field = r ? libpq().PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  // Copied because PQclear below frees the field, while the state is still compared afterwards.
  const std::string stateText = field ? field : "";
  const char* state = stateText.c_str();
  const char* primary = r ? libpq().PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const char* context = r ? libpq().PQresultErrorField(r, PG_DIAG_CONTEXT) : nullptr;
  Text reason = reasonOf(primary ? primary : libpq().PQerrorMessage(c_));
  // Where it happened: a copy's line and field.
  if (context && std::strncmp(context, "COPY ", 5) == 0) reason += " (" + reasonOf(context) + ")";
  if (r) libpq().PQclear(r);
  if (!what.empty()) reason = Text(what) + ": " + reason;
  // A lost link is tested first, whatever else the state says. Class 08 is connection exceptions,
  // and 57P covers shutdowns such as 57P01.
  if (libpq().PQstatus(c_) == CONNECTION_BAD || startsWith(state, "08") || startsWith(state, "57P"))
    throw ServerError(ServerError::Kind::Lost,
                      {ru("Связь с сервером ") + name_ + ru(" потеряна:"), reason,
                       ru("Изменение не сохранено. Проверьте сеть и повторите.")});
  if (startsWith(state, "42501"))
    throw ServerError(ServerError::Kind::Right, {ru("Нет прав на это действие на сервере ") + name_ + ":", reason,
                                                 ru("Обратитесь к администратору базы данных.")});
  throw ServerError(ServerError::Kind::Data,
                    {ru("Сервер ") + name_ + ru(" не принял изменение:"), reason, ru("Изменение не сохранено.")});
}

void PgConnection::execScript(const std::string& sql) {
  // PQexec runs several statements as one implicit transaction unless the script or an open
  // transaction says otherwise, and returns only the last result.
  pg_result* r = libpq().PQexec(c_, sql.c_str());
  const auto status = r ? libpq().PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(r);
  libpq().PQclear(r);
}

PgResult PgConnection::exec(const std::string& sql, const std::vector<std::optional<std::string>>& params) {
  // Holds pointers into params, with nullptr standing for SQL NULL. PQexecParams accepts a single
  // statement, so scripts go through execScript.
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  pg_result* r = libpq().PQexecParams(c_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                              nullptr, 0);
  const auto status = r ? libpq().PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(r);
  return PgResult(r);
}

// Once this succeeds the session is in copy mode and can run no other statement until finish or
// the destructor ends the copy.
CopyIn::CopyIn(PgConnection& c, const std::string& sql) : c_(c) {
  pg_result* r = libpq().PQexec(c_.c_, sql.c_str());
  if (!r || libpq().PQresultStatus(r) != PGRES_COPY_IN) {
    open_ = false;
    c_.fail(r);
  }
  libpq().PQclear(r);
}

CopyIn::~CopyIn() {
  if (!open_) return;
  // An error text makes the server fail the COPY. Its results are then read to the end, so that an
  // enclosing transaction can send its ROLLBACK.
  libpq().PQputCopyEnd(c_.c_, "abandoned");
  while (pg_result* rest = libpq().PQgetResult(c_.c_)) libpq().PQclear(rest);
}

void CopyIn::send() {
  if (buffer_.empty()) return;
  if (libpq().PQputCopyData(c_.c_, buffer_.data(), static_cast<int>(buffer_.size())) != 1) {
    // Cleared before fail throws, so the destructor does not try to end the copy again.
    open_ = false;
    c_.fail(nullptr);
  }
  buffer_.clear();
}

void CopyIn::write(std::string_view lines) {
  buffer_ += lines;
  // 1u << 20 is 1048576 bytes: a buffer of 1048000 that gains a 600-byte line reaches 1048600 and
  // is sent whole.
  if (buffer_.size() >= (1u << 20)) send();
}

void CopyIn::finish() {
  send();
  open_ = false;
  if (libpq().PQputCopyEnd(c_.c_, nullptr) != 1) c_.fail(nullptr);
  pg_result* r = libpq().PQgetResult(c_.c_);
  // The first result decides. The others are drained before fail throws, leaving the connection
  // ready for the next command.
  const bool ok = r && libpq().PQresultStatus(r) == PGRES_COMMAND_OK;
  while (pg_result* rest = libpq().PQgetResult(c_.c_)) libpq().PQclear(rest);
  if (!ok) c_.fail(r);
  libpq().PQclear(r);
}

// The view given to line is valid only during that call, as its buffer is freed right after. The
// callback must not run statements on this connection while the copy is going on.
void PgConnection::copyOut(const std::string& sql, const std::function<void(std::string_view)>& line) {
  pg_result* r = libpq().PQexec(c_, sql.c_str());
  if (!r || libpq().PQresultStatus(r) != PGRES_COPY_OUT) fail(r);
  libpq().PQclear(r);
  char* buf = nullptr;
  int n;
  try {
    while ((n = libpq().PQgetCopyData(c_, &buf, 0)) > 0) {
      std::string_view l(buf, static_cast<std::size_t>(n));
      if (!l.empty() && l.back() == '\n') l.remove_suffix(1);
      line(l);
      libpq().PQfreemem(buf);
      buf = nullptr;
    }
  } catch (...) {
    // buf is still set if line threw, because it is nulled only after being freed.
    if (buf) libpq().PQfreemem(buf);
    // The rest of the copy is read and dropped, so that the session can go on.
    while (libpq().PQgetCopyData(c_, &buf, 0) > 0) libpq().PQfreemem(buf);
    while (pg_result* rest = libpq().PQgetResult(c_)) libpq().PQclear(rest);
    throw;
  }
  // The loop ends with -1 at the end of the data and -2 on an error. Even after -1 the server may
  // report a failure, so the final result is checked too.
  r = libpq().PQgetResult(c_);
  if (n == -2 || !r || libpq().PQresultStatus(r) != PGRES_COMMAND_OK) {
    while (pg_result* rest = libpq().PQgetResult(c_)) libpq().PQclear(rest);
    fail(r);
  }
  libpq().PQclear(r);
  while (pg_result* rest = libpq().PQgetResult(c_)) libpq().PQclear(rest);
}

PgTransaction::PgTransaction(PgConnection& c, const char* begin) : c_(c) {
  if (c_.snapshot_) {
    // A reading joins the snapshot the routine reads in; a writing ends it first.
    if (std::string_view(begin).find("READ ONLY") != std::string_view::npos) {
      // Nothing is sent to the server. The match is on the exact capitals "READ ONLY" in the begin
      // text.
      joined_ = true;
      return;
    }
    // Otherwise BEGIN would land inside the open read-only transaction, and the writes would be
    // refused.
    c_.endSnapshot();
  }
  c_.exec(begin);
}

PgTransaction::~PgTransaction() {
  if (!open_) return;
  if (joined_) {
    // A failed reading leaves the snapshot's transaction unusable: it ends here.
    c_.endSnapshot(false);
    return;
  }
  // An exception leaving a destructor would end the program, so a failed ROLLBACK is caught.
  try {
    c_.exec("ROLLBACK");
  } catch (const ServerError&) {
    // A lost connection has rolled the transaction back itself.
  }
}

void PgTransaction::commit() {
  // Cleared first, so a COMMIT that throws is not followed by a ROLLBACK. A joined reading sends
  // nothing and leaves the snapshot open for the next one.
  open_ = false;
  if (!joined_) c_.exec("COMMIT");
}

// PQstatus tells what libpq last noticed, so a dropped link may show only after a statement has
// failed.
bool PgConnection::broken() const { return !c_ || libpq().PQstatus(c_) == CONNECTION_BAD; }

bool PgConnection::reconnect() {
  if (!c_) return false;
  libpq().PQreset(c_);
  if (libpq().PQstatus(c_) != CONNECTION_OK) return false;
  // The new session has no open transaction; with the flag left set, the next reading would join a
  // snapshot that is gone.
  snapshot_ = false;
  reconnected_ = true;
  if (onReconnect_) try {
      onReconnect_();
    } catch (const ServerError&) {
      // What the session sets up again is its own business; the connection is back.
    }
  return true;
}

void PgConnection::beginSnapshot() {
  if (snapshot_) return;
  exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  snapshot_ = true;
  exec("SELECT 1");  // the snapshot is taken by the first statement: now, not at the first table

}

void PgConnection::endSnapshot(bool keep) noexcept {
  if (!snapshot_) return;
  // Cleared before the statement, so even if that fails, later transactions begin on their own.
  snapshot_ = false;
  try {
    exec(keep ? "COMMIT" : "ROLLBACK");
  } catch (const ServerError&) {
    // Ended with the connection.
  }
}

std::string withoutCredentials(const std::string& conninfo) {
  char* error = nullptr;
  PQconninfoOption* options = libpq().PQconninfoParse(conninfo.c_str(), &error);
  if (!options) {
    const Text reason = reasonOf(error);
    if (error) libpq().PQfreemem(error);
    throw ServerError(ServerError::Kind::Config,
                      {ru("Строка подключения к серверу не разобрана:"), reason,
                       ru("Пример: host=server port=5432 dbname=zatrax")});
  }
  std::string out;
  // The array ends at a null keyword and lists every parameter libpq knows, so unset ones are
  // skipped. The output follows that order, and a URI comes out as key='value' words too.
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (!o->val || !*o->val) continue;
    const std::string key = o->keyword;
    if (key == "password" || key == "user") continue;
    std::string v;
    for (const char* p = o->val; *p; ++p) {
      // Inside the quotes a backslash or an apostrophe needs a backslash before it: O'Neil becomes
      // 'O\'Neil'.
      if (*p == '\\' || *p == '\'') v += '\\';
      v += *p;
    }
    out += (out.empty() ? "" : " ") + key + "='" + v + "'";
  }
  libpq().PQconninfoFree(options);
  return out;
}

// Inner double quotes are doubled, so a"b becomes "a""b". A quoted name keeps its case, which
// makes Anna and anna two different roles.
std::string quotedName(std::string_view name) {
  std::string q = "\"";
  for (char ch : name) {
    if (ch == '"') q += '"';
    q += ch;
  }
  return q + "\"";
}

}  // namespace zatrax::server
