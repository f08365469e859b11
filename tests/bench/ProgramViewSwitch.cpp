// Loaded into the measured program by program_cost (LD_PRELOAD), never linked into it: lets
// the measuring tool show a page or press a button of the running program the way a
// technician's click would, so that the cost of each view can be measured from outside.
//
// The tool names a FIFO in ZEMO_VIEW_FIFO and writes one command a line:
//   page <object name of a page of PageControl1>
//   click <object name of a button>
//   3d on | off: the map chart in its 3D look (or its flat look), its swing between the two
//     over (its 3D button enabled again): the 3D button is clicked once when the chart shows
//     the other look. Answered once that holds, or "not found" with the reason when it does
//     not within 8 s (the button hidden, or kept disabled by a box that locks the window)
//   view <object name of a view button>: the 3D look settled and that view of it chosen (the
//     button clicked when it is not the checked one), answered once the button is checked,
//     within the same bound
//   check 3d on | off, check view <button>: whether that holds now, nothing clicked (for
//     after a measurement: a box that opened meanwhile may have turned the chart flat)
//   tab <object name of a tab bar> <index>: selects that tab (the map tab's sub-tabs)
//   open <recording>: the oscilloscope's open button, the recording chosen in the file dialog
//     at once; answered with "view-switch: opened in <ms> ms (read and shown in <ms> ms), <kB>
//     kB more resident", the time from the dialog's acceptance to the end of the chart's first
//     paint once the open has returned (a paint before that, in the dialog's own loop, still
//     shows the chart as it was), and to the open's return.
//   window max | normal | <width>x<height>: the main window maximised, in its normal state, or
//     in its normal state at that size (a window manager is needed to maximise it)
//   window size: answered with "view-switch: window <width> x <height>", the main window's
//     size now
//   count start: from now on counts the widgets' paint events and layout requests (an event
//     filter on the application, which itself costs a little: for diagnosis only)
//   count report: answered with "view-switch: <n> paints (<top classes>), <m> layout requests,
//     <k> window repaints, <f> 3D frames" since the start, and counts afresh; a window repaint
//     is one pass of a window's backing store (one update request handled), which costs a
//     round trip to the X server and a flush whatever it paints; a 3D frame is one frame the
//     3D graph drew and handed to the X server (one glXSwapBuffers, taken on its way to the
//     OpenGL library)
// Each command is answered on stderr with "view-switch: <command>: done" or ": not found".
// The FIFO is opened for reading and writing, so it never reports an end and costs nothing
// while no command comes.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSocketNotifier>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

/// Frames handed to the X server by OpenGL since the count started.
std::atomic<long> swappedFrames{0};

} // namespace

// Every frame of the 3D graph ends here on its way to the OpenGL library: counted, then
// passed on unchanged.
// (Display* and GLXDrawable, an X id, without the X headers, whose macros clash with Qt's.)
extern "C" __attribute__((visibility("default"))) void glXSwapBuffers(void* display, unsigned long drawable) {
    using TSwap = void (*)(void*, unsigned long);
    static const auto next = reinterpret_cast<TSwap>(::dlsym(RTLD_NEXT, "glXSwapBuffers"));
    swappedFrames.fetch_add(1, std::memory_order_relaxed);
    if (next != nullptr) {
        next(display, drawable);
    }
}

namespace {

/// The widget of that name and type that passes the test; names need not be unique.
template <typename T, typename TTest> T* FindWidget(const QString& name, TTest test) {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == name) {
            if (auto* found = qobject_cast<T*>(widget); found != nullptr && test(found)) {
                return found;
            }
        }
    }
    return nullptr;
}

long ResidentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

/// Times one open: from the file dialog's acceptance to the end of the chart's first paint
/// after the open returned, the paint that shows the file.
class TOpenTimer : public QObject {
public:
    TOpenTimer(QWidget* chart, QString path) : chart_(chart), path_(std::move(path)) {
        chart_->installEventFilter(this);
        // The dialog is modal: it is answered from its own event loop.
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, this, [this] { Answer(); });
        poll_.start();
    }
    /// The open button's click returned: the file is read and the chart's next paint shows it.
    void Opened() {
        opened_ = accepted_.isValid();
        openedMs_ = opened_ ? accepted_.elapsed() : -1;
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        // The dialog's own loop runs on for a moment after its acceptance: a paint of the live
        // chart there is not the file's.
        if (event->type() == QEvent::Paint && opened_ && !painting_) {
            // The paint is timed to its end: let it happen, then take the time.
            painting_ = true;
            QCoreApplication::sendEvent(chart_, event);
            const qint64 ms = accepted_.elapsed();
            std::fprintf(stderr,
                         "view-switch: opened in %lld ms (read and shown in %lld ms), %ld kB more resident\n",
                         static_cast<long long>(ms), static_cast<long long>(openedMs_),
                         ResidentKb() - residentBefore_);
            std::fflush(stderr);
            chart_->removeEventFilter(this);
            deleteLater();
            return true;
        }
        return false;
    }

