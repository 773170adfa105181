// HostApp wires the host together in the order of its start: deep-link
// delivery, external-address opener, pending queues, host commands and the
// bridge, the main window, then the start-up step (fit and show, session
// watcher, deep-link listener, start links).
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

namespace korvex::host {

struct HostOptions {
    std::vector<std::string> launchArgs;  // program path first, as started
    QUrl devUrl;                          // empty: serve the packed client
};

// Parses --dev and KORVEX_DEV_URL. --dev loads http://localhost:5111/.
HostOptions hostOptionsFrom(std::vector<std::string> launchArgs);

class HostApp : public QObject {
    Q_OBJECT
  public:
    explicit HostApp(HostOptions options, QObject* parent = nullptr);
    ~HostApp() override;

    // Runs the start-up step; false with a description when it fails.
    bool start(QString* error);

    // A second start of the program handed over its arguments (program path
    // first) and working directory.
    void onSecondStart(const QStringList& args, const QString& cwd);

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace korvex::host
