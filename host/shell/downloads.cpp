/*
 * Accepts downloads started by the client's page, saves each under a name that never overwrites a
 * file, and reports its course to the page through the sink. The constructor connects the
 * profile's downloadRequested to onRequested. onRequested checks both origins and reserves a file
 * with reserveFile. It then points the request at that file, and follow wires the progress and
 * finish signals, each of which calls report. The folders of completed downloads are kept in
 * completedFolders_ by id for openFolder.
 */
#include "downloads.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <memory>

#include "download_name.h"
#include "logging.h"

namespace korvex::host {

namespace {

// Highest number tried before a name counts as taken for good.
constexpr int kMaxNumberedCopies = 9999;
// Progress reaches the page at most this often.
constexpr qint64 kProgressIntervalMs = 200;

// Creates an empty file under the first free name of `proposed` in `dir`
// ("a.xlsx", "a (1).xlsx", …). The file is created exclusively, so a file
// that appears meanwhile is never taken over; the download then writes its
// bytes into this file. Returns the path, or empty with a description.
QString reserveFile(const QString& dir, const QString& proposed, QString* error) {
    // The proposed name is made safe once, and every numbered candidate is derived from that safe
    // name.
    const std::string safe = safeFileName(proposed.toStdString());
    // n runs 0 to kMaxNumberedCopies: the plain name first, then "(1)" to "(9999)", so at most
    // 10000 names are tried.
    for (int n = 0; n <= kMaxNumberedCopies; ++n) {
        const std::string name = n == 0 ? safe : numberedFileName(safe, n);
        const QString path = QDir(dir).filePath(QString::fromStdString(name));
        QFile file(path);
        // NewOnly refuses an existing file, so the check for a free name and the creation are one
        // step.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return path;
        // The open failed but no file is there, so the cause is not a taken name (for example a
        // missing permission) and other numbers would fail alike.
        if (!file.exists()) {
            *error = QStringLiteral("cannot create %1: %2").arg(path, file.errorString());
            return {};
        }
    }
    *error = QStringLiteral("no free name for %1 in %2").arg(proposed, dir);
    return {};
}

}  // namespace

DownloadKeeper::DownloadKeeper(QWebEngineProfile* profile, QWebEnginePage* page,
                               std::function<bool(const QUrl&)> isTrusted,
                               std::function<void(const Json&)> sink, QObject* parent)
    : QObject(parent), page_(page), isTrusted_(std::move(isTrusted)), sink_(std::move(sink)) {
    // Every download of the profile arrives here, including those of other pages; onRequested does
    // the filtering.
    connect(profile, &QWebEngineProfile::downloadRequested, this, &DownloadKeeper::onRequested);
}

QString DownloadKeeper::downloadDirectory() {
    const QString configured = qEnvironmentVariable("KORVEX_DOWNLOAD_DIR");
    // A relative value is resolved against the current working directory.
    if (!configured.isEmpty()) return QDir(configured).absolutePath();
    const QString standard = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return standard.isEmpty() ? QDir::homePath() : standard;
}

QUrl DownloadKeeper::originUrl(const QUrl& downloadUrl) {
    if (downloadUrl.scheme() == QLatin1String("blob")) {
        return QUrl(downloadUrl.path(QUrl::FullyEncoded));
    }
    return downloadUrl;
}

bool DownloadKeeper::openFolder(quint32 id) const {
    const auto it = completedFolders_.constFind(id);
    // Ids of downloads that did not complete in this run are not in the map.
    if (it == completedFolders_.constEnd()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(*it));
}

void DownloadKeeper::onRequested(QWebEngineDownloadRequest* download) {
    // Only fresh requests are handled; a request already accepted or cancelled is left as it is.
    if (download->state() != QWebEngineDownloadRequest::DownloadRequested) return;
    const QUrl url = download->url();
    QWebEnginePage* from = download->page();
    // Both the page that asks and the bytes must be the client's own.
    if (from != page_ || !isTrusted_(from->url()) || !isTrusted_(originUrl(url))) {
        qCWarning(lcDownload).noquote()
            << "refused a download of" << url.toString(QUrl::RemoveQuery) << "started by"
            << (from ? from->url().toString(QUrl::RemoveQuery) : QStringLiteral("no page"));
        download->cancel();
        return;
    }

    // The suggested name wins; the engine's current file name is used only when no name is
    // suggested.
    const QString proposed = download->suggestedFileName().isEmpty()
                                 ? download->downloadFileName()
                                 : download->suggestedFileName();
    const QString dir = downloadDirectory();
    QString error;
    QString path;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dir)) {
        error = QStringLiteral("cannot create the download folder %1").arg(dir);
    } else {
        path = reserveFile(dir, proposed, &error);
    }
    if (path.isEmpty()) {
        qCWarning(lcDownload).noquote() << "download of" << proposed << "failed:" << error;
        // The page hears of the failure before the request is cancelled.
        report(download, "failed", {}, error);
        download->cancel();
        return;
    }
    download->setDownloadDirectory(dir);
    // The engine is given the reserved name, so it writes into the file reserveFile created rather
    // than choosing its own.
    download->setDownloadFileName(QFileInfo(path).fileName());
    // The signals are connected before accept so that no change after acceptance is missed.
    follow(download, path);
    download->accept();
    qCInfo(lcDownload).noquote() << "saving" << proposed << "as" << path;
    report(download, "progress");
}