private:
    void Answer() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        poll_.stop();
        residentBefore_ = ResidentKb();
        dialog->selectFile(path_);
        accepted_.start();
        QMetaObject::invokeMethod(dialog, "accept");
    }

    QPointer<QWidget> chart_;
    QString path_;
    QTimer poll_;
    QElapsedTimer accepted_;
    long residentBefore_ = 0;
    bool opened_ = false;
    qint64 openedMs_ = -1;
    bool painting_ = false;
};

/// Counts paint events by the painted widget's class, and layout requests.
class TPaintCounter : public QObject {
public:
    QString Report() {
        std::vector<std::pair<int, QString>> byClass;
        int total = 0;
        for (auto it = paints_.cbegin(); it != paints_.cend(); ++it) {
            byClass.emplace_back(it.value(), it.key());
            total += it.key().startsWith(QLatin1Char(' ')) ? 0 : it.value();
        }
        std::sort(byClass.rbegin(), byClass.rend());
        QStringList top;
        for (std::size_t i = 0;
             i < byClass.size() && i < (qEnvironmentVariableIsSet("ZEMO_VIEW_PAINT_NAMES") ? 30 : 6); ++i) {
            top << QStringLiteral("%1 %2").arg(byClass[i].second).arg(byClass[i].first);
        }
        const QString report =
            QStringLiteral("%1 paints (%2), %3 layout requests, %4 window repaints, %5 3D frames")
                .arg(total)
                .arg(top.join(QStringLiteral(", ")))
                .arg(layouts_)
                .arg(windowRepaints_)
                .arg(swappedFrames.exchange(0));
        paints_.clear();
        layouts_ = 0;
        windowRepaints_ = 0;
        return report;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            ++paints_[QString::fromLatin1(watched->metaObject()->className())];
            if (qEnvironmentVariableIsSet("ZEMO_VIEW_PAINT_NAMES")) {
                ++paints_[QStringLiteral("  %1 %2").arg(
                    QString::fromLatin1(watched->metaObject()->className()), watched->objectName())];
            }
        } else if (event->type() == QEvent::LayoutRequest) {
            ++layouts_;
        } else if (event->type() == QEvent::UpdateRequest && watched->isWidgetType()) {
            ++windowRepaints_;
        }
        return false;
    }

private:
    QHash<QString, int> paints_;
    int layouts_ = 0;
    int windowRepaints_ = 0;
};

TPaintCounter* counter = nullptr;

void Answer(const QByteArray& line, bool done) {
    std::fprintf(stderr, "view-switch: %s: %s\n", line.constData(), done ? "done" : "not found");
    std::fflush(stderr);
}

/// Where the map chart is: its look and its view buttons, as a command about them finds them.
struct TMapState {
    QStackedWidget* chart = nullptr;
    QAbstractButton* button3D = nullptr;
    /// The chart shows its 3D graph (the graph's page of the chart).
    [[nodiscard]] bool Shows3D() const { return chart != nullptr && chart->currentIndex() == 1; }
    /// The swing between the looks is over: the 3D button is enabled again.
    [[nodiscard]] bool Settled() const {
        return button3D != nullptr && button3D->isVisible() && button3D->isEnabled();
    }
};

TMapState FindMapState() {
    TMapState state;
    state.chart = FindWidget<QStackedWidget>(QStringLiteral("ChartMap"),
                                             [](QStackedWidget* found) { return found->isVisible(); });
    state.button3D = FindWidget<QAbstractButton>(QStringLiteral("Button3DView"),
                                                 [](QAbstractButton* found) { return found->isVisible(); });
    return state;
}

