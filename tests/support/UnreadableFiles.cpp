#include "UnreadableFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

UnreadableFiles::UnreadableFiles(std::int64_t maxBytes, const std::string& extension) {
    const std::string folder = folder_.path().toStdString();
    const std::string pipe = folder + "/pipe" + extension;
    EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string directory = folder + "/folder" + extension;
    EXPECT_EQ(::mkdir(directory.c_str(), 0700), 0);
    const std::string large = folder + "/large" + extension;
    const int fd = ::open(large.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(maxBytes + 1)), 0);
    ::close(fd);
    cases_ = {
        {"a pipe nobody writes to", pipe, TFileRefusal::NotRegularFile},
        {"a device without end", "/dev/zero", TFileRefusal::NotRegularFile},
        {"a folder", directory, TFileRefusal::NotRegularFile},
        {"a file one byte over the bound", large, TFileRefusal::TooLarge},
    };
    rescuer_ = std::make_unique<PipeRescuer>(pipe, std::vector<int>{O_WRONLY});
}
