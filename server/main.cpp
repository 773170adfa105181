// korvex-server: the Finance API server and its operator commands.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.hpp"
#include "app/notify.hpp"
#include "common/log.hpp"
#include "common/time.hpp"
#include "db/database.hpp"
#include "demo/demo.hpp"
#include "http/server.hpp"
#include "modules/auth/password.hpp"
#include "modules/auth/session.hpp"
#include "modules/commerce/import.hpp"

namespace fs = std::filesystem;
using namespace korvex;

namespace {

// Printed to stdout for help and to stderr after each usage error; parseArgs checks options
// against kKnown, not against this text.
constexpr const char* kUsage = R"(korvex-server — the Korvex Finance API server

Usage:
  korvex-server serve   (--data DIR | --db URL) [--listen HOST:PORT] [--static DIR]
                        [--tls-cert FILE --tls-key FILE] [--cors-origin ORIGIN]... [--workers N] [--quiet]
  korvex-server demo    (--data DIR | --db URL) [--password P] [--scale N] [--today YYYY-MM-DD]
  korvex-server migrate (--data DIR | --db URL)

Administration (each with --data DIR or --db URL):
  korvex-server create-enterprise --name NAME
  korvex-server add-user       --company NAME --user NAME [--display-name N] [--email E]
                               [--password P] [--scopes "S1 S2"]
  korvex-server reset-password --company NAME --user NAME [--password P]
  korvex-server issue-ticket   --company NAME --user NAME     (one-time launcher hand-off ticket)
  korvex-server notify         --company NAME [--user NAME] --title T --body B
                               [--severity info|warning|critical] [--category C] [--type T] [--link L]
  korvex-server import-settlement --company NAME [--replace] [--shop NAME]
                               [--encoding utf-8|windows-1252|shift_jis] FILE...
                               (Amazon settlement flat files, each imported whole or not at all)
  korvex-server sso-config     --company NAME --provider feishu|dingtalk|wecom --client-id ID
                               --client-secret-file FILE --authorize-url URL --token-url URL
                               --userinfo-url URL [--enforced true|false]
  korvex-server COMMAND --help

Passwords that are not given are generated and printed once.

Storage: --data DIR keeps an SQLite file (DIR/korvex.db, created on first start);
--db postgresql://user@host/db uses PostgreSQL instead.
)";

// The parsed command line: the command word, each --key value pair as given, the bare file
// arguments and whether help was asked for anywhere.
struct Args {
    std::string command;
    // A multimap because --cors-origin may repeat; flags such as --quiet are stored with an empty
    // value, so only their presence counts.
    std::multimap<std::string, std::string> options;
    std::vector<std::string> files;  // import-settlement's FILE arguments
    bool help = false;

    // nullopt when k is absent; when k was given several times, std::multimap::find may return any
    // one of its values.
    std::optional<std::string> get(const std::string& k) const {
        auto it = options.find(k);
        if (it == options.end()) return std::nullopt;
        return it->second;
    }
    // Every value of k in insertion order through equal_range; empty when k never appeared.
    std::vector<std::string> all(const std::string& k) const {
        std::vector<std::string> out;
        auto [a, b] = options.equal_range(k);
        for (auto it = a; it != b; ++it) out.push_back(it->second);
        return out;
    }
};

// Options each command accepts, written without dashes. A command missing here is unknown, and an
// option missing from its list is a usage error; --help is handled before this check.
const std::map<std::string, std::vector<std::string>> kKnown = {
    {"serve",
     {"data", "db", "listen", "static", "tls-cert", "tls-key", "cors-origin", "workers", "quiet",
      "release-file"}},
    {"demo", {"data", "db", "password", "scale", "today"}},
    {"migrate", {"data", "db"}},
    {"create-enterprise", {"data", "db", "name"}},
    {"add-user", {"data", "db", "company", "user", "display-name", "email", "password", "scopes"}},
    {"reset-password", {"data", "db", "company", "user", "password"}},
    {"issue-ticket", {"data", "db", "company", "user"}},
    {"notify",
     {"data", "db", "company", "user", "title", "body", "severity", "category", "type", "link"}},
    {"import-settlement", {"data", "db", "company", "replace", "shop", "encoding"}},
    {"sso-config",
     {"data", "db", "company", "provider", "client-id", "client-secret-file", "authorize-url",
      "token-url", "userinfo-url", "enforced"}},
};