/// A state the map chart is to be brought into: "3d on", "3d off" or "view <button>". Step
/// says whether it holds, and may click once to bring it about; why it does not is kept for
/// the answer.
class TMapGoal {
public:
    explicit TMapGoal(const QString& goal) {
        const QStringList words = goal.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() == 2 && words[0] == QLatin1String("3d") &&
            (words[1] == QLatin1String("on") || words[1] == QLatin1String("off"))) {
            kind_ = k3D;
            on_ = words[1] == QLatin1String("on");
        } else if (words.size() == 2 && words[0] == QLatin1String("view")) {
            kind_ = kView;
            on_ = true;
            view_ = words[1];
        }
    }
    [[nodiscard]] bool IsValid() const { return kind_ != kNone; }
    [[nodiscard]] const QByteArray& Why() const { return why_; }

    /// Whether the goal holds now; with `act`, what is missing is clicked for (once per goal).
    bool Step(bool act) {
        const TMapState state = FindMapState();
        if (state.chart == nullptr) {
            why_ = "no map chart shown";
            return false;
        }
        if (kind_ == k3D) {
            if (state.Shows3D() == on_ && (state.Settled() || (!on_ && state.button3D == nullptr))) {
                return true;
            }
            if (!state.Settled()) {
                why_ = state.button3D == nullptr ? "Button3DView is hidden" : "Button3DView stays disabled";
                return false;
            }
            why_ = on_ ? "the chart stays flat" : "the chart stays in 3D";
            if (act && !clicked_) {
                clicked_ = true;
                state.button3D->click();
            }
            return false;
        }
        if (!state.Shows3D() || !state.Settled()) {
            why_ = "the chart is not settled in its 3D look";
            return false;
        }
        auto* button =
            FindWidget<QAbstractButton>(view_, [](QAbstractButton* found) { return found->isVisible(); });
        if (button == nullptr) {
            why_ = view_.toUtf8() + " is hidden";
            return false;
        }
        if (button->isChecked()) {
            return true;
        }
        why_ = view_.toUtf8() + (button->isEnabled() ? " is not chosen" : " is disabled");
        if (act && !clicked_ && button->isEnabled()) {
            clicked_ = true;
            button->click();
        }
        return false;
    }

private:
    enum { kNone, k3D, kView } kind_ = kNone;
    bool on_ = false;
    QString view_;
    bool clicked_ = false;
    QByteArray why_;
};

/// Brings the map chart into a goal and answers the command once it holds, or with the reason
/// once the bound has passed.
class TMapGoalWait : public QObject {
public:
    TMapGoalWait(QByteArray line, const QString& goal) : line_(std::move(line)), goal_(goal) {
        elapsed_.start();
        QObject::connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
        poll_.start(20);
        Poll();
    }

private:
    static constexpr qint64 kBoundMs = 8000;

    void Poll() {
        if (done_) {
            return;
        }
        if (goal_.Step(true)) {
            Finish(true);
        } else if (elapsed_.elapsed() > kBoundMs) {
            std::fprintf(stderr, "view-switch: %s: %s\n", line_.constData(), goal_.Why().constData());
            Finish(false);
        }
    }
    void Finish(bool done) {
        done_ = true;
        poll_.stop();
        Answer(line_, done);
        deleteLater();
    }

    QByteArray line_;
    TMapGoal goal_;
    QTimer poll_;
    QElapsedTimer elapsed_;
    bool done_ = false;
};

enum class TRun { Done, NotFound, Later };

bool Run(const QByteArray& line);

TRun RunCommand(const QByteArray& line) {
    const int space = line.indexOf(' ');
    const QByteArray verb = space < 0 ? line : line.left(space);
    const QString rest = space < 0 ? QString() : QString::fromUtf8(line.mid(space + 1));
    if (verb == "3d" || verb == "view") {
        if (!TMapGoal(QString::fromUtf8(line)).IsValid()) {
            return TRun::NotFound;
        }
        new TMapGoalWait(line, QString::fromUtf8(line));
        return TRun::Later;
    }
    if (verb == "check") {
        TMapGoal goal(rest);
        if (!goal.IsValid()) {
            return TRun::NotFound;
        }
        if (goal.Step(false)) {
            return TRun::Done;
        }
        std::fprintf(stderr, "view-switch: %s: %s\n", line.constData(), goal.Why().constData());
        return TRun::NotFound;
    }
    return Run(line) ? TRun::Done : TRun::NotFound;
}

