// Serves the client's files under korvex-app://finance, decompressed.
//
// A path that is not in the packed table is answered with the start page, so
// that client routes such as /funds/journal load the page. Only GET is served.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

namespace korvex::host {

struct ClientAsset;

class ClientFileHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    explicit ClientFileHandler(QObject* parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

    // The decompressed bytes of the file at path (start page for unknown
    // paths) and its content type; false when even the start page is missing
    // or cannot be decompressed.
    bool lookup(const QString& path, QByteArray* body, QByteArray* contentType) const;

    // Registers the korvex-app scheme; must run before QApplication exists.
    static void registerScheme();

  private:
    QHash<QString, const ClientAsset*> assets_;
};

QByteArray contentTypeForPath(const QString& path);

}  // namespace korvex::host
