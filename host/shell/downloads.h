// Downloads of the page. Every download that the client's page starts (an
// export saved through a temporary object link, or a file of its own origin)
// is saved into the download folder under its proposed name; an existing file
// is never overwritten: the name is numbered as browsers do ("a (1).xlsx").
// The page follows each download through the host event "korvex-download":
//   {id, url, fileName, state, receivedBytes, totalBytes, path?, error?}
// with state "progress" (once when accepted, then as bytes arrive),
// "completed" (path: where the file is) or "failed" (error: why).
// Downloads that a page of any other origin starts are refused.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

#include "host_json.h"

class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineProfile;

namespace korvex::host {

inline constexpr char kDownloadEvent[] = "korvex-download";

class DownloadKeeper : public QObject {
    Q_OBJECT
  public:
    // isTrusted tells whether an address is of the client's own origin; sink
    // sends a "korvex-download" payload to the page.
    DownloadKeeper(QWebEngineProfile* profile, QWebEnginePage* page,
                   std::function<bool(const QUrl&)> isTrusted,
                   std::function<void(const Json&)> sink, QObject* parent = nullptr);

    // KORVEX_DOWNLOAD_DIR when set, else the user's download folder of the
    // platform (else the home folder).
    static QString downloadDirectory();

    // The origin a download comes from: that of the address, or for a
    // "blob:" address the origin it was made in.
    static QUrl originUrl(const QUrl& downloadUrl);

    // Opens the folder of a download of this run that completed; false for
    // any other id.
    bool openFolder(quint32 id) const;

  private:
    void onRequested(QWebEngineDownloadRequest* download);
    void follow(QWebEngineDownloadRequest* download, const QString& reservedPath);
    void report(QWebEngineDownloadRequest* download, const char* state, const QString& path = {},
                const QString& error = {});

    QWebEnginePage* page_;
    std::function<bool(const QUrl&)> isTrusted_;
    std::function<void(const Json&)> sink_;
    QHash<quint32, QString> completedFolders_;
};

}  // namespace korvex::host