// Prints the message and the usage text to stderr and exits with status 2, so callers need no
// value after a call.
[[noreturn]] void usageError(const std::string& msg) {
    std::cerr << "korvex-server: " << msg << "\n\n" << kUsage;
    std::exit(2);
}

// Reads argv[1] as the command and the rest as options; bare words are accepted as files only for
// import-settlement. Every problem ends the process through usageError, so the returned Args names
// a known command or asks for help.
Args parseArgs(int argc, char** argv) {
    Args a;
    if (argc < 2) usageError("missing command");
    a.command = argv[1];
    // Help as the command word returns before the lookup in kKnown, and no further argument is
    // read.
    if (a.command == "--help" || a.command == "-h" || a.command == "help") {
        a.help = true;
        return a;
    }
    auto known = kKnown.find(a.command);
    if (known == kKnown.end()) usageError("unknown command '" + a.command + "'");
    for (int i = 2; i < argc; ++i) {
        std::string s = argv[i];
        // Help given after a command only sets the flag; parsing goes on, so a later unknown
        // option still exits with status 2 before any help is shown.
        if (s == "--help" || s == "-h") {
            a.help = true;
            continue;
        }
        // Any word not starting with "--" lands here, including a single-dash word such as -x.
        if (s.rfind("--", 0) != 0) {
            if (a.command != "import-settlement") usageError("unexpected argument '" + s + "'");
            a.files.push_back(s);
            continue;
        }
        std::string key = s.substr(2), value;
        auto eq = key.find('=');
        if (eq != std::string::npos) {
            value = key.substr(eq + 1);
            key = key.substr(0, eq);
        } else if (key != "quiet" && key != "replace") {
            if (i + 1 >= argc) usageError("--" + key + " needs a value");
            value = argv[++i];
        }
        // Checked after the value is consumed, so the message names the option and not its value.
        const auto& allowed = known->second;
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            usageError("unknown option --" + key + " for " + a.command);
        a.options.emplace(key, value);
    }
    return a;
}

// Opens PostgreSQL for --db, or the SQLite file DIR/korvex.db for --data after creating the
// directory; pool is the connection count handed to the database. Only the --data path sets
// settings.dataDir, which later feeds loadSigningKey and the release-file default.
std::unique_ptr<db::Database> openStorage(const Args& a, Settings& settings, unsigned pool) {
    auto url = a.get("db");
    auto data = a.get("data");
    if (url && data) usageError("give either --data or --db, not both");
    // With a URL, settings.dataDir stays empty.
    if (url) return db::Database::open(*url, pool);
    if (!data) usageError("give --data DIR or --db URL");
    fs::create_directories(*data);
    // Replaces the directory's permissions with owner read, write and execute only, even if the
    // directory already existed with wider ones.
    fs::permissions(*data, fs::perms::owner_all, fs::perm_options::replace);
    settings.dataDir = fs::absolute(*data).string();
    return db::openSqlite((fs::path(*data) / "korvex.db").string(), pool);
}

// Accepts only text that std::stoi consumes whole and that lies in [min, max]; "12x", "300" for
// --workers (1 to 256), or text that is no number all end in a usage error. Leading blanks are
// skipped by stoi and counted in used, so " 12" passes.
int parseInt(const std::string& s, const char* what, int min, int max) {
    try {
        size_t used = 0;
        int v = std::stoi(s, &used);
        if (used == s.size() && v >= min && v <= max) return v;
    } catch (...) {
    }
    usageError(std::string(what) + " must be a whole number from " + std::to_string(min) + " to " +
               std::to_string(max));
}

