// The real program end to end: started with a fresh home and only the pseudo-terminal of the
// simulated controller as its serial port, it finds the controller by itself, reads its
// settings and keeps reading its live data; SIGTERM closes it the normal way and the port it
// found is remembered in its settings. Runs on an X server; every wait is bounded.

#include "PtySimulator.h"
#include "RunEventsUntil.h"
#include "SimulatedVarkV2.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Sim = SimulatedVarkV2;

constexpr std::chrono::milliseconds kPatience{30000};

int RequestsOf(const Sim& sim, std::uint8_t command) {
    int count = 0;
    for (const TBytes& request : sim.Requests()) {
        count += request.size() > 1 && request[1] == command ? 1 : 0;
    }
    return count;
}

TEST(Program, FindsTheControllerByItselfAndRemembersItsPort) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "runs on an X server (xvfb-run)";
    Sim controller;
    PtySimulator pty(controller);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkpath("runtime"));
    QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    environment.insert("ZEMO_SERIAL_PORTS", QString::fromStdString(pty.SlavePath()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    QProcess program;
    program.setProcessEnvironment(environment);
    QByteArray log;
    QObject::connect(&program, &QProcess::readyReadStandardError,
                     [&] { log += program.readAllStandardError(); });
    program.start(ZEMO_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted(10000));

    const bool served = RunEventsUntil(
        [&] {
            return program.state() != QProcess::Running ||
                   (RequestsOf(controller, 0x0C) > 0 && log.contains("zemo.connection: 700_1") &&
                    RequestsOf(controller, 0x01) >= 5);
        },
        [] {}, kPatience, 20);
    ASSERT_EQ(program.state(), QProcess::Running) << log.toStdString();
    ASSERT_TRUE(served) << log.toStdString();
    const int liveReads = RequestsOf(controller, 0x01);
    EXPECT_TRUE(
        RunEventsUntil([&] { return RequestsOf(controller, 0x01) >= liveReads + 5; }, [] {}, kPatience, 20))
        << "the live data is read on and on";

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(15000)) << log.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << log.toStdString();

    const QStringList inis = QDir(home.filePath("data/Zemo II")).entryList({"Settings *.ini"}, QDir::Files);
    ASSERT_EQ(inis.size(), 1) << log.toStdString();
    QSettings ini(home.filePath("data/Zemo II/" + inis.first()), QSettings::IniFormat);
    EXPECT_TRUE(ini.value("Port/portTypuCOM").toBool());
    EXPECT_EQ(ini.value("Port/COM_Name").toString().toStdString(), pty.SlavePath());
    EXPECT_TRUE(ini.value("Port/AutoSearch").toBool());
}

} // namespace
