/*
 * Implements the page-facing bridge. Each invokable first asks pageIsTrusted_. Commands run on a
 * pool of at most four worker threads, and replies and events return as JSON text through signals
 * emitted on the bridge's own thread by queued calls. It also decides which addresses are handed
 * to the desktop's default handler.
 */
#include "bridge.h"

#include <QDesktopServices>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include "app_identity.h"
#include "logging.h"

namespace korvex::host {

namespace {

QString envelope(const CommandOutcome& outcome) {
    Json env = Json::object();
    env["ok"] = outcome.ok;
    if (outcome.ok) {
        env["value"] = outcome.value;
    } else {
        env["error"] = outcome.error;
    }
    // The replace handler turns invalid UTF-8 into U+FFFD during dump instead of throwing.
    return QString::fromStdString(env.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

HostBridge::HostBridge(HostCommands& commands, std::function<Json()> currentLinks,
                       std::function<bool()> pageIsTrusted,
                       std::function<bool(quint32)> openDownloadFolder, QObject* parent)
    : QObject(parent),
      commands_(commands),
      currentLinks_(std::move(currentLinks)),
      pageIsTrusted_(std::move(pageIsTrusted)),
      openDownloadFolder_(std::move(openDownloadFolder)) {
    workers_.setMaxThreadCount(4);
}

HostBridge::~HostBridge() {
    // Blocks until running commands finish, so no worker uses commands_ after the bridge is gone.
    workers_.waitForDone();
}

void HostBridge::invoke(const QString& callId, const QString& command, const QString& argsJson) {
    if (!pageIsTrusted_()) {
        // Answer at once, so that the caller's promise settles.
        qCWarning(lcBridge) << "refused" << command << "from an untrusted page";
        Q_EMIT reply(callId, envelope(CommandOutcome::failure(kUntrustedPageRefusal)));
        return;
    }
    const std::string name = command.toStdString();
    const std::string argsText = argsJson.toStdString();
    QPointer<HostBridge> self(this);
    // The worker uses raw this for commands_ and the QPointer for the trip back. JSON parsing
    // happens on the worker, and a parse failure becomes a failure outcome rather than an
    // exception.
    workers_.start([this, self, callId, name, argsText] {
        CommandOutcome outcome;
        Json args = Json::parse(argsText, nullptr, /*allow_exceptions=*/false);
        if (args.is_discarded()) {
            outcome =
                CommandOutcome::failure("invalid args for command " + name + ": not a JSON value");
        } else {
            outcome = commands_.dispatch(name, args);
        }
        const QString env = envelope(outcome);
        // Queued to this object's thread. If the bridge was destroyed first, the QPointer is null
        // and the reply is dropped; trust is checked again at delivery.
        QMetaObject::invokeMethod(
            this,
            [self, callId, env] {
                // The page may have moved to another origin meanwhile: the
                // answer is for the client's page only.
                if (self && self->pageIsTrusted_()) Q_EMIT self->reply(callId, env);
            },
            Qt::QueuedConnection);
    });
}

QString HostBridge::appVersion() const {
    if (!pageIsTrusted_()) return {};
    return QString::fromLatin1(identity::kVersion);
}

QString HostBridge::currentLinks() const {
    if (!pageIsTrusted_()) return QStringLiteral("null");
    return QString::fromStdString(currentLinks_().dump());
}

bool HostBridge::openExternal(const QString& url) const {
    if (!pageIsTrusted_()) return false;
    return openExternalAddress(url);
}

bool HostBridge::openDownloadFolder(double id) const {
    // Ids come from JavaScript as doubles. Only whole values in 0..4294967295 pass, so 3.5, -1 and
    // NaN (which fails both comparisons) are refused.
    if (!pageIsTrusted_() || !(id >= 0 && id <= 4294967295.0) || id != static_cast<quint32>(id)) {
        return false;
    }
    return openDownloadFolder_(static_cast<quint32>(id));
}

void HostBridge::sendEvent(const QString& name, const Json& payload) {
    const QString text =
        QString::fromStdString(payload.dump(-1, ' ', false, Json::error_handler_t::replace));
    QPointer<HostBridge> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, name, text] {
            if (self && self->pageIsTrusted_()) Q_EMIT self->event(name, text);
        },
        Qt::QueuedConnection);
}

bool isExternalAddress(const QString& url) {
    static const QRegularExpression pattern(
        QStringLiteral("^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(url).hasMatch();
}

bool openExternalAddress(const QString& url) {
    if (!isExternalAddress(url)) {
        qCInfo(lcBridge) << "not opened externally:" << url;
        return false;
    }
    return QDesktopServices::openUrl(QUrl(url));
}

}  // namespace korvex::host
