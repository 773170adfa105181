/*
 * Handles the page's print requests, either into a PDF file when KORVEX_PRINT_TO_PDF is set or
 * through a print dialog. print is queued from the view's printRequested, and busy_ turns away a
 * request while a dialog is open or a job runs. PDF output goes through the view's printToPdf and
 * printer output through the view's print. Each finished job ends in reportDone, which sends {ok,
 * path?, error?} to the sink.
 */
#include "printing.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "download_name.h"
#include "downloads.h"
#include "logging.h"

namespace korvex::host {

namespace {

// A4 portrait with 10 mm margins, used for the environment-driven PDF and as the dialog's starting
// layout.
QPageLayout defaultLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

}  // namespace

PagePrinter::PagePrinter(QWebEngineView* view, std::function<void(const Json&)> sink,
                         QObject* parent)
    : QObject(parent), view_(view), sink_(std::move(sink)) {
    // Queued: the page's print() waits for the request to be handled, and
    // the print itself needs the page; handling it later lets the page go on.
    connect(view_, &QWebEngineView::printRequested, this, &PagePrinter::print,
            Qt::QueuedConnection);
}

void PagePrinter::print() {
    if (busy_) {
        qCInfo(lcPrint) << "a print is running; this one is ignored";
        return;
    }
    const QString pdfTarget = qEnvironmentVariable("KORVEX_PRINT_TO_PDF");
    if (!pdfTarget.isEmpty()) {
        // The variable names the PDF file itself; a relative value is resolved against the current
        // working directory.
        printToPdfFile(QDir(pdfTarget).absolutePath(), defaultLayout(), {});
    } else {
        showDialog();
    }
}

void PagePrinter::printToPdfFile(const QString& path, const QPageLayout& layout,
                                 const QPageRanges& ranges) {
    // A folder failure is reported at once, before busy_ is set, so later prints still run.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        reportDone(false, path, QStringLiteral("cannot create the folder of %1").arg(path));
        return;
    }
    busy_ = true;
    // Shared so that the lambda can disconnect its own connection.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        view_, &QWebEngineView::pdfPrintingFinished, this,
        [this, connection, path](const QString& file, bool ok) {
            // Finishes for other files are ignored, and the connection stays in place until this
            // file's finish arrives.
            if (file != path) return;
            disconnect(*connection);
            busy_ = false;
            reportDone(ok, path, ok ? QString() : QStringLiteral("cannot write %1").arg(path));
        });
    qCInfo(lcPrint).noquote() << "printing the page to" << path;
    view_->printToPdf(path, layout, ranges);
}

void PagePrinter::showDialog() {
    // Shared and captured by the finish lambda, which keeps the printer alive until the engine
    // reports the end of printing.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(defaultLayout());
    // Without a printer the dialog offers "print to file": propose a PDF in
    // the download folder, named after the page.
    const QString title = view_->title().isEmpty() ? QStringLiteral("page") : view_->title();
    printer->setOutputFileName(
        QDir(DownloadKeeper::downloadDirectory())
            .filePath(QString::fromStdString(safeFileName(title.toStdString() + ".pdf"))));
    printer->setDocName(title);
    QPrintDialog dialog(printer.get(), view_->window());
    dialog.setWindowTitle(tr("Print"));
    qCInfo(lcPrint) << "print dialog opened";
    {
        // Restores busy_ when the dialog closes either way, so a print requested while the dialog
        // is open is ignored.
        QScopedValueRollback<bool> running(busy_, true);
        if (dialog.exec() != QDialog::Accepted) return;
    }
    // PDF output with a file name goes to the engine's PDF path rather than to the printer.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        // The web engine writes the file itself, which keeps the text as text.
        printToPdfFile(QFileInfo(printer->outputFileName()).absoluteFilePath(),
                       printer->pageLayout(), printer->pageRanges());
        return;
    }
    // Busy from here until printFinished arrives.
    busy_ = true;
    const QString name = printer->printerName();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        view_, &QWebEngineView::printFinished, this, [this, connection, printer, name](bool ok) {
            disconnect(*connection);
            busy_ = false;
            reportDone(ok, name,
                       ok ? QString() : QStringLiteral("the printer %1 failed").arg(name));
        });
    qCInfo(lcPrint).noquote() << "printing the page on" << name;
    view_->print(printer.get());
}

void PagePrinter::reportDone(bool ok, const QString& path, const QString& error) {
    Json payload = Json::object();
    payload["ok"] = ok;
    if (ok) {
        qCInfo(lcPrint).noquote() << "printed to" << path;
        // A printer name is not an absolute path, so only a PDF file gets the path key.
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