// Opens and migrates storage, turns the options into server config and settings, registers all
// routes and blocks until shutdown. The worker count is settled first because it also sizes the
// database pool.
int cmdServe(const Args& a) {
    Settings settings;
    http::ServerConfig cfg;
    // Handlers mostly wait on the database: two per core keep the cores busy
    // without the switching cost of a large pool (measured on loopback).
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Without --workers, twice the cores clamped to 4..32: 1 core gives 4, 8 cores give 16 and 24
    // cores give 32. hardware_concurrency may report 0, and max with 1 keeps the count at least
    // one.
    cfg.workerThreads = a.get("workers") ? parseInt(*a.get("workers"), "--workers", 1, 256)
                                         : std::clamp(2 * cores, 4u, 32u);
    // The pool gets one connection per worker thread.
    auto dbPtr = openStorage(a, settings, cfg.workerThreads);
    // Migration runs before the server starts, so handlers meet the current schema; the returned
    // version is only logged.
    int version = db::migrate(*dbPtr);
    if (auto listen = a.get("listen")) {
        // Splits at the last colon so IPv6 hosts keep their own colons: "[::1]:8080" gives host
        // "[::1]" and port 8080.
        auto colon = listen->rfind(':');
        if (colon == std::string::npos) usageError("--listen takes HOST:PORT");
        cfg.host = listen->substr(0, colon);
        // When the host starts with '[', its first and last characters are dropped, so "[::1]"
        // becomes "::1".
        if (cfg.host.size() > 2 && cfg.host.front() == '[')
            cfg.host = cfg.host.substr(1, cfg.host.size() - 2);
        // Port 0 passes the range check; the port printed below is the one start() returns, not
        // this value.
        cfg.port = static_cast<uint16_t>(parseInt(listen->substr(colon + 1), "port", 0, 65535));
    }
    // A static directory without index.html is refused at startup with status 2.
    if (auto dir = a.get("static")) {
        if (!fs::is_regular_file(fs::path(*dir) / "index.html"))
            usageError("--static " + *dir + " has no index.html (build the client first)");
        settings.staticDir = *dir;
    }
    // An absent option becomes empty text, which below means plain http and cookies without the
    // secure mark.
    cfg.tlsCertFile = a.get("tls-cert").value_or("");
    cfg.tlsKeyFile = a.get("tls-key").value_or("");
    auto origins = a.all("cors-origin");
    // Any --cors-origin replaces this default list entirely instead of adding to it.
    if (origins.empty()) {
        // The desktop host's own origin and the local development origins.
        origins = {"korvex-app://finance", "http://localhost:5111", "http://127.0.0.1:5111"};
    }
    cfg.corsOrigins.insert(origins.begin(), origins.end());
    cfg.accessLog = !a.get("quiet");
    // Must follow openStorage, which is what sets settings.dataDir; with --db, loadSigningKey
    // receives an empty path.
    settings.signingKey = loadSigningKey(settings.dataDir);
    // Depends only on the certificate option; the key file is not consulted.
    settings.secureCookies = !cfg.tlsCertFile.empty();
    // The app is given the same origin set the server uses for CORS.
    settings.clientOrigins = cfg.corsOrigins;
    // An explicit --release-file wins; otherwise release-train.json in the data directory, and
    // with --db and no option the release file stays unset.
    if (auto rf = a.get("release-file")) {
        settings.releaseFile = *rf;
    } else if (!settings.dataDir.empty()) {
        settings.releaseFile = (fs::path(settings.dataDir) / "release-train.json").string();
    }

    App app{*dbPtr, settings, {}};
    http::Router router;
    registerAllRoutes(router, app);
    http::Server server(cfg, router);
    uint16_t port = server.start();
    std::string scheme = cfg.tlsCertFile.empty() ? "http" : "https";
    std::string host = cfg.host.find(':') != std::string::npos ? "[" + cfg.host + "]" : cfg.host;
    log::info("schema version ", version, ", ",
              app.db.dialect() == db::Dialect::Sqlite ? "SQLite" : "PostgreSQL");
    std::cout << "korvex-server listening on " << scheme << "://" << host << ":" << port
              << std::endl;
    // Blocks; the lines after it run only once the server has shut down.
    server.waitForShutdown();
    log::info("stopped");
    return 0;
}

