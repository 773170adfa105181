/*
 * Makes one process per application identifier and user the running instance and turns later
 * starts into messages to it. The constructor fixes the socket name, and claim must run once at
 * start-up. If claim can connect, it sends its arguments as one JSON line and reports Secondary.
 * Otherwise it removes a stale socket, listens and reports Primary, and each complete line later
 * received is re-emitted as secondStart with its arguments and working directory.
 */
#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>

#include "host_json.h"
#include "logging.h"

namespace korvex::host {

namespace {

// Falls back from USER to USERNAME and then to the home path, so the name stays per user even when
// neither variable is set.
QString userName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty()) user = QDir::homePath();
    return user;
}

constexpr int kTimeoutMs = 5000;
// 1 << 20 bytes, i.e. 1 MiB: the most a second start may send before its line is cut off.
constexpr qint64 kMaxMessage = 1 << 20;

}  // namespace

SingleInstance::SingleInstance(const QString& identifier, QObject* parent) : QObject(parent) {
    // The user part is hashed: user names may hold characters that are not
    // allowed in socket names.
    const QByteArray user =
        QCryptographicHash::hash(userName().toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    // Sixteen hex characters of the hash keep the name short, while one identifier still yields a
    // different name for each user.
    name_ = identifier + QLatin1Char('-') + QString::fromLatin1(user);
}

SingleInstance::Role SingleInstance::claim(const std::vector<std::string>& args,
                                           const QString& cwd) {
    // QLockFile unlocks when destroyed, so the lock covers both the connect attempt and the listen
    // until claim returns. A second simultaneous start waits up to 5 s for it, then finds the
    // listener and connects.
    QLockFile lock(QDir::temp().filePath(name_ + QStringLiteral(".lock")));
    if (!lock.tryLock(kTimeoutMs)) {
        qCWarning(lcSingleInstance) << "cannot take" << lock.error();
    }

    QLocalSocket socket;
    socket.connectToServer(name_);
    if (socket.waitForConnected(1000)) {
        Json message = Json::object();
        message["args"] = args;
        message["cwd"] = cwd.toStdString();
        // Compact output, with invalid UTF-8 in the arguments replaced instead of throwing; the
        // trailing newline matters because the server only acts on complete lines.
        const std::string line =
            message.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
        socket.write(line.data(), static_cast<qint64>(line.size()));
        socket.waitForBytesWritten(kTimeoutMs);
        // A missing confirmation is only logged; the start still ends as Secondary.
        if (!socket.waitForReadyRead(kTimeoutMs) || !socket.readLine().startsWith("ok")) {
            qCWarning(lcSingleInstance) << "the running instance did not confirm";
        }
        socket.disconnectFromServer();
        return Role::Secondary;
    }

    // Nobody answers: a socket file left by an ended instance is stale.
    QLocalServer::removeServer(name_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        qCWarning(lcSingleInstance) << "cannot listen on" << name_ << server_->errorString();
        return Role::Failed;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return Role::Primary;
}

void SingleInstance::onNewConnection() {
    // Drains every connection queued so far, since one newConnection signal may stand for several.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // Without a newline the data stays buffered; once more than kMaxMessage bytes pile
                // up the connection is cut.
                if (socket->bytesAvailable() > kMaxMessage) socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(kMaxMessage);
            // "ok" is written before parsing, so a malformed message is confirmed too.
            socket->write("ok\n");
            socket->flush();
            const Json message = Json::parse(line.constData(), nullptr, false);
            if (message.is_discarded() || !message.is_object() || !message.contains("args") ||
                !message["args"].is_array()) {
                qCWarning(lcSingleInstance) << "ignored a malformed second-start message";
                return;
            }
            QStringList args;
            for (const auto& a : message["args"]) {
                // One non-string argument drops the whole message, without a warning.
                if (!a.is_string()) return;
                args << QString::fromStdString(a.get<std::string>());
            }
            QString cwd;
            if (auto it = message.find("cwd"); it != message.end() && it->is_string()) {
                cwd = QString::fromStdString(it->get<std::string>());
            }
            Q_EMIT secondStart(args, cwd);
        });
    }
}

}  // namespace korvex::host
