#pragma once

#include "TCzytnikAktualizacjiZDysku.h"
#include "TDateTimeValue.h"

#include <cstdint>
#include <string>
#include <vector>

struct TFirmwareObject;

/// What the controller and the OBD-adapter package readers have in common: their list of
/// images, its repeats and order, and the accessors. Two images are repeats only when
/// hardware text, date, versions and image bytes are all equal, so no other version is ever
/// dropped for sharing a build date. The list is newest version first (major × 1000 + minor),
/// then the later build first, and in load order where both tie.
class TCzytnikObrazowFirmware : public TCzytnikAktualizacjiZDysku {
public:
    /// The fields before the image of a controller or adapter firmware object.
    static constexpr std::int64_t kObjectHeaderLength = 49;
    /// The largest member that can hold an image the device takes.
    static constexpr std::int64_t kLargestMember = kObjectHeaderLength + kMaxImageLength;

    void SortImages() override;
    void RemoveDuplicates() override;
    /// Empties the list, then loads every package.
    bool LoadAll(TAVirtualVark* model) override;

    // Every accessor raises std::out_of_range for an index at or above the count.
    [[nodiscard]] unsigned GetCount() const;
    [[nodiscard]] virtual int GetModel(unsigned index) const;
    [[nodiscard]] std::string GetHardwareText(unsigned index) const;
    [[nodiscard]] TDateTime GetDate(unsigned index) const;
    /// Major and minor in decimal joined by ".".
    [[nodiscard]] std::string GetVersionText(unsigned index) const;
    [[nodiscard]] int GetVersionMajor(unsigned index) const;
    [[nodiscard]] int GetVersionMinor(unsigned index) const;
    [[nodiscard]] std::vector<std::uint8_t> GetImage(unsigned index) const;
    /// Whether the device can take the image at all: not empty, and whole segments of
    /// `kSegmentLength` bytes.
    [[nodiscard]] bool IsSendable(unsigned index) const;

protected:
    struct TObraz {
        int model = 0;
        std::string hardwareText;
        TDateTime date = 0;
        int major = 0;
        int minor = 0;
        std::vector<std::uint8_t> image;
    };

    [[nodiscard]] std::size_t ImageCount() const override { return images_.size(); }
    void TakeBackImages(std::size_t count) override;

    /// Reads every member of the current archive; objects with the tag are offered to
    /// `Accept`, which gives the image's model and hardware text or refuses it. An object
    /// with an impossible build date is passed over and logged.
    [[nodiscard]] bool ReadTaggedMembers(const std::string& tag);
    [[nodiscard]] virtual bool Accept(const TFirmwareObject& object, int& model,
                                      std::string& hardwareText) = 0;

private:
    std::vector<TObraz> images_;
};
