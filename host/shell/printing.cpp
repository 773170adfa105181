#include "printing.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "logging.h"

namespace korvex::host {

namespace {

QPageLayout defaultLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

// Runs `start`, then waits in a local event loop until `done` is called.
template <typename Start>
void runAndWait(Start start) {
    QEventLoop loop;
    start([&loop] { loop.quit(); });
    loop.exec();
}

}  // namespace

PagePrinter::PagePrinter(QWebEngineView* view, std::function<void(const Json&)> sink,
                         QObject* parent)
    : QObject(parent), view_(view), sink_(std::move(sink)) {
    connect(view_, &QWebEngineView::printRequested, this, &PagePrinter::print);
}

void PagePrinter::print() {
    if (busy_) {
        qCInfo(lcPrint) << "a print is running; this one is ignored";
        return;
    }
    const QString pdfTarget = qEnvironmentVariable("KORVEX_PRINT_TO_PDF");
    if (!pdfTarget.isEmpty()) {
        printToPdfFile(QDir(pdfTarget).absolutePath());
    } else {
        showPreview();
    }
}

void PagePrinter::printToPdfFile(const QString& path) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        reportDone(false, path, QStringLiteral("cannot create the folder of %1").arg(path));
        return;
    }
    busy_ = true;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        view_, &QWebEngineView::pdfPrintingFinished, this,
        [this, connection, path](const QString& file, bool ok) {
            if (file != path) return;
            disconnect(*connection);
            busy_ = false;
            reportDone(ok, path, ok ? QString() : QStringLiteral("cannot write %1").arg(path));
        });
    qCInfo(lcPrint).noquote() << "printing the page to" << path;
    view_->printToPdf(path, defaultLayout());
}

void PagePrinter::showPreview() {
    QScopedValueRollback<bool> running(busy_, true);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(defaultLayout());
    QPrintPreviewDialog preview(&printer, view_->window());
    preview.setWindowTitle(view_->title().isEmpty() ? view_->window()->windowTitle()
                                                    : view_->title());
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &PagePrinter::paint);
    qCInfo(lcPrint) << "print preview opened";
    preview.exec();
}

void PagePrinter::paint(QPrinter* printer) {
    // The preview paints pictures of the pages through an engine of its own;
    // printing to a file has the PDF engine and a file name. That file is
    // written by the web engine, which keeps the text as text (a printer gets
    // pictures of the pages).
    const QPaintEngine* engine = printer->paintEngine();
    const bool preview = engine && engine->type() == QPaintEngine::Picture;
    const bool toPdfFile = !preview && engine && engine->type() == QPaintEngine::Pdf &&
                           printer->outputFormat() == QPrinter::PdfFormat &&
                           !printer->outputFileName().isEmpty();
    bool ok = false;
    if (toPdfFile) {
        const QString path = QFileInfo(printer->outputFileName()).absoluteFilePath();
        runAndWait([&](auto done) {
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = connect(view_, &QWebEngineView::pdfPrintingFinished, this,
                                  [&ok, done, connection, path](const QString& file, bool success) {
                                      if (file != path) return;
                                      disconnect(*connection);
                                      ok = success;
                                      done();
                                  });
            view_->printToPdf(path, printer->pageLayout(), printer->pageRanges());
        });
        reportDone(ok, path, ok ? QString() : QStringLiteral("cannot write %1").arg(path));
        return;
    }

    runAndWait([&](auto done) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(view_, &QWebEngineView::printFinished, this,
                              [&ok, done, connection](bool success) {
                                  disconnect(*connection);
                                  ok = success;
                                  done();
                              });
        view_->print(printer);
    });
    if (preview) {
        if (!ok) {
            // Say so in the preview rather than leave it blank.
            QPainter painter;
            if (painter.begin(printer)) {
                painter.drawText(printer->pageRect(QPrinter::DevicePixel), Qt::AlignCenter,
                                 tr("The page could not be printed."));
            }
        }
        return;
    }
    reportDone(
        ok, printer->printerName(),
        ok ? QString() : QStringLiteral("the printer %1 failed").arg(printer->printerName()));
}

void PagePrinter::reportDone(bool ok, const QString& path, const QString& error) {
    Json payload = Json::object();
    payload["ok"] = ok;
    if (ok) {
        qCInfo(lcPrint).noquote() << "printed to" << path;
        if (QFileInfo(path).isAbsolute()) {
            payload["path"] = QDir::toNativeSeparators(path).toStdString();
        }
    } else {
        qCWarning(lcPrint).noquote() << "printing failed:" << error;
        payload["error"] = error.toStdString();
    }
    sink_(payload);
}

}  // namespace korvex::host
