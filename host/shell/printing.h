// Printing of the page. The page's print (window.print()) opens the print
// dialog of the platform with the printers and "print to file" (PDF; proposed
// in the download folder). A PDF file is written by the web engine itself, so
// its text stays text; a printer gets the rendered pages.
//
// For automation, KORVEX_PRINT_TO_PDF names a PDF file: the page's print then
// writes that file (and its folder, when missing) without any dialog.
//
// The outcome reaches the page as the host event "korvex-print":
//   {ok: true, path?} (path when a PDF file was written) or {ok: false, error}.
// A cancelled dialog sends nothing.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "host_json.h"

class QPageLayout;
class QPageRanges;
class QWebEngineView;

namespace korvex::host {

inline constexpr char kPrintEvent[] = "korvex-print";

class PagePrinter : public QObject {
    Q_OBJECT
  public:
    PagePrinter(QWebEngineView* view, std::function<void(const Json&)> sink,
                QObject* parent = nullptr);

    // Prints the page: into the KORVEX_PRINT_TO_PDF file when it is set, else
    // through the print dialog. A print asked for while one runs is ignored.
    void print();

  private:
    void printToPdfFile(const QString& path, const QPageLayout& layout, const QPageRanges& ranges);
    void showDialog();
    void reportDone(bool ok, const QString& path, const QString& error);

    QWebEngineView* view_;
    std::function<void(const Json&)> sink_;
    bool busy_ = false;
};

}  // namespace korvex::host
