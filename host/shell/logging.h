// Logging categories, one per area. Messages go to stderr as "[<category>] text".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWindowFit)
Q_DECLARE_LOGGING_CATEGORY(lcClientFiles)
Q_DECLARE_LOGGING_CATEGORY(lcBridge)
Q_DECLARE_LOGGING_CATEGORY(lcSingleInstance)
Q_DECLARE_LOGGING_CATEGORY(lcDeepLink)
Q_DECLARE_LOGGING_CATEGORY(lcSessionWatch)
Q_DECLARE_LOGGING_CATEGORY(lcStartup)
Q_DECLARE_LOGGING_CATEGORY(lcDownload)
Q_DECLARE_LOGGING_CATEGORY(lcPrint)

namespace korvex::host {
void installLogFormat();
}
