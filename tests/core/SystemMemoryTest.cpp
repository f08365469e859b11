// The memory the program could take: the least of the system's free memory, the room under
// its control groups' limits and the room under its own address-space limits; or the figure a
// test puts in its place.

#include "SystemMemory.h"
#include "PipeRescuer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;

TEST(SystemMemory, TheSystemsFigureLiesWithinItsMemoryAndATestsFigureTakesItsPlace) {
    const std::optional<std::int64_t> free = AvailableMemory();
    ASSERT_TRUE(free.has_value()) << "Linux says how much memory is available";
    const std::int64_t total = static_cast<std::int64_t>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE);
    EXPECT_GT(*free, 0);
    EXPECT_LE(*free, total);
    if (const std::optional<std::int64_t> groups = ControlGroupMemoryHeadroom("/proc/self")) {
        EXPECT_LE(*free, *groups);
    }

    SetAvailableMemorySource([] { return std::optional<std::int64_t>(1234); });
    EXPECT_EQ(AvailableMemory(), 1234);
    SetAvailableMemorySource({});
    EXPECT_EQ(AvailableMemory().has_value(), free.has_value());
}

/// Run in a child: under an address-space limit 256 MiB above what is mapped now, the room told
/// is that limit's, however much the system has free. Exits 0 when it is.
[[noreturn]] void TellTheRoomUnderAnAddressSpaceLimit() {
    std::int64_t mapped = 0;
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            std::_Exit(2);
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:")) {
                mapped = line.mid(7).trimmed().split(' ').front().toLongLong() * 1024;
            }
        }
    }
    const rlimit bound{static_cast<rlim_t>(mapped + 256 * kMiB), RLIM_INFINITY};
    if (mapped == 0 || ::setrlimit(RLIMIT_AS, &bound) != 0) {
        std::_Exit(3);
    }
    const std::optional<std::int64_t> room = AddressSpaceHeadroom();
    const std::optional<std::int64_t> free = AvailableMemory();
    // What the program maps on its way to the figures takes a little of the room.
    const bool right = room && *room <= 256 * kMiB && *room > 200 * kMiB && free && *free <= *room;
    std::_Exit(right ? 0 : 1);
}

// A program under `ulimit -v` is refused memory past its limit, however much the system has
// free: the limit less what it has mapped already is all it can take.
TEST(SystemMemory, TheAddressSpaceLimitBoundsTheMemoryTheProgramCanTake) {
    EXPECT_EXIT(TellTheRoomUnderAnAddressSpaceLimit(), testing::ExitedWithCode(0), "");
}

TEST(SystemMemory, WithoutAnAddressSpaceLimitThereIsNoRoomToTell) {
    rlimit as{};
    rlimit data{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &as), 0);
    ASSERT_EQ(::getrlimit(RLIMIT_DATA, &data), 0);
    if (as.rlim_cur != RLIM_INFINITY || data.rlim_cur != RLIM_INFINITY) {
        GTEST_SKIP() << "this process runs under a limit";
    }
    EXPECT_FALSE(AddressSpaceHeadroom().has_value());
}