int cmdDemo(const Args& a) {
    Settings settings;
    auto dbPtr = openStorage(a, settings, 2);
    db::migrate(*dbPtr);
    demo::DemoOptions opts;
    bool generated = !a.get("password");
    opts.password = generated ? auth::randomPassword() : *a.get("password");
    if (opts.password.size() < 8) usageError("--password must have at least 8 characters");
    if (auto s = a.get("scale")) opts.scale = parseInt(*s, "--scale", 1, 10000);
    if (auto t = a.get("today")) {
        // Unreadable text exits with status 2 before demo::load runs.
        opts.today = BusinessDate::parse(*t);
        if (!opts.today) usageError("--today must be a date YYYY-MM-DD");
    }
    auto r = demo::load(*dbPtr, opts);
    // Runs before the already-loaded check, so the file is written on every run that finds it
    // missing, and never over an existing file, so operator edits survive repeated runs.
    if (!settings.dataDir.empty()) {
        // The release train the update badge reads; operators edit this file.
        fs::path rf = fs::path(settings.dataDir) / "release-train.json";
        if (!fs::exists(rf)) {
            std::ofstream(rf) << R"({
  "train": "2026.12",
  "components": [
    {"component": "finance", "componentType": "desktop", "version": "0.1.5", "minVersion": "0.1.0", "enforcement": "recommended"},
    {"component": "korvex-server", "componentType": "service", "version": "0.1.5", "enforcement": "none"}
  ]
}
)";
        }
    }
    // When nothing was created, no password is printed, whether given or generated.
    if (!r.created) {
        std::cout << "demo enterprise \"" << demo::kCompany
                  << "\" is already loaded; nothing changed\n";
        return 0;
    }
    std::cout << "demo enterprise \"" << demo::kCompany << "\" loaded\n"
              << "  company:  " << demo::kCompany << "\n"
              << "  users:    demo, reviewer\n";
    if (generated) std::cout << "  password: " << opts.password << "\n";
    return 0;
}

// An empty value counts as missing, so --name= or a flag-style value is refused with status 2.
std::string require(const Args& a, const char* key) {
    auto v = a.get(key);
    if (!v || v->empty()) usageError(std::string("--") + key + " is required for " + a.command);
    return *v;
}

// Looks the enterprise up by exact name and takes the first row returned; a missing name throws
// runtime_error, which main reports with exit code 1.
int64_t enterpriseId(db::Database& db, const std::string& name) {
    auto r = db.query("SELECT id FROM enterprises WHERE name = ?", {name});
    if (r.rows.empty()) throw std::runtime_error("no enterprise named \"" + name + "\"");
    return r.rows[0].getInt(0);
}

// Usernames are looked up only inside the given enterprise, so the same name in another enterprise
// is not found.
int64_t userId(db::Database& db, int64_t enterprise, const std::string& username) {
    auto r = db.query("SELECT id FROM users WHERE enterprise_id = ? AND username = ?",
                      {enterprise, username});
    if (r.rows.empty()) throw std::runtime_error("no user \"" + username + "\" in that enterprise");
    return r.rows[0].getInt(0);
}

// Sets generated so the caller prints the password only when it was made here; any password
// shorter than 8 characters exits with status 2.
std::string passwordOrGenerated(const Args& a, bool& generated) {
    generated = !a.get("password");
    std::string p = generated ? auth::randomPassword() : *a.get("password");
    if (p.size() < 8) usageError("--password must have at least 8 characters");
    return p;
}

