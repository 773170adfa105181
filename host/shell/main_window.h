// The main window (label "main"): title, sizes, the web view, and the window
// fit that keeps the window inside the work area of its monitor.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <mutex>
#include <optional>

#include "window_fit.h"

class QScreen;
class QWebEngineView;

namespace korvex::host {

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget* parent = nullptr);

    QWebEngineView* view() const { return view_; }

    // Fits the window into its monitor (current, else primary). With a wish
    // the inner size aims at it (logical pixels), else at the current size.
    // Maximised and full-screen windows are left alone. False with a
    // description when a window or monitor query gives nothing usable.
    bool fit(std::optional<LogicalSize> wish, QString* error);

    // The work area and scale factor of the window's monitor, else of the
    // primary monitor; none when neither is known.
    std::optional<MonitorRecord> monitorRecord() const;

    // Start-up: first fit, remember the monitor, watch moves and scale
    // changes, show. False (with a description) when the first fit fails.
    bool startUp(QString* error);

    // Shows, un-minimises and focuses the window; used when a link or a
    // second start arrives.
    void bringForward();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    enum class WindowEvent { Moved, ScaleChanged };
    void onWindowEvent(WindowEvent event);
    void trackScreen(QScreen* screen);
    // The decoration (outer minus inner size) in device-independent pixels.
    QSize decoration() const;
    // The window manager tells the frame's size only once the window is
    // shown; the first fit could not count it. Refits once when it appears.
    void refitForKnownFrame();

    QWebEngineView* view_ = nullptr;
    bool handlerRegistered_ = false;
    bool awaitingFrame_ = false;  // shown, the frame not yet counted by a fit
    QSize fittedDecoration_;      // the decoration the last fit counted
    QPointer<QScreen> trackedScreen_;
    QMetaObject::Connection scaleConnection_;

    std::mutex monitorMutex_;  // guards lastMonitor_ only, never held during a fit
    std::optional<MonitorRecord> lastMonitor_;
};

}  // namespace korvex::host
