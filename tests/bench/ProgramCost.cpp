// What the real program costs a workshop laptop: the share of one core that the whole
// program (every thread) uses while it is connected to the simulated controller on a
// pseudo-terminal and reads its live data, and while it sits idle with no controller
// to connect to: with the default settings (the automatic port search on) and with the search
// off. The controller's engine runs: every live block differs from the one before, so the
// displayed values move as they do on a car at work. Connected, it is measured with each of
// four views shown in turn: the parameters tab, the oscilloscope (on the calibration tab),
// the flat map chart and the 3D map (both on the map tab). Also the main thread's wake-ups a
// second, the live reads answered, the resident memory and the threads; after the 3D map, the
// flat map once more, to see the 3D graph's memory and threads given back. Every figure
// names the size of the main window it was measured at: the cost of the charts follows it. A
// measuring tool, run by hand, under an X server with a window manager as the technician's:
//   xvfb-run -a -s "-screen 0 1920x1080x24" sh -c 'openbox & build/tests/bench/program_cost [seconds] [generation] [recording]'
// With a recording (an *.osc file, or "long" for the 37 MB recording of 200,000 records that
// recording_bench reads, written for the run into the tool's temporary folder; "long-fractions"
// and "long-without-obd" for the other two kinds of LongRecording.h), the views
// are left out: connected, with the oscilloscope shown, the file is read once to warm the
// cache, then five times by plain read(2), each into memory mapped afresh (the reference,
// their median); then the program opens the recording five times through the
// oscilloscope's open button (the file dialog answered at once) and prints how long each open
// took from the dialog's acceptance to the end of the chart's paint that shows the file, and
// the resident memory it added. The first open is the figure (the technician's); the later
// ones may reuse memory the one before gave back and are reported apart. The live reads the
// controller answered over the opens are counted against those its pace asks for.
// Without an X server the program runs offscreen. Defaults: 30 s, generation 2, and the
// window as the program opens it (maximised, which needs a window manager: without one it
// keeps its normal size of 975 x 592). ZEMO_COST_WINDOW chooses the window: "max"
// (maximised), "normal", or a size in its normal state ("1280x1024"). The environment
// variable ZEMO_PROGRAM names another build of the program to measure;
// ZEMO_COST_PAINTS=1 also counts the paint events, layout requests, window repaints (passes
// of a window's backing store) and 3D frames of each measured view (which costs the program
// a little more);
// ZEMO_COST_VIEWS, a list of view names separated by
// commas ("parameters,oscilloscope"; also "flat map", "3D map", "after 3D"), measures only
// those views, and the idle program only when "idle" is named. The views are switched
// through a small library loaded into the program (program_view_switch). Three more views
// are measured only when named there: "temperature correction" and "rpm correction", the
// map tab's sub-tabs, for which the controller is one whose variant has both corrections;
// and "petrol 3D map", the collected petrol map in 3D, of generation 7 and later. A view that
// cannot be shown, or that is left while it is measured (a box that opens by itself turns the
// map flat), ends the run with a failure: no figure is printed for a view other than its own.

#include "LongRecording.h"
#include "PtySimulator.h"
#include "RunEventsUntil.h"
#include "SimulatedVarkV2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::chrono::milliseconds kPatience{60000};
/// Start-up, binding and the first full reads are left out of the measurement.
constexpr int kSettleMs = 3000;

/// CPU time of every thread of the process, in ns, from the scheduler's own counters. A
/// thread that ends keeps what it had used at the last look: Qt's pool ends its idle threads
/// after 30 s, and their time must not drop out of the sum.
class TThreadTimes {
public:
    explicit TThreadTimes(qint64 pid) : pid_(pid) {}
    void Look() {
        const QDir tasks(QString("/proc/%1/task").arg(pid_));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            std::ifstream in(tasks.filePath(task + "/schedstat").toStdString());
            std::uint64_t ns = 0;
            if (in >> ns) {
                times_[task] = ns;
            }
        }
    }
    [[nodiscard]] std::uint64_t TotalNs() const {
        std::uint64_t total = 0;
        for (const auto& [task, ns] : times_) {
            total += ns;
        }
        return total;
    }