bool Run(const QByteArray& line) {
    const int space = line.indexOf(' ');
    if (space < 0) {
        return false;
    }
    const QByteArray verb = line.left(space);
    const QString name = QString::fromUtf8(line.mid(space + 1));
    if (verb == "page") {
        // Other windows may have page controls of the same name: the one that holds the page.
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* pages = widget->objectName() == QLatin1String("PageControl1")
                              ? qobject_cast<QTabWidget*>(widget)
                              : nullptr;
            for (int index = 0; pages != nullptr && index < pages->count(); ++index) {
                if (pages->widget(index)->objectName() == name) {
                    pages->setCurrentIndex(index);
                    return true;
                }
            }
        }
        return false;
    }
    if (verb == "open") {
        auto* chart = FindWidget<QAbstractScrollArea>(
            QStringLiteral("ChartOscyloskop"), [](QAbstractScrollArea* found) { return found->isVisible(); });
        auto* button = FindWidget<QAbstractButton>(QStringLiteral("ButtonEject"), [](QAbstractButton* found) {
            return found->isVisible() && found->isEnabled();
        });
        if (chart == nullptr || button == nullptr) {
            return false;
        }
        QPointer<TOpenTimer> timer = new TOpenTimer(chart->viewport(), name);
        // The click runs the dialog's loop and the open; answer once it has returned.
        QTimer::singleShot(0, button, [button, timer] {
            button->click();
            if (timer) {
                timer->Opened();
            }
        });
        return true;
    }
    if (verb == "count") {
        if (name == QLatin1String("start")) {
            if (counter == nullptr) {
                counter = new TPaintCounter;
                QCoreApplication::instance()->installEventFilter(counter);
            }
            (void)counter->Report();
            return true;
        }
        if (name == QLatin1String("report") && counter != nullptr) {
            std::fprintf(stderr, "view-switch: %s\n", counter->Report().toUtf8().constData());
            return true;
        }
        return false;
    }
    if (verb == "window") {
        QMainWindow* main = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QMainWindow*>(widget); found != nullptr && found->isVisible()) {
                main = found;
            }
        }
        if (main == nullptr) {
            return false;
        }
        if (name == QLatin1String("size")) {
            std::fprintf(stderr, "view-switch: window %d x %d\n", main->width(), main->height());
            return true;
        }
        if (name == QLatin1String("max")) {
            main->showMaximized();
            return true;
        }
        main->showNormal();
        const QStringList sides = name.split(QLatin1Char('x'));
        if (sides.size() == 2 && sides[0].toInt() > 0 && sides[1].toInt() > 0) {
            main->resize(sides[0].toInt(), sides[1].toInt());
            return true;
        }
        return name == QLatin1String("normal");
    }
    if (verb == "tab") {
        const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool number = false;
        const int index = words.size() == 2 ? words[1].toInt(&number) : -1;
        auto* bar = number ? FindWidget<QTabBar>(words[0],
                                                 [index](QTabBar* found) {
                                                     return found->isVisible() && index >= 0 &&
                                                            index < found->count();
                                                 })
                           : nullptr;
        if (bar == nullptr) {
            return false;
        }
        bar->setCurrentIndex(index);
        return true;
    }
    if (verb == "click") {
        auto* button = FindWidget<QAbstractButton>(
            name, [](QAbstractButton* found) { return found->isVisible() && found->isEnabled(); });
        if (button == nullptr) {
            if (auto* seen = FindWidget<QAbstractButton>(name, [](QAbstractButton*) { return true; })) {
                std::fprintf(stderr, "view-switch: %s is %s\n", line.constData(),
                             !seen->isVisible() ? "hidden" : "disabled");
            }
            return false;
        }
        button->click();
        return true;
    }
    return false;
}

void Listen() {
    const QByteArray path = qgetenv("ZEMO_VIEW_FIFO");
    if (path.isEmpty()) {
        return;
    }
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "view-switch: cannot open %s\n", path.constData());
        return;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    auto* pending = new QByteArray;
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd, pending] {
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        pending->append(buffer, static_cast<qsizetype>(got));
        for (int end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
            const QByteArray line = pending->left(end).trimmed();
            pending->remove(0, end + 1);
            const TRun run = RunCommand(line);
            if (run != TRun::Later) {
                Answer(line, run == TRun::Done);
            }
        }
    });
}

void Start() {
    // The pre-routine runs inside the application's constructor; listen once it is done.
    QTimer::singleShot(0, QCoreApplication::instance(), Listen);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
