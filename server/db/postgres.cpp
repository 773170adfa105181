// PostgreSQL driver over libpq. Statements use the same "?" placeholders as
// SQLite; they are rewritten to $n outside quoted text and identifiers.
#include <libpq-fe.h>

#include <charconv>
#include <map>

#include "db/pool.hpp"

namespace korvex::db {

// Rewrites each "?" outside single or double quotes to $1, $2, ... in order. A quote closes on the
// same character, so a doubled '' closes and reopens at once: "name = 'it''s?' AND id = ?" keeps
// the inner "?" and gives "id = $1".
std::string toPostgresPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    char quote = 0;
    for (char c : sql) {
        if (quote) {
            out.push_back(c);
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out.push_back(c);
        } else if (c == '?') {
            out += '$' + std::to_string(++n);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

namespace {

// Wraps one libpq connection. A failed connect throws with code "connection", which is the code
// the pool treats as a broken connection.
class PgConnection : public Connection {
  public:
    explicit PgConnection(const std::string& url) {
        conn_ = PQconnectdb(url.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            std::string msg = PQerrorMessage(conn_);
            PQfinish(conn_);
            conn_ = nullptr;
            throw DbError("cannot connect to PostgreSQL: " + msg, "", "connection");
        }
        // Server notices are dropped instead of reaching libpq's default handler, which prints
        // them.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        exec("SET client_min_messages = warning", {});
    }
    ~PgConnection() override {
        if (conn_) PQfinish(conn_);
    }

    Dialect dialect() const override { return Dialect::Postgres; }

    // Values arrive as text and are converted by column type OID: 20, 21 and 23 to int64_t, 16 to
    // 1 or 0, 700 and 701 to double, and NULL to monostate. Any other type, numeric included, is
    // kept as the raw string. All rows share one column-name vector.
    Result query(std::string_view sql, const std::vector<Value>& params) override {
        PGresult* res = run(sql, params);
        Result r;
        int ncol = PQnfields(res), nrow = PQntuples(res);
        auto cols = std::make_shared<std::vector<std::string>>();
        std::vector<Oid> types;
        for (int i = 0; i < ncol; ++i) {
            cols->emplace_back(PQfname(res, i));
            types.push_back(PQftype(res, i));
        }
        r.rows.reserve(nrow);
        for (int row = 0; row < nrow; ++row) {
            std::vector<Value> values;
            values.reserve(ncol);
            for (int i = 0; i < ncol; ++i) {
                if (PQgetisnull(res, row, i)) {
                    values.emplace_back(std::monostate{});
                    continue;
                }
                const char* v = PQgetvalue(res, row, i);
                int len = PQgetlength(res, row, i);
                switch (types[i]) {
                    case 20:
                    case 21:
                    case 23: {  // int8, int2, int4
                        int64_t x = 0;
                        // Text that from_chars cannot parse leaves x at 0.
                        std::from_chars(v, v + len, x);
                        values.emplace_back(x);
                        break;
                    }
                    case 16:
                        values.emplace_back(static_cast<int64_t>(v[0] == 't'));
                        break;  // bool
                    case 700:
                    case 701:
                        values.emplace_back(std::strtod(v, nullptr));
                        break;
                    default:
                        values.emplace_back(std::string(v, static_cast<size_t>(len)));
                }
            }
            r.rows.emplace_back(cols, std::move(values));
        }
        r.columns = *cols;
        // PQcmdTuples gives the row count from the command tag, for SELECT as well; an empty tag
        // counts as 0.
        r.affected = affectedRows(res);
        PQclear(res);
        return r;
    }

    int64_t exec(std::string_view sql, const std::vector<Value>& params) override {
        PGresult* res = run(sql, params);
        int64_t n = affectedRows(res);
        PQclear(res);
        return n;
    }

    // Appends " RETURNING id" unless "RETURNING" appears anywhere in the text, so the table needs
    // an id column. Returns the first column of the first row, or 0 when no row comes back.
    int64_t insert(std::string_view sql, const std::vector<Value>& params) override {
        std::string text(sql);
        if (text.find("RETURNING") == std::string::npos) text += " RETURNING id";
        Result r = query(text, params);
        return r.rows.empty() ? 0 : r.rows.front().getInt(0);
    }

    // PQexec without parameters runs several semicolon-separated statements and skips the "?"
    // rewriting, so a script may contain literal question marks.
    void execScript(std::string_view sql) override {
        std::string text(sql);
        PGresult* res = PQexec(conn_, text.c_str());
        check(res, text);
        PQclear(res);
    }

    // A read transaction sees one snapshot for all its statements (as a
    // SQLite read transaction does): a report that reads the chart, then the
    // balances, never mixes states from before and after a posting between
    // them. Write transactions keep READ COMMITTED and lock what they change.
    void begin(bool write) override {
        exec(write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {});
    }
    void commit() override { exec("COMMIT", {}); }
    // ROLLBACK is sent only while a transaction is open or failed, so calling rollback after a
    // COMMIT or a failed BEGIN does nothing.
    void rollback() override {
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE) exec("ROLLBACK", {});
    }

  private:
    // Every parameter is sent as text: integers via to_string, doubles via to_chars in shortest
    // round-trip form, and NULL as a null pointer. storage keeps the strings alive until
    // PQexecParams returns.
    PGresult* run(std::string_view sql, const std::vector<Value>& params) {
        std::string text = toPostgresPlaceholders(sql);
        std::vector<std::string> storage(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            const Value& v = params[i];
            if (std::holds_alternative<std::monostate>(v)) continue;
            if (auto p = std::get_if<int64_t>(&v))
                storage[i] = std::to_string(*p);
            else if (auto p = std::get_if<double>(&v)) {
                char buf[64];
                auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *p);
                storage[i].assign(buf, end);
            } else
                storage[i] = std::get<std::string>(v);
            values[i] = storage[i].c_str();
        }
        // A null type array lets the server infer each parameter's type; the final 0 asks for text
        // results, which query parses.
        PGresult* res = PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr,
                                     values.data(), nullptr, nullptr, 0);
        check(res, text);
        return res;
    }

    // On failure the code is the SQLSTATE when one is present, else "connection" if the link is
    // down, else "unknown". The result is cleared before throwing, so callers free it only on
    // success.
    void check(PGresult* res, const std::string& sql) {
        auto status = PQresultStatus(res);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
        std::string code =
            state ? state : (PQstatus(conn_) == CONNECTION_OK ? "unknown" : "connection");
        std::string msg = res ? PQresultErrorMessage(res) : PQerrorMessage(conn_);
        if (res) PQclear(res);
        throw DbError(msg, sql, code);
    }

    static int64_t affectedRows(PGresult* res) {
        const char* n = PQcmdTuples(res);
        return (n && *n) ? std::strtoll(n, nullptr, 10) : 0;
    }

    PGconn* conn_ = nullptr;
};

}  // namespace

// Each pooled connection is opened with the same URL.
std::unique_ptr<Database> openPostgres(const std::string& url, unsigned poolSize) {
    return std::make_unique<PooledDatabase>(
        Dialect::Postgres, [url] { return std::make_unique<PgConnection>(url); }, poolSize);
}

}  // namespace korvex::db
