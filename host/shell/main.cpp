// korvex-finance: the desktop host of Korvex Finance.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <string>
#include <vector>

#include "app.h"
#include "app_identity.h"
#include "client_files.h"
#include "logging.h"
#include "single_instance.h"

int main(int argc, char** argv) {
    using namespace korvex::host;
    // Kept before QApplication, which removes the arguments it understands.
    std::vector<std::string> launchArgs(argv, argv + argc);

    installLogFormat();
    ClientFileHandler::registerScheme();
    QCoreApplication::setOrganizationName(QStringLiteral("Korvex"));
    QCoreApplication::setApplicationName(QStringLiteral("korvex-finance"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(identity::kVersion));
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("korvex-finance"));

    // Single instance first: a second start hands over its arguments and ends.
    SingleInstance instance(QString::fromLatin1(identity::kIdentifier));
    if (instance.claim(launchArgs, QDir::currentPath()) == SingleInstance::Role::Secondary) {
        return 0;
    }

    HostApp host(hostOptionsFrom(std::move(launchArgs)));
    QObject::connect(&instance, &SingleInstance::secondStart, &host, &HostApp::onSecondStart);
    QString error;
    if (!host.start(&error)) {
        std::fprintf(stderr, "[startup] running the application failed: %s\n",
                     error.toLocal8Bit().constData());
        return 1;
    }
    return app.exec();
}