private:
    qint64 pid_;
    std::map<QString, std::uint64_t> times_;
};

/// Times the main thread was switched in: each is a wake-up (or a preemption).
std::uint64_t MainThreadSwitches(qint64 pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    std::string line;
    std::uint64_t total = 0;
    while (std::getline(in, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
            line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
            total += std::strtoull(line.substr(line.find(':') + 1).c_str(), nullptr, 10);
        }
    }
    return total;
}

/// A line of /proc/<pid>/status as a number ("VmRSS", in kB; "Threads").
long StatusNumber(qint64 pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::strtol(line.substr(key.size() + 1).c_str(), nullptr, 10);
        }
    }
    return -1;
}

void RunEventsFor(int ms) {
    (void)RunEventsUntil([] { return false; }, [] {}, std::chrono::milliseconds(ms), 50);
}

/// Milliseconds that a plain read(2) of the whole file takes into memory that nothing has
/// touched yet, as a program's first read of a file finds it: mapped afresh from the system
/// for this read alone and given back after it. A negative time when the file did not read
/// whole.
double PlainReadMs(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size <= 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return -1.0;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* fresh = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fresh == MAP_FAILED) {
        ::close(fd);
        return -1.0;
    }
    auto* bytes = static_cast<char*>(fresh);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ::munmap(fresh, size);
    return done == size ? ms : -1.0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

int LiveReads(const SimulatedVarkV2& sim) {
    int count = 0;
    for (const TBytes& request : sim.Requests()) {
        count += request.size() > 1 && request[1] == 0x01 ? 1 : 0;
    }
    return count;
}