// Runs the remaining operator commands over a single connection after migrating. Name lookups run
// before any write, so an unknown enterprise or user throws with nothing written; each multi-row
// change runs in one db.transaction.
int cmdAdmin(const Args& a) {
    Settings settings;
    auto dbPtr = openStorage(a, settings, 1);
    auto& db = *dbPtr;
    db::migrate(db);
    if (a.command == "create-enterprise") {
        std::string name = require(a, "name");
        db.exec("INSERT INTO enterprises (name, created_at) VALUES (?, ?)", {name, nowMillis()});
        // The new id is read back by name with a second query, not taken from the insert.
        std::cout << "enterprise \"" << name << "\" created (id " << enterpriseId(db, name)
                  << ")\n";
    } else if (a.command == "add-user") {
        int64_t ent = enterpriseId(db, require(a, "company"));
        std::string username = require(a, "user");
        bool generated = false;
        std::string password = passwordOrGenerated(a, generated);
        std::string hash = auth::hashPassword(password);
        // Scopes are space-separated; without --scopes the user gets launcher:finance:read,
        // finance:read and finance:write, but not finance:review.
        std::string scopes =
            a.get("scopes").value_or("launcher:finance:read finance:read finance:write");
        // User and membership are written together, the membership using the id that the user
        // insert returns.
        db.transaction([&](db::Connection& c) {
            int64_t id = c.insert(
                "INSERT INTO users (enterprise_id, username, display_name, email, password_hash, "
                "created_at)"
                " VALUES (?, ?, ?, ?, ?, ?)",
                {ent, username, a.get("display-name").value_or(username),
                 a.get("email") ? db::Value(*a.get("email")) : db::null(), hash, nowMillis()});
            c.exec("INSERT INTO memberships (enterprise_id, user_id, scopes) VALUES (?, ?, ?)",
                   {ent, id, scopes});
        });
        std::cout << "user \"" << username << "\" added\n";
        if (generated) std::cout << "  password: " << password << "\n";
    } else if (a.command == "reset-password") {
        int64_t ent = enterpriseId(db, require(a, "company"));
        // Both lookups run before a password is generated, so an unknown user exits without a
        // password being printed.
        int64_t uid = userId(db, ent, require(a, "user"));
        bool generated = false;
        std::string password = passwordOrGenerated(a, generated);
        std::string hash = auth::hashPassword(password);
        db.transaction([&](db::Connection& c) {
            c.exec("UPDATE users SET password_hash = ? WHERE id = ?", {hash, uid});
            // Every session of the user ends with the old password.
            c.exec(
                "UPDATE auth_sessions SET revoked_at = ? WHERE user_id = ? AND revoked_at IS NULL",
                {nowMillis(), uid});
        });
        std::cout << "password reset; the user's sessions are signed out\n";
        if (generated) std::cout << "  password: " << password << "\n";
    } else if (a.command == "issue-ticket") {
        int64_t ent = enterpriseId(db, require(a, "company"));
        int64_t uid = userId(db, ent, require(a, "user"));
        std::string ticket;
        db.transaction(
            [&](db::Connection& c) { ticket = auth::issueTicket(c, "handoff", uid, ent, 120); });
        // Only the ticket goes to stdout, on one line.
        std::cout << ticket << "\n";
    } else if (a.command == "notify") {
        int64_t ent = enterpriseId(db, require(a, "company"));
        NotificationInput n;
        n.enterpriseId = ent;
        n.title = require(a, "title");
        n.body = require(a, "body");
        n.severity = a.get("severity").value_or("info");
        n.category = a.get("category").value_or("finance");
        // Type defaults to the category, so --category billing alone also sets type billing;
        // severity defaults to info and category to finance.
        n.type = a.get("type").value_or(n.category);
        // Without --link, data stays as NotificationInput leaves it.
        if (auto link = a.get("link")) n.data["link"] = *link;
        std::vector<int64_t> users;
        // With --user, one user; otherwise every member listed in memberships, and an enterprise
        // without members prints 0 user(s).
        if (auto u = a.get("user")) {
            users.push_back(userId(db, ent, *u));
        } else {
            for (const auto& row :
                 db.query("SELECT user_id FROM memberships WHERE enterprise_id = ?", {ent}).rows)
                users.push_back(row.getInt(0));
        }
        // One raise per user inside a single transaction, reusing n with only userId changed
        // between calls.
        db.transaction([&](db::Connection& c) {
            for (int64_t uid : users) {
                n.userId = uid;
                raiseNotification(c, n);
            }
        });
        std::cout << "notification raised for " << users.size() << " user(s)\n";
    } else if (a.command == "sso-config") {
        int64_t ent = enterpriseId(db, require(a, "company"));
        std::ifstream in(require(a, "client-secret-file"));
        std::string secret;
        // Only the first line of the file is used; an unreadable file or an empty first line
        // throws, which main reports with exit code 1.
        if (!in || !std::getline(in, secret) || secret.empty())
            throw std::runtime_error("cannot read the client secret from --client-secret-file");
        // With --db, settings.dataDir is empty here, and that empty path is what loadSigningKey
        // receives.
        std::string key = loadSigningKey(settings.dataDir);
        // Absent means false; any other word than exactly true or false is a usage error.
        std::string enforced = a.get("enforced").value_or("false");
        if (enforced != "true" && enforced != "false") usageError("--enforced takes true or false");
        db.transaction([&](db::Connection& c) {
            // require() runs inside the transaction, so a missing --provider or another required
            // option exits with status 2 from within it.
            auth::configureSso(c, key, ent, require(a, "provider"), enforced == "true",
                               require(a, "client-id"), secret, require(a, "authorize-url"),
                               require(a, "token-url"), require(a, "userinfo-url"));
        });
        // The provider is read again with get; require above has already shown it is present.
        std::cout << "single sign-on through " << *a.get("provider") << " configured\n";
    }
    return 0;
}

