#pragma once

// What the recording tests share: the boxes shown (through a recording presenter, texts as
// "[key]" or "[key arg]"), a temporary folder, and the bytes of files and buffers.

#include "MessageBoxFlags.h"
#include "RecordingDialogPresenter.h"
#include "TDialogBox.h"
#include "TSerializacjaDanych.h"
#include "Translate.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace osctest {

using Bytes = std::vector<std::uint8_t>;

inline std::string Fixture(const std::string& name) {
    return std::string(ZEMO_OSC_FIXTURES) + "/" + name;
}

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// The whole content of a stream; its position stays.
inline Bytes Content(TSerializacjaDanych& stream) {
    const int position = stream.GetPosition();
    Bytes bytes(static_cast<std::size_t>(stream.GetSize()));
    stream.SetPosition(0);
    stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream.SetPosition(static_cast<std::uint32_t>(position));
    return bytes;
}

/// A box as the test sees it: its text, and whether it was a warning or an error.
struct Shown {
    std::string text;
    bool error = false;
    friend bool operator==(const Shown&, const Shown&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Shown& box) {
        return out << (box.error ? "error " : "warning ") << '"' << box.text << '"';
    }
};

class RecordingRig : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        auto owned = std::make_unique<RecordingDialogPresenter>();
        presenter = owned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
        // The messages with a "%s" show it, so that a test sees what went in.
        SetTranslateHook([](const std::string& key) {
            const bool withArgument =
                key == "806" || key == "806_1" || key == "1550_1" || key == "581" || key == "582";
            if (key == "806_2") {
                return std::string("[806_2 %s %SIZE%]");
            }
            return "[" + key + (withArgument ? " %s" : "") + "]";
        });
    }
    void TearDown() override {
        SetDialogBox({});
        SetTranslateHook({});
    }

    [[nodiscard]] std::string Path(const std::string& name) const {
        return QDir(folder.path()).filePath(QString::fromStdString(name)).toStdString();
    }
    /// The boxes shown so far, each as its type and text.
    [[nodiscard]] std::vector<Shown> Boxes() const {
        std::vector<Shown> boxes;
        for (const RecordingDialogPresenter::Box& box : presenter->boxes) {
            boxes.push_back({box.text, (box.flags & MB_ICONMASK) == MB_ICONSTOP});
        }
        return boxes;
    }

    QTemporaryDir folder;
    RecordingDialogPresenter* presenter = nullptr;
};

} // namespace osctest
