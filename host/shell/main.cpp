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

namespace {

// With Chromium's GPU off (--disable-gpu in QTWEBENGINE_CHROMIUM_FLAGS or on
// the command line: virtual machines, remote sessions, Xvfb) the web engine
// paints every frame with the processor anyway. Qt Quick, which shows those
// frames, then does best with its software renderer and without an OpenGL
// stack of its own: an emulated OpenGL (Mesa's llvmpipe) costs some 100 MB
// and a slower start for nothing. Settings the user made are left alone.
void preferSoftwareRenderingWithoutGpu(const std::vector<std::string>& args) {
    bool gpuOff = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
                      .split(QLatin1Char(' '), Qt::SkipEmptyParts)
                      .contains(QLatin1String("--disable-gpu"));
    for (const std::string& a : args) gpuOff = gpuOff || a == "--disable-gpu";
    if (!gpuOff) return;
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace korvex::host;
    // Kept before QApplication, which removes the arguments it understands.
    std::vector<std::string> launchArgs(argv, argv + argc);

    installLogFormat();
    preferSoftwareRenderingWithoutGpu(launchArgs);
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
