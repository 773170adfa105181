// Single instance, scoped by the application identifier and the user.
//
// The first start listens on a local socket named after the scope; a later
// start connects to it, sends {"args":[program path, ...],"cwd":"..."} as one
// JSON line, waits for "ok" and ends. A lock file next to the socket makes
// two simultaneous first starts agree on who listens.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <string>
#include <vector>

namespace korvex::host {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    enum class Role { Primary, Secondary, Failed };

    explicit SingleInstance(const QString& identifier, QObject* parent = nullptr);

    // Becomes the running instance, or hands args and cwd to it.
    Role claim(const std::vector<std::string>& args, const QString& cwd);

    QString serverName() const { return name_; }

  Q_SIGNALS:
    void secondStart(const QStringList& args, const QString& cwd);

  private:
    void onNewConnection();

    QString name_;
    QLocalServer* server_ = nullptr;
};

}  // namespace korvex::host
