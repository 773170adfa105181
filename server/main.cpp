// korvex-server: the Finance API server and its operator commands.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "common/log.hpp"
#include "db/database.hpp"
#include "demo/demo.hpp"
#include "http/server.hpp"
#include "modules/auth/password.hpp"

namespace fs = std::filesystem;
using namespace korvex;

namespace {

constexpr const char* kUsage = R"(korvex-server — the Korvex Finance API server

Usage:
  korvex-server serve   (--data DIR | --db URL) [--listen HOST:PORT] [--static DIR]
                        [--tls-cert FILE --tls-key FILE] [--cors-origin ORIGIN]... [--workers N] [--quiet]
  korvex-server demo    (--data DIR | --db URL) [--password P] [--scale N]
  korvex-server migrate (--data DIR | --db URL)
  korvex-server COMMAND --help

Storage: --data DIR keeps an SQLite file (DIR/korvex.db, created on first start);
--db postgresql://user@host/db uses PostgreSQL instead.
)";

struct Args {
    std::string command;
    std::multimap<std::string, std::string> options;
    bool help = false;

    std::optional<std::string> get(const std::string& k) const {
        auto it = options.find(k);
        if (it == options.end()) return std::nullopt;
        return it->second;
    }
    std::vector<std::string> all(const std::string& k) const {
        std::vector<std::string> out;
        auto [a, b] = options.equal_range(k);
        for (auto it = a; it != b; ++it) out.push_back(it->second);
        return out;
    }
};

const std::map<std::string, std::vector<std::string>> kKnown = {
    {"serve",
     {"data", "db", "listen", "static", "tls-cert", "tls-key", "cors-origin", "workers", "quiet"}},
    {"demo", {"data", "db", "password", "scale"}},
    {"migrate", {"data", "db"}},
};

[[noreturn]] void usageError(const std::string& msg) {
    std::cerr << "korvex-server: " << msg << "\n\n" << kUsage;
    std::exit(2);
}

Args parseArgs(int argc, char** argv) {
    Args a;
    if (argc < 2) usageError("missing command");
    a.command = argv[1];
    if (a.command == "--help" || a.command == "-h" || a.command == "help") {
        a.help = true;
        return a;
    }
    auto known = kKnown.find(a.command);
    if (known == kKnown.end()) usageError("unknown command '" + a.command + "'");
    for (int i = 2; i < argc; ++i) {
        std::string s = argv[i];
        if (s == "--help" || s == "-h") {
            a.help = true;
            continue;
        }
        if (s.rfind("--", 0) != 0) usageError("unexpected argument '" + s + "'");
        std::string key = s.substr(2), value;
        auto eq = key.find('=');
        if (eq != std::string::npos) {
            value = key.substr(eq + 1);
            key = key.substr(0, eq);
        } else if (key != "quiet") {
            if (i + 1 >= argc) usageError("--" + key + " needs a value");
            value = argv[++i];
        }
        const auto& allowed = known->second;
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            usageError("unknown option --" + key + " for " + a.command);
        a.options.emplace(key, value);
    }
    return a;
}

std::unique_ptr<db::Database> openStorage(const Args& a, Settings& settings, unsigned pool) {
    auto url = a.get("db");
    auto data = a.get("data");
    if (url && data) usageError("give either --data or --db, not both");
    if (url) return db::Database::open(*url, pool);
    if (!data) usageError("give --data DIR or --db URL");
    fs::create_directories(*data);
    fs::permissions(*data, fs::perms::owner_all, fs::perm_options::replace);
    settings.dataDir = fs::absolute(*data).string();
    return db::openSqlite((fs::path(*data) / "korvex.db").string(), pool);
}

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

int cmdServe(const Args& a) {
    Settings settings;
    http::ServerConfig cfg;
    cfg.workerThreads = a.get("workers") ? parseInt(*a.get("workers"), "--workers", 1, 256) : 8;
    auto dbPtr = openStorage(a, settings, cfg.workerThreads);
    int version = db::migrate(*dbPtr);
    if (auto listen = a.get("listen")) {
        auto colon = listen->rfind(':');
        if (colon == std::string::npos) usageError("--listen takes HOST:PORT");
        cfg.host = listen->substr(0, colon);
        if (cfg.host.size() > 2 && cfg.host.front() == '[')
            cfg.host = cfg.host.substr(1, cfg.host.size() - 2);
        cfg.port = static_cast<uint16_t>(parseInt(listen->substr(colon + 1), "port", 0, 65535));
    }
    if (auto dir = a.get("static")) {
        if (!fs::is_regular_file(fs::path(*dir) / "index.html"))
            usageError("--static " + *dir + " has no index.html (build the client first)");
        settings.staticDir = *dir;
    }
    cfg.tlsCertFile = a.get("tls-cert").value_or("");
    cfg.tlsKeyFile = a.get("tls-key").value_or("");
    auto origins = a.all("cors-origin");
    if (origins.empty()) {
        // The desktop host's own origin and the local development origins.
        origins = {"korvex-app://finance", "http://localhost:5111", "http://127.0.0.1:5111"};
    }
    cfg.corsOrigins.insert(origins.begin(), origins.end());
    cfg.accessLog = !a.get("quiet");
    settings.signingKey = loadSigningKey(settings.dataDir);
    settings.secureCookies = !cfg.tlsCertFile.empty();

    App app{*dbPtr, settings};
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
    auto r = demo::load(*dbPtr, opts);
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

int cmdMigrate(const Args& a) {
    Settings settings;
    auto dbPtr = openStorage(a, settings, 1);
    std::cout << "schema version " << db::migrate(*dbPtr) << "\n";
    return 0;
}

}  // namespace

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
    } catch (const db::DbError& e) {
        std::cerr << "korvex-server: database error: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "korvex-server: " << e.what() << "\n";
        return 1;
    }
    return 2;
}
