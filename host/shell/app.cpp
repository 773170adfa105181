/*
 * Builds and tears down the host: a web-engine profile with a scheme handler for the packed client
 * files, a page that tells trusted origins apart, and the bridge object on a web channel. It also
 * sets up download and print helpers, deep-link intake and a session watcher. The constructor
 * wires these together through lambdas that capture raw pointers owned by Impl or by Qt parents,
 * so the destructor deletes them in a fixed order. start loads the page, starts the window, then
 * the watcher and the start links. onSecondStart sends a later launch's arguments through the same
 * intake.
 */
#include "app.h"

#include <QFile>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include "app_identity.h"
#include "bridge.h"
#include "client_files.h"
#include "commands.h"
#include "downloads.h"
#include "links.h"
#include "logging.h"
#include "main_window.h"
#include "printing.h"
#include "session_store.h"
#include "session_watch.h"

namespace korvex::host {

namespace {

QString originOf(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return {};
    QString origin = url.scheme() + QStringLiteral("://") + url.host();
    if (url.port() != -1) origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

// Returns an empty string when the resource cannot be opened.
QString readResource(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Serialising through the JSON library yields a double-quoted, escaped literal that can be placed
// straight into the bootstrap script.
QString jsString(const QString& s) {
    return QString::fromStdString(Json(s.toStdString()).dump());
}

// The page of the main window: knows the trusted origin (the client's own)
// and hands new-window links to the external-address opener.
//
// The bridge's channel stays attached whatever the page shows: every call is
// checked against the origin of the page the main frame shows, and a page of
// another origin is refused at once. Taking the channel away while another
// origin loads would leave the client's page without answers whenever that
// navigation does not complete (a 204 reply, a download).
class HostPage : public QWebEnginePage {
  public:
    HostPage(QWebEngineProfile* profile, QString trustedOrigin, QObject* parent)
        : QWebEnginePage(profile, parent), trustedOrigin_(std::move(trustedOrigin)) {
        // New-window requests never open inside the host; their URL goes to the external opener,
        // which drops anything other than http(s), mailto or tel.
        connect(this, &QWebEnginePage::newWindowRequested, this,
                [](QWebEngineNewWindowRequest& request) {
                    openExternalAddress(request.requestedUrl().toString(QUrl::FullyEncoded));
                });
    }

    // An exact string match: scheme, host and port must all agree, so the same host on another
    // port is untrusted.
    bool isTrusted(const QUrl& url) const { return originOf(url) == trustedOrigin_; }
    bool showsTrustedPage() const { return isTrusted(url()); }

  private:
    QString trustedOrigin_;
};

}  // namespace

// Index 1 onward skips the program path. Either the flag or a non-empty environment URL turns
// development mode on, and an environment URL takes precedence over the localhost default.
HostOptions hostOptionsFrom(std::vector<std::string> launchArgs) {
    HostOptions options;
    const QByteArray envUrl = qgetenv("KORVEX_DEV_URL");
    bool dev = !envUrl.isEmpty();
    for (size_t i = 1; i < launchArgs.size(); ++i) {
        if (launchArgs[i] == "--dev") dev = true;
    }
    if (dev) {
        options.devUrl =
            envUrl.isEmpty()
                ? QUrl(QStringLiteral("http://localhost:%1/").arg(identity::kDevServerPort))
                : QUrl(QString::fromUtf8(envUrl));
    }
    options.launchArgs = std::move(launchArgs);
    return options;
}

// Name of deep-link delivery's new-links event on the bridge.
constexpr char kDeepLinkEvent[] = "deep-link-opened";

// Members initialise in declaration order. options must therefore come before deepLinks and
// commands, which read options.launchArgs, and store and queues must come before commands, which
// is built from them.
struct HostApp::Impl {
    HostOptions options;
    QString trustedOrigin;
    DeepLinkDelivery deepLinks;
    PendingQueues queues;
    SessionStore store;
    HostCommands commands;
    std::unique_ptr<LinkIntake> intake;
    std::unique_ptr<SessionWatcher> watcher;
    QWebEngineProfile* profile = nullptr;
    QWebChannel* channel = nullptr;
    HostBridge* bridge = nullptr;
    HostPage* page = nullptr;
    DownloadKeeper* downloads = nullptr;
    PagePrinter* printer = nullptr;
    std::unique_ptr<MainWindow> window;

    explicit Impl(HostOptions o)
        : options(std::move(o)),
          deepLinks(options.launchArgs),
          commands(options.launchArgs, store, queues) {}
};

HostApp::HostApp(HostOptions options, QObject* parent)
    : QObject(parent), d_(std::make_unique<Impl>(std::move(options))) {
    // In development the dev URL's origin is trusted, otherwise the packed client's fixed origin.
    // The page, bridge and bootstrap script all compare against this value.
    const bool dev = !d_->options.devUrl.isEmpty();
    d_->trustedOrigin =
        dev ? originOf(d_->options.devUrl) : QString::fromLatin1(identity::kAppOrigin);

    // The scheme handler is installed on the profile before any page of it loads, so the start URL
    // can be served.
    d_->profile = new QWebEngineProfile(QStringLiteral("korvex-finance"), this);
    d_->profile->installUrlSchemeHandler(identity::kAppScheme, new ClientFileHandler(this));

    d_->window = std::make_unique<MainWindow>();
    d_->channel = new QWebChannel(this);
    d_->page = new HostPage(d_->profile, d_->trustedOrigin, d_->window->view());
    HostPage* page = d_->page;
    DeepLinkDelivery* deepLinks = &d_->deepLinks;
    Impl* impl = d_.get();
    // The lambdas capture raw pointers into Impl and stay valid because the destructor deletes the
    // bridge first. The folder lambda checks impl->downloads, which is still null at this point
    // and is reset to null on teardown.
    d_->bridge = new HostBridge(
        d_->commands, [deepLinks] { return deepLinks->currentLinksJson(); },
        [page] { return page->showsTrustedPage(); },
        [impl](quint32 id) { return impl->downloads && impl->downloads->openFolder(id); }, this);

    HostBridge* bridge = d_->bridge;
    d_->downloads = new DownloadKeeper(
        d_->profile, page, [page](const QUrl& url) { return page->isTrusted(url); },
        [bridge](const Json& payload) {
            bridge->sendEvent(QLatin1String(kDownloadEvent), payload);
        },
        this);
    d_->printer = new PagePrinter(
        d_->window->view(),
        [bridge](const Json& payload) { bridge->sendEvent(QLatin1String(kPrintEvent), payload); },
        this);
    // The QPointer plus a queued call lets bringForward be requested from any thread; it does
    // nothing once the window is gone.
    QPointer<MainWindow> window(d_->window.get());
    IntakeSink sink;
    sink.emit = [bridge](const std::string& event, const Json& payload) {
        bridge->sendEvent(QString::fromStdString(event), payload);
    };
    sink.bringForward = [window] {
        QMetaObject::invokeMethod(
            window,
            [window] {
                if (window) window->bringForward();
            },
            Qt::QueuedConnection);
    };
    // The intake is built only after the bridge exists, because its sink sends through the bridge.
    d_->intake = std::make_unique<LinkIntake>(d_->queues, std::move(sink));
    d_->channel->registerObject(QStringLiteral("korvexBridge"), d_->bridge);

    QString bootstrap = readResource(QStringLiteral(":/korvex/bridge_bootstrap.js"));
    // Quoted placeholders are replaced, quotes included, by JSON string literals, so the inserted
    // text arrives escaped; the scheme placeholder is replaced bare.
    bootstrap.replace(QStringLiteral("'@KORVEX_TRUSTED_ORIGIN@'"), jsString(d_->trustedOrigin));
    bootstrap.replace(QStringLiteral("@KORVEX_APP_SCHEME@"), QLatin1String(identity::kAppScheme));
    bootstrap.replace(QStringLiteral("'@KORVEX_DEEP_LINK_EVENT@'"),
                      jsString(QLatin1String(kDeepLinkEvent)));
    bootstrap.replace(QStringLiteral("'@KORVEX_DOWNLOAD_EVENT@'"),
                      jsString(QLatin1String(kDownloadEvent)));
    bootstrap.replace(QStringLiteral("'@KORVEX_PRINT_EVENT@'"),
                      jsString(QLatin1String(kPrintEvent)));
    // Runs at document creation, in the main world and the main frame only, so the channel library
    // and bootstrap exist before page scripts run; subframes get neither.
    QWebEngineScript script;
    script.setName(QStringLiteral("korvex-bridge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
                         QStringLiteral("\n") + bootstrap);
    page->scripts().insert(script);
    page->setWebChannel(d_->channel);
    d_->window->view()->setPage(page);
}

HostApp::~HostApp() {
    // Stop what reaches the bridge from other threads, then the bridge (it
    // waits for running commands), then the page before its profile.
    if (d_->watcher) d_->watcher->stop();
    delete d_->printer;
    d_->printer = nullptr;
    delete d_->downloads;
    d_->downloads = nullptr;
    delete d_->bridge;
    d_->bridge = nullptr;
    // Detaching the page from the view lets the page be deleted while the view still lives;
    // window.reset then destroys the view.
    if (d_->window) d_->window->view()->setPage(nullptr);
    delete d_->page;
    d_->window.reset();
}

bool HostApp::start(QString* error) {
    const QUrl startUrl =
        d_->options.devUrl.isEmpty()
            ? QUrl(QString::fromLatin1(identity::kAppOrigin) + QLatin1String(identity::kStartPath))
            : d_->options.devUrl;
    // The load is issued before window start-up. If start-up fails, start returns false without
    // starting the watcher or taking in start links.
    d_->page->load(startUrl);
    if (!d_->window->startUp(error)) return false;

    HostBridge* bridge = d_->bridge;
    // Created only after the window starts. Its events go through sendEvent, which queues them
    // onto the bridge's thread.
    d_->watcher = std::make_unique<SessionWatcher>(
        d_->store, std::chrono::seconds(2), [bridge](const std::string& name, const Json& payload) {
            bridge->sendEvent(QString::fromStdString(name), payload);
        });
    d_->watcher->start();

    // Start links, if there are any, reach the intake only after the watcher is running.
    if (auto links = d_->deepLinks.startLinks()) d_->intake->takeInStartLinks(*links);
    qCInfo(lcStartup).noquote() << "started, page" << startUrl.toString();
    return true;
}

void HostApp::onSecondStart(const QStringList& args, const QString& cwd) {
    std::vector<std::string> list;
    for (const QString& a : args) list.push_back(a.toStdString());
    // Subtracting 1 leaves out the program path from the count.
    qCInfo(lcDeepLink).noquote() << "second start with" << (args.size() - 1) << "argument(s) in"
                                 << cwd;
    // For delivered links, the page gets the event only if it shows the trusted origin, while the
    // intake processes them in any case.
    d_->intake->takeInSecondStart(list, d_->deepLinks, [this](const Json& links) {
        // Deep-link delivery: announce the new links to the page, and take
        // them in ourselves as the host's own new-links listener.
        d_->bridge->sendEvent(QLatin1String(kDeepLinkEvent), links);
        d_->intake->takeInNewLinks(links);
    });
}

}  // namespace korvex::host
