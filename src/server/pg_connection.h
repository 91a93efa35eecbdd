#pragma once
// One session with the PostgreSQL server, through libpq. Every failure comes out as a
// ServerError with the Russian lines the user reads, naming the server.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp866.h"
#include "server/server_error.h"

struct pg_conn;
struct pg_result;

namespace zatrax::server {

/// A user's own login, typed at start (UTF-8). Never stored.
struct Login {
  std::string user;
  std::string password;
};

class PgResult {
 public:
  explicit PgResult(pg_result* r) : r_(r) {}
  PgResult(PgResult&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  PgResult& operator=(PgResult&&) = delete;
  ~PgResult();
  int rows() const;
  int columns() const;
  bool isNull(int row, int column) const;
  /// The value as the server sends it in text form (UTF-8).
  std::string_view value(int row, int column) const;

 private:
  pg_result* r_;
};

class PgConnection {
 public:
  /// Connects with `conninfo` (key=value words or a postgresql:// URI); `login`, when
  /// given, stands for its user and password. Throws ServerError: PasswordNeeded, Login
  /// or Unreachable.
  explicit PgConnection(const std::string& conninfo, const std::optional<Login>& login = std::nullopt);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  /// Several statements without parameters, one after another. Throws ServerError.
  void execScript(const std::string& sql);
  /// One statement with text parameters $1, $2, ... (nullopt: NULL). Throws ServerError.
  PgResult exec(const std::string& sql, const std::vector<std::optional<std::string>>& params = {});
  /// COPY ... TO STDOUT: every line, without its "\n". Throws ServerError.
  void copyOut(const std::string& sql, const std::function<void(std::string_view)>& line);

  /// The server as messages name it: "host:port/dbname" (CP866).
  const platform::Text& name() const { return name_; }
  /// The login the server knows this session by.
  std::string user() const;
  /// `text` as an SQL string literal, quoted as the server needs.
  std::string literal(const std::string& text) const;
  /// The password hashed as the server keeps it, for ALTER ROLE ... PASSWORD.
  std::string encryptedPassword(const std::string& password, const std::string& login);

  /// Whether the connection broke (a server restarted, a network gone).
  bool broken() const;
  /// Connects again as before, after it broke. What the server kept of the session
  /// (holds, the snapshot) is gone; `onReconnect` is called to set up what it needs.
  /// False when the server still cannot be reached.
  bool reconnect();
  void setOnReconnect(std::function<void()> f) { onReconnect_ = std::move(f); }
  /// Whether it connected again since this was last asked (the user is to be told).
  bool takeReconnected() { return std::exchange(reconnected_, false); }

  /// From now on every reading transaction (BEGIN ... READ ONLY) reads in one snapshot of
  /// the server, so that a routine reading several tables sees them all at one moment,
  /// never half of a move. The first writing transaction ends it. Throws ServerError.
  void beginSnapshot();
  /// Ends the snapshot, if one is open (rolled back when not `keep`).
  void endSnapshot(bool keep = true) noexcept;
  bool inSnapshot() const { return snapshot_; }

 private:
  friend class CopyIn;
  friend class PgTransaction;
  [[noreturn]] void fail(pg_result* r, std::string_view what = {});
  pg_conn* c_ = nullptr;
  platform::Text name_;
  bool snapshot_ = false;
  std::function<void()> onReconnect_;
  bool reconnected_ = false;
};

/// COPY ... FROM STDIN, fed in lines of the text format (each ending in "\n"). Not
/// finished, it is abandoned: the server takes none of its rows.
class CopyIn {
 public:
  /// Throws ServerError.
  CopyIn(PgConnection& c, const std::string& sql);
  ~CopyIn();
  CopyIn(const CopyIn&) = delete;
  CopyIn& operator=(const CopyIn&) = delete;
  /// Buffers and sends in large pieces. Throws ServerError.
  void write(std::string_view lines);
  /// Ends the copy; the server's refusal of a row comes here. Throws ServerError.
  void finish();

 private:
  void send();
  PgConnection& c_;
  std::string buffer_;
  bool open_ = true;
};

/// A transaction, rolled back unless committed (a thrown error leaves nothing behind).
/// Inside the connection's snapshot a reading one is part of it.
class PgTransaction {
 public:
  explicit PgTransaction(PgConnection& c, const char* begin = "BEGIN");
  ~PgTransaction();
  PgTransaction(const PgTransaction&) = delete;
  PgTransaction& operator=(const PgTransaction&) = delete;
  void commit();

 private:
  PgConnection& c_;
  bool open_ = true;
  bool joined_ = false;  // inside the connection's snapshot, which it neither begins nor ends
};

/// A connection string's words without the password and the user, so that what is
/// written into a program folder holds no secret and every user logs in as themselves.
/// Throws ServerError(Config) when it is no connection string.
std::string withoutCredentials(const std::string& conninfo);

/// `name` quoted as an SQL identifier.
std::string quotedName(std::string_view name);

}  // namespace zatrax::server