void DownloadKeeper::follow(QWebEngineDownloadRequest* download, const QString& reservedPath) {
    // Shared so that every call of the progress lambda sees the same timer.
    auto sinceProgress = std::make_shared<QElapsedTimer>();
    sinceProgress->start();
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this,
            [this, download, sinceProgress] {
                // Throttles: with bytes arriving at 50, 120 and 210 ms, the first two are skipped
                // and the one at 210 is reported and restarts the timer; a finished download is
                // left to the finish handler.
                if (download->isFinished() || sinceProgress->elapsed() < kProgressIntervalMs)
                    return;
                sinceProgress->restart();
                report(download, "progress");
            });
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this,
            [this, download, reservedPath] {
                if (!download->isFinished()) return;
                // Built from the request's current folder and name, which onRequested set to those
                // of the reserved file.
                const QString path =
                    QDir(download->downloadDirectory()).filePath(download->downloadFileName());
                if (download->state() == QWebEngineDownloadRequest::DownloadCompleted) {
                    // The folder is stored by download id for openFolder; a repeated id replaces
                    // the earlier entry.
                    completedFolders_.insert(download->id(), QFileInfo(path).absolutePath());
                    qCInfo(lcDownload).noquote()
                        << "saved" << path
                        << QStringLiteral("(%1 bytes)").arg(download->receivedBytes());
                    report(download, "completed", path);
                    return;
                }
                // Cancelled or interrupted: drop the reserved, unfinished file.
                QFile::remove(reservedPath);
                const QString why =
                    download->state() == QWebEngineDownloadRequest::DownloadCancelled
                        ? QStringLiteral("the download was cancelled")
                        : download->interruptReasonString();
                qCWarning(lcDownload).noquote() << "download to" << path << "failed:" << why;
                report(download, "failed", {}, why);
            });
}

void DownloadKeeper::report(QWebEngineDownloadRequest* download, const char* state,
                            const QString& path, const QString& error) {
    // Every payload has id, url, fileName, state and both byte counts; path and error are added
    // only when non-empty.
    Json payload = Json::object();
    payload["id"] = download->id();
    payload["url"] = download->url().toString(QUrl::FullyEncoded).toStdString();
    payload["fileName"] = download->downloadFileName().toStdString();
    payload["state"] = state;
    payload["receivedBytes"] = download->receivedBytes();
    payload["totalBytes"] = download->totalBytes();
    if (!path.isEmpty()) payload["path"] = QDir::toNativeSeparators(path).toStdString();
    if (!error.isEmpty()) payload["error"] = error.toStdString();
    sink_(payload);
}

}  // namespace korvex::host