/// A process folder ("cgroup", "mountinfo") and the control-group folders it names, under a
/// temporary folder.
class ControlGroups : public testing::Test {
protected:
    void Write(const QString& relative, const QByteArray& text) {
        const QString path = root.filePath(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    }
    /// A group's limit, use and inactive file cache; an empty limit writes no limit file.
    void Group(const QString& folder, const QByteArray& limit, std::int64_t usage, std::int64_t cache,
               bool unified) {
        if (!limit.isEmpty()) {
            Write(folder + (unified ? "/memory.max" : "/memory.limit_in_bytes"), limit + "\n");
        }
        Write(folder + (unified ? "/memory.current" : "/memory.usage_in_bytes"),
              QByteArray::number(usage) + "\n");
        Write(folder + "/memory.stat",
              QByteArray(unified ? "anon 1\ninactive_file " : "cache 1\ntotal_inactive_file ") +
                  QByteArray::number(cache) + "\nactive_file 7\n");
    }
    [[nodiscard]] std::optional<std::int64_t> Headroom() const {
        return ControlGroupMemoryHeadroom(root.filePath("proc").toStdString());
    }
    [[nodiscard]] QByteArray Mount(const char* relative, const char* groupRoot, const char* type,
                                   const char* options) const {
        return QByteArray("35 31 0:32 ") + groupRoot + " " + root.filePath(relative).toUtf8() +
               " rw,relatime - " + type + " " + type + " " + options + "\n";
    }

    QTemporaryDir root;
};

TEST_F(ControlGroups, TheRoomIsTheTightestLimitOfTheGroupAndTheGroupsAboveItLessWhatTheyUse) {
    // systemd's MemoryMax on the program's scope, and a looser limit on the slice above it;
    // the inactive file cache is dropped before the kernel kills.
    Write("proc/cgroup", "0::/user.slice/app.scope\n");
    Write("proc/mountinfo", "22 1 0:20 / /proc rw - proc proc rw\n" + Mount("unified", "/", "cgroup2", "rw"));
    Group("unified", "", 9000 * kMiB, 0, true);
    Group("unified/user.slice", QByteArray::number(4096 * kMiB), 3000 * kMiB, 500 * kMiB, true);
    Group("unified/user.slice/app.scope", QByteArray::number(1024 * kMiB), 700 * kMiB, 100 * kMiB, true);
    EXPECT_EQ(Headroom(), 424 * kMiB);

    // The slice's limit tightened below the scope's room.
    Group("unified/user.slice", QByteArray::number(3000 * kMiB), 2900 * kMiB, 0, true);
    EXPECT_EQ(Headroom(), 100 * kMiB);

    // A group past its limit has no room at all.
    Group("unified/user.slice/app.scope", QByteArray::number(512 * kMiB), 600 * kMiB, 0, true);
    EXPECT_EQ(Headroom(), 0);
}

// A group's file that is no regular file (a pipe nobody writes to) gives no figure, and the
// reading does not wait on it: the group above still bounds the room.
TEST_F(ControlGroups, AGroupFileThatIsNoRegularFileGivesNoFigureAndIsNotWaitedOn) {
    Write("proc/cgroup", "0::/user.slice/app.scope\n");
    Write("proc/mountinfo", Mount("unified", "/", "cgroup2", "rw"));
    Group("unified/user.slice", QByteArray::number(4096 * kMiB), 3000 * kMiB, 0, true);
    Group("unified/user.slice/app.scope", "", 700 * kMiB, 0, true);
    const std::string pipe = root.filePath("unified/user.slice/app.scope/memory.max").toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    PipeRescuer rescuer(pipe, {O_WRONLY});
    EXPECT_EQ(Headroom(), 1096 * kMiB);
    rescuer.Stop();
    EXPECT_FALSE(rescuer.Rescued()) << "the reading waited on the pipe";
}

TEST_F(ControlGroups, GroupsWithoutALimitGiveNoFigure) {
    Write("proc/cgroup", "0::/user.slice/app.scope\n");
    Write("proc/mountinfo", Mount("unified", "/", "cgroup2", "rw"));
    Group("unified/user.slice", "max", 3000 * kMiB, 0, true);
    Group("unified/user.slice/app.scope", "max", 700 * kMiB, 0, true);
    EXPECT_FALSE(Headroom().has_value());
    Write("proc/cgroup", "");
    EXPECT_FALSE(Headroom().has_value()) << "a process in no group";
}

// A container's older memory hierarchy ("unlimited" is a figure near 2^63 there), mounted
// with its own group as the root of what the container sees.
TEST_F(ControlGroups, TheOlderMemoryHierarchyCountsAndItsMountedPartIsFollowed) {
    Write("proc/cgroup", "12:pids:/docker/abc\n4:memory:/docker/abc\n1:name=systemd:/docker/abc\n0::/\n");
    Write("proc/mountinfo", Mount("unified", "/", "cgroup2", "rw") +
                                Mount("memory", "/docker/abc", "cgroup", "rw,memory") +
                                Mount("pids", "/docker/abc", "cgroup", "rw,pids"));
    Group("memory", QByteArray::number(2048 * kMiB), 1500 * kMiB, 200 * kMiB, false);
    Group("pids", QByteArray::number(1 * kMiB), 0, 0, false);
    Group("unified", "9223372036854771712", 0, 0, true);
    EXPECT_EQ(Headroom(), 748 * kMiB);

    Group("memory", "9223372036854771712", 1500 * kMiB, 0, false);
    EXPECT_FALSE(Headroom().has_value());
}

} // namespace