// Imports Amazon settlement files, each in its own transaction, and reports
// each: imported, already imported or refused (with the reasons). Exit code 1
// when any file was refused.
int cmdImportSettlement(const Args& a) {
    // Checked before storage is opened, so a call without files touches no database.
    if (a.files.empty()) usageError("give the settlement files to import");
    Settings settings;
    auto dbPtr = openStorage(a, settings, 1);
    auto& db = *dbPtr;
    db::migrate(db);
    int64_t ent = enterpriseId(db, require(a, "company"));
    commerce::ImportOptions opt;
    // --replace alone, or with any value but "false", turns replacing on; --replace=false turns it
    // off.
    opt.replace = a.get("replace").has_value() && a.get("replace") != "false";
    auto enc = commerce::encodingNamed(a.get("encoding").value_or(""));
    if (!enc) usageError("--encoding takes utf-8, windows-1252 or shift_jis");
    opt.encoding = *enc;
    opt.shop = a.get("shop").value_or("");
    // Progress is drawn only when stderr is a terminal, so redirected output gets no
    // carriage-return lines.
    bool terminal = isatty(2) != 0;
    int refused = 0;
    // opt is reused for each file, so sourceName and progress are overwritten on each pass.
    for (const auto& file : a.files) {
        std::ifstream in(file, std::ios::binary);
        // An unopenable file counts as refused, and the remaining files are still tried.
        if (!in) {
            std::cout << file << ": refused\n  cannot open the file\n";
            ++refused;
            continue;
        }
        opt.sourceName = fs::path(file).filename().string();
        if (terminal)
            opt.progress = [&](int64_t lines) {
                std::cerr << "\r" << file << ": " << lines << " lines read" << std::flush;
            };
        auto r = commerce::importSettlement(db, ent, in, opt);
        // "\r" then ESC[K returns to the line start and clears the progress text before the status
        // line is printed.
        if (terminal) std::cerr << "\r\033[K" << std::flush;
        std::cout << file << ": " << commerce::statusText(r.status) << "\n";
        // The details line appears only when a settlement reference was read; an empty marketplace
        // prints as "?".
        if (!r.settlementRef.empty())
            std::cout << "  settlement " << r.settlementRef << ", marketplace "
                      << (r.marketplace.empty() ? "?" : r.marketplace) << ", currency "
                      << r.currency << ", " << r.rows << " rows, total " << r.total.toString()
                      << " (" << r.encoding << ")\n";
        if (r.otherLines > 0)
            std::cout << "  " << r.otherLines << " rows of unknown kind counted as other\n";
        for (const auto& p : r.problems) std::cout << "  " << p << "\n";
        // problems may list fewer than problemCount; with 25 problems and 10 listed, the line
        // reads "... 15 more problems".
        if (r.problemCount > int64_t(r.problems.size()))
            std::cout << "  ... " << r.problemCount - int64_t(r.problems.size())
                      << " more problems\n";
        if (r.status == commerce::ImportStatus::Refused) ++refused;
    }
    return refused > 0 ? 1 : 0;
}

// Only migrates and prints the resulting schema version.
int cmdMigrate(const Args& a) {
    Settings settings;
    auto dbPtr = openStorage(a, settings, 1);
    std::cout << "schema version " << db::migrate(*dbPtr) << "\n";
    return 0;
}

}  // namespace

// Parsing comes first, so usage errors exit with 2 before any storage is opened, and help wins
// over the command. Exceptions from a command become exit code 1.
int main(int argc, char** argv) {
    Args a = parseArgs(argc, argv);
    if (a.help) {
        std::cout << kUsage;
        return 0;
    }
    try {
        if (a.command == "serve") return cmdServe(a);
        if (a.command == "demo") return cmdDemo(a);
        if (a.command == "migrate") return cmdMigrate(a);
        if (a.command == "import-settlement") return cmdImportSettlement(a);
        // Every other command in kKnown is an administration command that cmdAdmin handles.
        return cmdAdmin(a);
    } catch (const db::DbError& e) {
        std::cerr << "korvex-server: database error: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "korvex-server: " << e.what() << "\n";
        return 1;
    }
    return 2;
}
