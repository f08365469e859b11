// A measuring tool: how long the real program takes from its start to its first window on
// screen, against a bare Qt main window (bare_main_window) started the same way in the same
// X server. Both are started in turn, the order swapped in every pair, each with the same
// temporary home and XDG folders, and each reports the end of its first window's first paint
// through ZEMO_FIRST_PAINT_MARK (a CLOCK_MONOTONIC time); the time is counted from just before
// the process is started. One start of each comes first and is not counted (the program
// writes its settings then). Run by hand under an X server:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/bench/startup_time [pairs]
// Default: 20 pairs. ZEMO_PROGRAM names another build of the program to measure; ZEMO_AGAINST
// another program to measure it against in place of the bare window (another build of the
// program, or the bare window linked with more libraries). Besides the wall times it prints
// the CPU time each process (all its threads) had used by its first paint, and the median of
// the pairs' differences, which the machine's load disturbs less than the two medians.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

long long MonotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    if (values.empty()) {
        return 0.0;
    }
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

struct TStart {
    double ms = 0.0;
    double cpuMs = 0.0;
    QString window;
};

/// The CPU time the process' threads have had so far, from the scheduler's own count.
double CpuMs(qint64 pid) {
    double ms = 0.0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly)) {
            ms += stat.readAll().split(' ').value(0).toDouble() / 1e6;
        }
    }
    return ms;
}

/// Starts the program, waits for its first paint and ends it; nothing when it never painted.
std::optional<TStart> StartOnce(const QString& program, const QTemporaryDir& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    // No port to find: start-up alone is measured.
    environment.insert("ZEMO_SERIAL_PORTS", "");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("ZEMO_FIRST_PAINT_MARK", "1");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    const long long started = MonotonicNs();
    process.start(program, {});
    QByteArray log;
    std::optional<TStart> result;
    const long long deadline = started + 30LL * 1000000000LL;
    while (!result && MonotonicNs() < deadline && process.state() != QProcess::NotRunning) {
        (void)process.waitForReadyRead(100);
        log += process.readAll();
        const qsizetype at = log.indexOf("first-paint: ");
        const qsizetype end = at >= 0 ? log.indexOf('\n', at) : -1;
        if (end > at) {
            const QList<QByteArray> fields = log.mid(at, end - at).split(' ');
            if (fields.size() >= 2) {
                result = TStart{static_cast<double>(fields[1].toLongLong() - started) / 1e6,
                                CpuMs(process.processId()),
                                fields.size() >= 3 ? QString::fromUtf8(fields[2]) : QString()};
            }
        }
    }
    process.terminate();
    if (!process.waitForFinished(15000)) {
        process.kill();
        (void)process.waitForFinished(5000);
    }
    if (!result) {
        std::fprintf(stderr, "%s never painted a window:\n%s\n", qPrintable(program), log.constData());
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "startup_time needs an X server (xvfb-run)\n");
        return 1;
    }
    QTemporaryDir home;
    if (!home.isValid() || !QDir(home.path()).mkpath("runtime")) {
        std::fprintf(stderr, "no temporary home\n");
        return 1;
    }
    QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString program = qEnvironmentVariable("ZEMO_PROGRAM", ZEMO_PROGRAM);
    const QString bare = qEnvironmentVariable("ZEMO_AGAINST", ZEMO_BARE_WINDOW);
    const char* against = qEnvironmentVariableIsSet("ZEMO_AGAINST") ? "against" : "bare Qt main window";

    // The program's first start writes its settings; both have their files in the cache after.
    if (!StartOnce(program, home) || !StartOnce(bare, home)) {
        return 1;
    }
    std::vector<double> programMs;
    std::vector<double> bareMs;
    std::vector<double> programCpuMs;
    std::vector<double> bareCpuMs;
    std::vector<double> differenceMs;
    std::vector<double> cpuDifferenceMs;
    std::printf("startup_time: %d pairs, start to the end of the first window's first paint\n", pairs);
    for (int pair = 0; pair < pairs; ++pair) {
        const bool programFirst = pair % 2 == 0;
        std::optional<TStart> ours;
        std::optional<TStart> theirs;
        if (programFirst) {
            ours = StartOnce(program, home);
            theirs = StartOnce(bare, home);
        } else {
            theirs = StartOnce(bare, home);
            ours = StartOnce(program, home);
        }
        if (!ours || !theirs) {
            return 1;
        }
        programMs.push_back(ours->ms);
        bareMs.push_back(theirs->ms);
        programCpuMs.push_back(ours->cpuMs);
        bareCpuMs.push_back(theirs->cpuMs);
        differenceMs.push_back(ours->ms - theirs->ms);
        cpuDifferenceMs.push_back(ours->cpuMs - theirs->cpuMs);
        std::printf("pair %2d: program %6.1f ms (%s, CPU %5.1f ms), %s %6.1f ms (CPU %5.1f ms)\n", pair + 1,
                    ours->ms, qPrintable(ours->window), ours->cpuMs, against, theirs->ms, theirs->cpuMs);
    }
    const double ours = Median(programMs);
    const double theirs = Median(bareMs);
    std::printf("median: program %.1f ms, %s %.1f ms, %.2fx\n", ours, against, theirs, ours / theirs);
    std::printf("median CPU to the first paint: program %.1f ms, %s %.1f ms\n", Median(programCpuMs), against,
                Median(bareCpuMs));
    std::printf("median of the pairs' differences: %+.1f ms wall, %+.1f ms CPU\n", Median(differenceMs),
                Median(cpuDifferenceMs));
    return 0;
}
