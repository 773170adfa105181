/*
 * Serves the client's packed files to the web engine under the app scheme. registerScheme has to
 * run before QApplication exists. The constructor indexes kClientAssets by path into assets_. Each
 * request then goes through requestStarted, which checks the method and the host. lookup falls
 * back to the start path for unknown paths and Brotli-decodes the entry into memory. The reply is
 * a QBuffer that the job owns, and its MIME type comes from the extension of the path actually
 * served.
 */
#include "client_files.h"

#include <brotli/decode.h>

#include <QBuffer>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "app_identity.h"
#include "client_assets.h"
#include "logging.h"

namespace korvex::host {

namespace {

// Sizes the output to originalSize up front; a decoder error or a decoded length other than
// originalSize clears out and returns false, so a truncated or wrongly sized entry never reaches
// the page.
bool decompress(const ClientAsset& asset, QByteArray* out) {
    out->resize(static_cast<qsizetype>(asset.originalSize));
    size_t decodedSize = asset.originalSize;
    BrotliDecoderResult r = BrotliDecoderDecompress(asset.size, asset.data, &decodedSize,
                                                    reinterpret_cast<uint8_t*>(out->data()));
    if (r != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != asset.originalSize) {
        out->clear();
        return false;
    }
    return true;
}

}  // namespace

QByteArray contentTypeForPath(const QString& path) {
    // Takes the text after the last dot, lowercased: "/assets/App.JS" gives "js", while a path
    // without a dot, such as "/funds/journal", yields the whole path and so misses the table.
    const QString ext = path.section(QLatin1Char('.'), -1).toLower();
    static const QHash<QString, QByteArray> types = {
        {"html", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json; charset=utf-8"},
        {"map", "application/json; charset=utf-8"},
        {"txt", "text/plain; charset=utf-8"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"ico", "image/x-icon"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"wasm", "application/wasm"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    };
    // Any extension not in the table is served as application/octet-stream.
    return types.value(ext, "application/octet-stream");
}

void ClientFileHandler::registerScheme() {
    QWebEngineUrlScheme scheme(identity::kAppScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                    QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
}

ClientFileHandler::ClientFileHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {
    for (std::size_t i = 0; i < kClientAssetCount; ++i) {
        // Entries without a path are skipped; if two entries share a path, insert keeps the later
        // one.
        if (kClientAssets[i].path) {
            assets_.insert(QString::fromUtf8(kClientAssets[i].path), &kClientAssets[i]);
        }
    }
    // Only a warning: the handler still runs, but lookup then fails for every path that is not in
    // the table.
    if (!assets_.contains(QLatin1String(identity::kStartPath))) {
        qCWarning(lcClientFiles) << "the packed client has no" << identity::kStartPath;
    }
}

bool ClientFileHandler::lookup(const QString& path, QByteArray* body,
                               QByteArray* contentType) const {
    QString served = path;
    // An unknown path is answered with the start page, which lets client-side routes load.
    const ClientAsset* asset = assets_.value(path, nullptr);
    if (!asset) {
        served = QLatin1String(identity::kStartPath);
        asset = assets_.value(served, nullptr);
    }
    if (!asset || !decompress(*asset, body)) return false;
    *contentType = contentTypeForPath(served);
    return true;
}

void ClientFileHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QUrl url = job->requestUrl();
    if (url.host() != QLatin1String(identity::kAppHost)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QByteArray body;
    QByteArray contentType;
    // Fully decoded, so a percent-encoded request path matches the plain keys of the table.
    if (!lookup(url.path(QUrl::FullyDecoded), &body, &contentType)) {
        qCWarning(lcClientFiles) << "cannot serve" << url.toString();
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // Parented to the job, so the buffer is deleted together with the job.
    auto* buffer = new QBuffer(job);
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    job->reply(contentType, buffer);
}

}  // namespace korvex::host
