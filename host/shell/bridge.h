// The bridge between the page and the host: one object on QWebChannel.
//
// Protocol (Qt 6.4 has no promise-returning invokables, and a session command
// may wait up to 5 s for the session lock, which must not block the window):
//   invoke(callId, command, argsJson)  runs the host command on a worker
//                                      thread and answers later through
//   reply(callId, envelopeJson)        {"ok":true,"value":...} or
//                                      {"ok":false,"error":"message"}.
//   event(name, payloadJson)           host events (payload is JSON text).
//   appVersion()                       the application version.
//   currentLinks()                     deep links of the start or of the latest
//                                      delivery as JSON (array or null).
//   openExternal(url)                  hands an http(s)/mailto/tel address to
//                                      the operating system.
//   openDownloadFolder(id)             opens the folder of a completed download
//                                      of this run (see downloads.h).
// bridge_bootstrap.js wraps this as window.__korvexHost. The object serves only
// while the main frame shows a page of a trusted origin (the client's own);
// a command from any other page is answered at once with a refusal.
#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>

#include "commands.h"

namespace korvex::host {

class HostBridge : public QObject {
    Q_OBJECT
  public:
    // currentLinks answers the deep-link current-links query as JSON (an array
    // of links, or null); pageIsTrusted tells whether the main frame shows a
    // page of a trusted origin. Both are called on this object's thread.
    // openDownloadFolder opens the folder of a completed download by its id.
    HostBridge(HostCommands& commands, std::function<Json()> currentLinks,
               std::function<bool()> pageIsTrusted, std::function<bool(quint32)> openDownloadFolder,
               QObject* parent = nullptr);
    ~HostBridge() override;

    Q_INVOKABLE void invoke(const QString& callId, const QString& command, const QString& argsJson);
    Q_INVOKABLE QString appVersion() const;
    Q_INVOKABLE QString currentLinks() const;
    Q_INVOKABLE bool openExternal(const QString& url) const;
    Q_INVOKABLE bool openDownloadFolder(double id) const;

    // Sends a host event to the page; safe to call from any thread.
    void sendEvent(const QString& name, const Json& payload);

  Q_SIGNALS:
    void event(const QString& name, const QString& payloadJson);
    void reply(const QString& callId, const QString& envelopeJson);

  private:
    HostCommands& commands_;
    std::function<Json()> currentLinks_;
    std::function<bool()> pageIsTrusted_;
    std::function<bool(quint32)> openDownloadFolder_;
    QThreadPool workers_;  // last member: waits for running commands first
};

// The refusal that answers a command from a page that is not the client's own.
inline constexpr char kUntrustedPageRefusal[] = "host commands are not available to this page";

// True for an address that the external-address opener accepts: it starts
// with http://, https://, mailto: or tel: and matches
// ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ (\w in the Unicode sense).
bool isExternalAddress(const QString& url);

// Opens an accepted address with the operating system's default handler.
bool openExternalAddress(const QString& url);

}  // namespace korvex::host
