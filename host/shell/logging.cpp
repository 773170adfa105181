#include "logging.h"

Q_LOGGING_CATEGORY(lcWindowFit, "window-fit")
Q_LOGGING_CATEGORY(lcClientFiles, "client-files")
Q_LOGGING_CATEGORY(lcBridge, "bridge")
Q_LOGGING_CATEGORY(lcSingleInstance, "single-instance")
Q_LOGGING_CATEGORY(lcDeepLink, "deep-link")
Q_LOGGING_CATEGORY(lcSessionWatch, "session-watch")
Q_LOGGING_CATEGORY(lcStartup, "startup")
Q_LOGGING_CATEGORY(lcDownload, "download")
Q_LOGGING_CATEGORY(lcPrint, "print")

namespace korvex::host {

void installLogFormat() {
    // Qt prints to stderr; the pattern puts the area in brackets first.
    qSetMessagePattern(QStringLiteral("[%{category}] %{message}"));
    // Our debug output stays off unless QT_LOGGING_RULES asks for it.
    QLoggingCategory::setFilterRules(QStringLiteral(
        "window-fit.debug=false\nclient-files.debug=false\nbridge.debug=false\n"
        "single-instance.debug=false\ndeep-link.debug=false\nsession-watch.debug=false\n"
        "startup.debug=false\ndownload.debug=false\nprint.debug=false"));
}

}  // namespace korvex::host