class TProgram {
public:
    TProgram(const QTemporaryDir& home, const QString& ports, const QString& viewFifo = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_DATA_HOME", home.filePath("data"));
        environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        environment.insert("ZEMO_SERIAL_PORTS", ports);
        environment.insert("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
        if (!viewFifo.isEmpty()) {
            environment.insert("ZEMO_VIEW_FIFO", viewFifo);
            environment.insert("LD_PRELOAD", ZEMO_VIEW_SWITCH);
        }
        process_.setProcessEnvironment(environment);
        QObject::connect(&process_, &QProcess::readyReadStandardError,
                         [this] { log_ += process_.readAllStandardError(); });
        // Another build of the program may be measured against this one.
        const QString program = qEnvironmentVariable("ZEMO_PROGRAM", ZEMO_PROGRAM);
        process_.start(program, {});
        (void)process_.waitForStarted(10000);
    }
    ~TProgram() {
        process_.terminate();
        if (!process_.waitForFinished(15000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    [[nodiscard]] bool IsRunning() const { return process_.state() == QProcess::Running; }
    [[nodiscard]] qint64 Pid() const { return process_.processId(); }
    [[nodiscard]] const QByteArray& Log() const { return log_; }

    /// Hands a command to the view switcher in the program and waits for its answer.
    bool Command(const QString& fifo, const QByteArray& command) {
        const int fd = ::open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        const QByteArray line = command + '\n';
        const bool written =
            ::write(fd, line.constData(), static_cast<std::size_t>(line.size())) == line.size();
        ::close(fd);
        // The same command may have been answered before: only a new answer counts.
        const qsizetype from = log_.size();
        const QByteArray done = "view-switch: " + command + ": done";
        const QByteArray missing = "view-switch: " + command + ": not found";
        return written &&
               RunEventsUntil(
                   [&] {
                       return !IsRunning() || log_.indexOf(done, from) >= 0 ||
                              log_.indexOf(missing, from) >= 0;
                   },
                   [] {}, std::chrono::milliseconds(10000), 20) &&
               log_.indexOf(done, from) >= 0;
    }

    /// Puts the main window in the chosen state or size ("max", "normal", "1280x1024"); an
    /// empty choice leaves it as the program opened it.
    bool ChooseWindow(const QString& fifo, const QString& choice) {
        return choice.isEmpty() || Command(fifo, "window " + choice.toUtf8());
    }

    /// The main window's size as the program reports it ("1920 x 1061"); "?" without an answer.
    QByteArray WindowSize(const QString& fifo) {
        const qsizetype from = log_.size();
        static const QRegularExpression answer(QStringLiteral("view-switch: window (\\d+ x \\d+)\n"));
        const QRegularExpressionMatch size = Command(fifo, "window size")
                                                 ? answer.match(QString::fromUtf8(log_.mid(from)))
                                                 : QRegularExpressionMatch();
        return size.hasMatch() ? size.captured(1).toUtf8() : QByteArray("?");
    }

private:
    QProcess process_;
    QByteArray log_;
};

/// Runs the program's events for the given time and prints what it cost, with the size of the
/// main window.
bool Measure(const char* what, TProgram& program, const QString& fifo, int seconds) {
    RunEventsFor(kSettleMs);
    const QByteArray window = program.WindowSize(fifo);
    if (!program.IsRunning()) {
        std::fprintf(stderr, "%s: the program ended\n%s\n", what, program.Log().constData());
        return false;
    }
    TThreadTimes threads(program.Pid());
    threads.Look();
    const std::uint64_t cpuBefore = threads.TotalNs();
    const std::uint64_t switchesBefore = MainThreadSwitches(program.Pid());
    const auto start = std::chrono::steady_clock::now();
    (void)RunEventsUntil([] { return false; }, [&threads] { threads.Look(); },
                         std::chrono::milliseconds(seconds * 1000), 50);
    threads.Look();
    const std::uint64_t cpuAfter = threads.TotalNs();
    const std::uint64_t switchesAfter = MainThreadSwitches(program.Pid());
    const double wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!program.IsRunning()) {
        std::fprintf(stderr, "%s: the program ended\n%s\n", what, program.Log().constData());
        return false;
    }
    const double cpuMs = static_cast<double>(cpuAfter - cpuBefore) / 1e6;
    std::printf(
        "%-13s at %s: %.1f ms of CPU in %.1f s: %.2f %% of one core, %.0f main-thread wake-ups a second, "
        "%ld MB resident, %ld threads\n",
        what, window.constData(), cpuMs, wallS, cpuMs / (wallS * 10.0),
        static_cast<double>(switchesAfter - switchesBefore) / wallS,
        StatusNumber(program.Pid(), "VmRSS") / 1024, StatusNumber(program.Pid(), "Threads"));
    return true;
}

bool CountingPaints() {
    return !qEnvironmentVariableIsEmpty("ZEMO_COST_PAINTS");
}

/// Starts counting the paints of the program, when they are counted.
void StartPaintCount(TProgram& program, const QString& fifo) {
    if (CountingPaints()) {
        (void)program.Command(fifo, "count start");
    }
}

/// Prints the paints counted since the start, when they are counted.
void ReportPaintCount(TProgram& program, const QString& fifo) {
    const qsizetype from = program.Log().size();
    if (CountingPaints() && program.Command(fifo, "count report")) {
        const qsizetype at = program.Log().indexOf("view-switch: ", from);
        std::printf("%-13s %s (with the settling time)\n", "",
                    program.Log().mid(at + 13, program.Log().indexOf('\n', at) - at - 13).constData());
    }
}

/// Measures the program as `Measure` does, with the paints counted meanwhile when they are
/// counted.
bool MeasureWithPaints(const char* what, TProgram& program, const QString& fifo, int seconds) {
    StartPaintCount(program, fifo);
    if (!Measure(what, program, fifo, seconds)) {
        return false;
    }
    ReportPaintCount(program, fifo);
    return true;
}

/// A home of its own for a program, with the private runtime folder Qt wants and the FIFO of
/// the view switcher; empty when it could not be made.
QString MakeHome(const QTemporaryDir& home) {
    if (!home.isValid() || !QDir(home.path()).mkpath("runtime")) {
        return {};
    }
    QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString fifo = home.filePath("views");
    return ::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0 ? fifo : QString();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int generation = argc > 2 ? std::atoi(argv[2]) : 2;
    std::string recording = argc > 3 ? argv[3] : "";

    QTemporaryDir home;
    const QString fifo = MakeHome(home);
    if (fifo.isEmpty()) {
        std::fprintf(stderr, "no temporary home\n");
        return 1;
    }
    // "long" (or "long-fractions", "long-without-obd"): a 37 MB recording of 200,000 records,
    // written here for this run.
    std::unique_ptr<longrecording::LongRecording> written;
    if (longrecording::TKind kind{}; longrecording::KindNamed(recording, kind)) {
        written = std::make_unique<longrecording::LongRecording>(home.path().toStdString(), kind);
        recording = written->Path();
    }

    SimulatedVarkV2 sim(generation);
    if (generation >= 10) {
        sim.SetImageByte(1, 1); // 10.2 and later may only be updated
    }
    // ZEMO_COST_STILL=1: the engine stands still, for what the moving values cost beside it.
    const bool still = !qEnvironmentVariableIsEmpty("ZEMO_COST_STILL");
    sim.SetRunningEngine(!still);
    const QStringList chosen = qEnvironmentVariable("ZEMO_COST_VIEWS").split(',', Qt::SkipEmptyParts);
    const bool corrections = chosen.contains("temperature correction") || chosen.contains("rpm correction");
    if (corrections) {
        // Controller model 3 of type 0: the variant with the temperature and rpm corrections.
        sim.SetImageByte(21, 3);
        sim.SetImageByte(22, 0);
    }
    PtySimulator pty(sim);
    // About the pace of a 9600-baud line: 12 bytes every 12 ms.
    pty.SplitAnswer(12);
    pty.SetPieceGap(12);

    const QString window = qEnvironmentVariable("ZEMO_COST_WINDOW");
    std::printf("program_cost: generation %d, %d s each, %s, %s, the window %s\n", generation, seconds,
                still ? "an engine that stands still" : "a running engine",
                qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "on the X server",
                window.isEmpty() ? "as the program opens it" : qPrintable(window));
    {
        // The program finds the controller by itself and polls its live data.
        TProgram program(home, QString::fromStdString(pty.SlavePath()), fifo);
        const bool connected = RunEventsUntil(
            [&] {
                return !program.IsRunning() ||
                       (program.Log().contains("zemo.connection: 700_1") && LiveReads(sim) >= 5);
            },
            [] {}, kPatience, 20);
        if (!connected || !program.IsRunning()) {
            std::fprintf(stderr, "the program did not connect (%d live reads)\n%s\n", LiveReads(sim),
                         program.Log().constData());
            return 1;
        }
        if (!program.ChooseWindow(fifo, window)) {
            std::fprintf(stderr, "the window could not be made \"%s\"\n", qPrintable(window));
            return 1;
        }
        // For a profiler to attach to.
        std::printf("program pid %lld\n", static_cast<long long>(program.Pid()));
        std::fflush(stdout);
        if (!recording.empty()) {
            if (!program.Command(fifo, "page TabAutoKalibracja")) {
                std::fprintf(stderr, "the oscilloscope was not shown\n");
                return 1;
            }
            RunEventsFor(kSettleMs);
            const QByteArray size = program.WindowSize(fifo);
            // The cache is warm, as for a file the technician has just copied or opened before:
            // one read that is not counted; then the reference, each read into fresh memory.
            (void)PlainReadMs(recording);
            std::vector<double> reads;
            for (int run = 0; run < 5; ++run) {
                reads.push_back(PlainReadMs(recording));
                if (reads.back() < 0.0) {
                    std::fprintf(stderr, "the recording did not read whole\n");
                    return 1;
                }
            }
            const double reference = Median(reads);
            std::printf("plain read(2) of the %lld-byte file into fresh memory, warm cache: median %.1f ms "
                        "(%.1f to %.1f ms in 5 reads)\n",
                        static_cast<long long>(std::filesystem::file_size(recording)), reference,
                        *std::min_element(reads.begin(), reads.end()),
                        *std::max_element(reads.begin(), reads.end()));
            std::vector<double> later;
            // The live link reads on while the recordings open: its answers over the opens
            // against the reads its 100 ms pace asks for in that time.
            const int readsBefore = LiveReads(sim);
            const auto opensStart = std::chrono::steady_clock::now();
            for (int run = 0; run < 5; ++run) {
                const qsizetype from = program.Log().size();
                const QByteArray command = "open " + QByteArray::fromStdString(recording);
                if (!program.Command(fifo, command) ||
                    !RunEventsUntil(
                        [&] { return program.Log().indexOf("view-switch: opened in", from) >= 0; }, [] {},
                        std::chrono::milliseconds(30000), 5)) {
                    std::fprintf(stderr, "the recording was not opened\n%s\n", program.Log().constData());
                    return 1;
                }
                const qsizetype at = program.Log().indexOf("view-switch: opened in", from);
                const QByteArray line = program.Log().mid(at, program.Log().indexOf('\n', at) - at);
                const double ms = line.mid(static_cast<qsizetype>(std::strlen("view-switch: opened in ")))
                                      .split(' ')
                                      .first()
                                      .toDouble();
                std::printf("open %d at %s: %s\n", run + 1, size.constData(), line.mid(13).constData());
                if (run == 0) {
                    // What the technician sees: the program's first open of a recording, into
                    // memory it has not had before. The opens after it may reuse what the
                    // recording before gave back, and are told apart.
                    std::printf("first open through the window at %s: %.0f ms against a plain read's %.1f ms "
                                "(%.2fx)\n",
                                size.constData(), ms, reference, ms / reference);
                    std::fflush(stdout);
                } else {
                    later.push_back(ms);
                }
                RunEventsFor(1000);
            }
            std::printf("later opens at %s: median %.0f ms (%.2fx)\n", size.constData(), Median(later),
                        Median(later) / reference);
            const double opensS =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - opensStart).count();
            std::printf("live reads answered over the five opens: %d in %.1f s (%.0f at one every 100 ms)\n",
                        LiveReads(sim) - readsBefore, opensS, opensS * 10.0);
            return 0;
        }
        struct TView {
            const char* name;
            std::vector<QByteArray> commands;
        };
        // A command marked "?" may find nothing to do: the petrol-map box of generation 7 and
        // later, which opens by itself and locks the main window while the map is not
        // collected, is closed if it is open, as the technician closes it before going on. The
        // look of the map chart is asked as a state ("3d on", "view ButtonShowBenz"), never as
        // a click on its toggle, which may find the chart in either look or still swinging;
        // and it is checked again once the view is measured. "after 3D" is the flat map again,
        // the 3D graph left: its memory and threads should be back.
        const std::vector<TView> views = {
            {"parameters", {"page TabParametry", "?click ButtonOK"}},
            {"oscilloscope", {"page TabAutoKalibracja", "?click ButtonOK"}},
            {"flat map", {"page TabMapa", "?click ButtonOK", "?tab TabControlMapy 0", "3d off"}},
            // The 3D look opens on the correction map.
            {"3D map", {"page TabMapa", "?click ButtonOK", "?tab TabControlMapy 0", "3d on"}},
            {"after 3D", {"page TabMapa", "?click ButtonOK", "?tab TabControlMapy 0", "3d off"}},
            // The map tab's sub-tabs after the map and the deviation.
            {"temperature correction", {"page TabMapa", "?click ButtonOK", "tab TabControlMapy 2"}},
            {"rpm correction", {"page TabMapa", "?click ButtonOK", "tab TabControlMapy 3"}},
            // The petrol map the controller collected, in 3D (generation 7 and later).
            // Back on the map's own sub-tab first: a correction sub-tab measured before hides
            // the chart and its buttons.
            {"petrol 3D map",
             {"page TabMapa", "?click ButtonOK", "?tab TabControlMapy 0", "3d on", "view ButtonShowBenz"}},
        };
        if (generation >= 7) {
            // The petrol-map box opens once the model has seen the first few live blocks of
            // the connection: waited for and closed before any view, so that it neither
            // opens in the middle of a measurement nor turns the chart flat there.
            const int from = LiveReads(sim);
            (void)RunEventsUntil([&] { return !program.IsRunning() || LiveReads(sim) >= from + 20; }, [] {},
                                 std::chrono::milliseconds(10000), 20);
            (void)program.Command(fifo, "click ButtonOK");
        }
        for (const TView& view : views) {
            const bool named = std::strstr(view.name, "correction") != nullptr ||
                               std::strstr(view.name, "petrol") != nullptr;
            if ((!chosen.isEmpty() || named) && !chosen.contains(QString::fromLatin1(view.name))) {
                continue;
            }
            // The states the view was asked in, to be checked once it is measured.
            std::vector<QByteArray> states;
            for (QByteArray command : view.commands) {
                const bool optional = command.startsWith('?');
                if (optional) {
                    command = command.mid(1);
                    (void)program.Command(fifo, command);
                    continue;
                }
                if (command.startsWith("3d ") || command.startsWith("view ")) {
                    states.push_back("check " + command);
                }
                if (!program.Command(fifo, command)) {
                    // A view that cannot be shown is a failure of the run, never a figure left out.
                    std::fprintf(stderr, "%s not shown: \"%s\" failed\n%s\n", view.name, command.constData(),
                                 program.Log().right(2000).constData());
                    return 1;
                }
            }
            StartPaintCount(program, fifo);
            const int reads = LiveReads(sim);
            if (!Measure(view.name, program, fifo, seconds)) {
                return 1;
            }
            for (const QByteArray& state : states) {
                if (!program.Command(fifo, state)) {
                    std::fprintf(stderr, "%s left while it was measured: \"%s\" failed\n%s\n", view.name,
                                 state.constData(), program.Log().right(2000).constData());
                    return 1;
                }
            }
            std::printf("%-13s %d live reads answered\n", "", LiveReads(sim) - reads);
            ReportPaintCount(program, fifo);
        }
    }
    if (!chosen.isEmpty() && !chosen.contains("idle")) {
        return 0;
    }
    {
        // The settings as the program first starts with them (the automatic port search on) and
        // no controller: the search finds none and says so, and the program waits for the
        // technician with the search window open behind that message.
        QTemporaryDir fresh;
        const QString freshFifo = MakeHome(fresh);
        if (freshFifo.isEmpty()) {
            std::fprintf(stderr, "no temporary home\n");
            return 1;
        }
        // No port at all (the USB adapter not plugged in): the search ends at once, and what is
        // measured is the program waiting, not a probe's waits.
        TProgram program(fresh, "", freshFifo);
        if (!RunEventsUntil([&] { return !program.IsRunning() || program.Command(freshFifo, "window size"); },
                            [] {}, kPatience, 100) ||
            !program.IsRunning() || !program.ChooseWindow(freshFifo, window)) {
            std::fprintf(stderr, "the program did not start\n%s\n", program.Log().constData());
            return 1;
        }
        if (!MeasureWithPaints("idle", program, freshFifo, seconds)) {
            return 1;
        }
    }
    {
        // No port to connect to and no search: the program waits for the technician.
        const QStringList inis =
            QDir(home.filePath("data/Zemo II")).entryList({"Settings *.ini"}, QDir::Files);
        if (inis.size() != 1) {
            std::fprintf(stderr, "the program left no settings file\n");
            return 1;
        }
        {
            QSettings ini(home.filePath("data/Zemo II/" + inis.first()), QSettings::IniFormat);
            ini.setValue("Port/AutoSearch", false);
        }
        TProgram program(home, "", fifo);
        if (!RunEventsUntil(
                [&] { return !program.IsRunning() || program.Log().contains("zemo.connection: 700_2"); },
                [] {}, kPatience, 20) ||
            !program.ChooseWindow(fifo, window)) {
            std::fprintf(stderr, "the program did not start\n%s\n", program.Log().constData());
            return 1;
        }
        if (!MeasureWithPaints("idle, no search", program, fifo, seconds)) {
            return 1;
        }
    }
    return 0;
}
