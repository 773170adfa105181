/*
 * Owns the web view and keeps the window fitted into the work area of its monitor. fit converts
 * Qt's logical sizes into device pixels and passes them, with the monitor's work area, to
 * computeWindowFit. It then applies the returned plan in logical pixels. startUp does the first
 * fit, records the monitor, installs the expose filter and screen tracking, and shows the window.
 * Afterwards refitForKnownFrame fits once more when the frame becomes known, and onWindowEvent
 * refits on a scale change or a different monitor record. lastMonitor_ is read and written only
 * under monitorMutex_.
 */
#include "main_window.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QWebEngineView>
#include <QWindow>
#include <cmath>

#include "app_identity.h"
#include "logging.h"

namespace korvex::host {

namespace {

QScreen* windowScreen(const QWidget* w) {
    if (QScreen* s = w->screen()) return s;
    return QGuiApplication::primaryScreen();
}

// Rounds half away from zero: 101 logical pixels at scale 1.25 is 126.25, which becomes 126.
int toPhysical(double logical, double scale) {
    return static_cast<int>(std::lround(logical * scale));
}

// The inverse: 126 / 1.25 = 100.8, which rounds back to 101.
int toLogical(double physical, double scale) {
    return static_cast<int>(std::lround(physical / scale));
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QLatin1String(identity::kMainWindowLabel));
    setWindowTitle(QString::fromUtf8(identity::kMainWindowTitle));
    view_ = new QWebEngineView(this);
    setCentralWidget(view_);
    resize(1280, 800);
    setMinimumSize(960, 600);
}

std::optional<MonitorRecord> MainWindow::monitorRecord() const {
    QScreen* screen = windowScreen(this);
    if (!screen) return std::nullopt;
    // Qt keeps a screen's origin in device pixels and scales its extent; the
    // work area in device pixels is origin + (logical offset) * scale.
    const double s = effectiveScale(screen->devicePixelRatio());
    const QPoint origin = screen->geometry().topLeft();
    const QRect avail = screen->availableGeometry();
    MonitorRecord r;
    // The offset of the work area from the screen origin is scaled, not the origin itself: origin
    // (1920, 0), work area top 30 and s = 2 give left 1920 and top 60.
    r.left = origin.x() + toPhysical(avail.left() - origin.x(), s);
    r.top = origin.y() + toPhysical(avail.top() - origin.y(), s);
    r.width = toPhysical(avail.width(), s);
    r.height = toPhysical(avail.height(), s);
    // The raw device pixel ratio is recorded, and fit derives its own factor from it.
    r.scale = screen->devicePixelRatio();
    return r;
}

bool MainWindow::fit(std::optional<LogicalSize> wish, QString* error) {
    // Maximised and full-screen windows count as fitted and return true.
    if (isMaximized() || isFullScreen()) return true;
    QScreen* screen = windowScreen(this);
    if (!screen) return true;  // no monitor known: nothing to fit into
    const std::optional<MonitorRecord> monitor = monitorRecord();
    if (!monitor) return true;
    // An empty work area is the only case in which fit fails.
    if (monitor->width <= 0 || monitor->height <= 0) {
        if (error) *error = QStringLiteral("the monitor reports an empty work area");
        return false;
    }
    const double s = effectiveScale(monitor->scale);
    const QSize inner = size();
    const QSize outer = frameGeometry().size();
    // Recorded so that refitForKnownFrame can tell when the window manager's frame differs from
    // the one this fit counted.
    fittedDecoration_ = outer - inner;

    WindowFitInput in;
    in.monitor = *monitor;
    in.inner = {toPhysical(inner.width(), s), toPhysical(inner.height(), s)};
    in.outer = {toPhysical(outer.width(), s), toPhysical(outer.height(), s)};
    in.wish = wish;
    const WindowFitPlan plan = computeWindowFit(in);

    // The minimum is set before the resize, so a plan smaller than the previous minimum is not
    // clamped.
    setMinimumSize(toLogical(plan.minimumInner.width, s), toLogical(plan.minimumInner.height, s));
    if (plan.resize) resize(toLogical(plan.inner.width, s), toLogical(plan.inner.height, s));
    const QPoint origin = screen->geometry().topLeft();
    // The inverse of monitorRecord's conversion: the device-pixel offset from the screen origin is
    // scaled back to logical pixels.
    move(origin.x() + toLogical(plan.left - origin.x(), s),
         origin.y() + toLogical(plan.top - origin.y(), s));
    qCDebug(lcWindowFit) << "inner" << plan.inner.width << plan.inner.height << "at" << plan.left
                         << plan.top << "scale" << s;
    return true;
}

bool MainWindow::startUp(QString* error) {
    winId();  // create the native window so that decorations are known where possible
    if (!fit(std::nullopt, error)) return false;
    {
        std::lock_guard lock(monitorMutex_);
        lastMonitor_ = monitorRecord();
    }
    // From here on moveEvent forwards moves to onWindowEvent; moves made by the first fit do not.
    handlerRegistered_ = true;
    if (QWindow* w = windowHandle()) {
        // A window manager that frames the window has done so by the time
        // the window is first exposed.
        w->installEventFilter(this);
        // A new screen is tracked for scale changes and then handled like a move, so the differing
        // monitor record triggers a refit.
        connect(w, &QWindow::screenChanged, this, [this](QScreen* s) {
            trackScreen(s);
            onWindowEvent(WindowEvent::Moved);
        });
        trackScreen(w->screen());
    }
    // Set before show, so the move, resize and expose events that showing causes can trigger the
    // one refit.
    awaitingFrame_ = true;
    show();
    // Covers a frame that is already known once show returns.
    refitForKnownFrame();
    return true;
}

QSize MainWindow::decoration() const {
    return frameGeometry().size() - size();
}

void MainWindow::refitForKnownFrame() {
    // Refits at most once: the flag is cleared before the fit; while the decoration still equals
    // the counted one it keeps waiting.
    if (!awaitingFrame_ || decoration() == fittedDecoration_) return;
    awaitingFrame_ = false;
    QString error;
    if (!fit(std::nullopt, &error)) qCWarning(lcWindowFit).noquote() << error;
}

void MainWindow::trackScreen(QScreen* screen) {
    if (trackedScreen_ == screen) return;
    // The previous screen's scale connection is dropped before the new screen is watched.
    disconnect(scaleConnection_);
    trackedScreen_ = screen;
    if (screen) {
        scaleConnection_ = connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                                   [this] { onWindowEvent(WindowEvent::ScaleChanged); });
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only exposes of this window's own handle matter; the event is still passed on.
    if (event->type() == QEvent::Expose && watched == windowHandle()) refitForKnownFrame();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    refitForKnownFrame();
    if (handlerRegistered_) onWindowEvent(WindowEvent::Moved);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    refitForKnownFrame();
}

void MainWindow::onWindowEvent(WindowEvent event) {
    const std::optional<MonitorRecord> current = monitorRecord();
    bool monitorChanged = false;
    {
        std::lock_guard lock(monitorMutex_);
        // A change is a first record or two records that differ; when the current record is none,
        // no change is reported but the empty record is stored.
        monitorChanged = !lastMonitor_ || (current && *current != *lastMonitor_);
        lastMonitor_ = current;
    }
    // The fit runs after the lock is released, as the mutex is never held during a fit.
    if (event == WindowEvent::ScaleChanged || monitorChanged) {
        QString error;
        if (!fit(std::nullopt, &error)) qCWarning(lcWindowFit).noquote() << error;
    }
}

void MainWindow::bringForward() {
    show();
    // Only the minimised bit is cleared; other states such as maximised are kept.
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

}  // namespace korvex::host
