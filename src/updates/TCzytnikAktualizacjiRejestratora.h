#pragma once

#include "TCzytnikAktualizacjiZDysku.h"
#include "TDateTimeValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TSerializacjaDanych;

/// The reader of data-recorder firmware: every member named "IlxRejestratorFirmwareObraz"
/// in its 30-byte object-name field, of format 0 or 1, with a firmware body after its
/// 41-byte header. The image is the whole member, header included, as the recorder takes
/// it. Repeats share major, minor and build; of those only the first loaded is kept (the
/// others are passed over before they are copied). The list is newest version first.
/// Listing reads each member's header and reads whole, checking its checksum, only the
/// images it lists; a damaged one, or one of format 0 or 1 cut inside its header, gives its
/// package up. An image is read again, in full, when it is asked for.
class TCzytnikAktualizacjiRejestratora : public TCzytnikAktualizacjiZDysku {
public:
    static constexpr const char* kObjectName = "IlxRejestratorFirmwareObraz";
    static constexpr int kHeaderLength = 41;
    /// Where the format byte lies.
    static constexpr std::int64_t kFormatAt = 31;
    /// Where the version byte lies, the build after it.
    static constexpr std::uint32_t kVersionAt = 32;
    /// No recorder image comes near this size: a larger member is passed over unread, so a
    /// package cannot make the program hold huge members.
    static constexpr std::int64_t kLargestImage = 1024 * 1024;

    struct dataStruct {
        std::string versionText;
        int major = 0;
        int minor = 0;
        int build = 0;
        /// 0 when the stored bytes form no date and time.
        TDateTime date = 0;
        /// Where the image lies: the package, the member's place in it and its size.
        std::string archive;
        std::uint64_t member = 0;
        std::int64_t size = 0;
    };

    void SortImages() override;
    void RemoveDuplicates() override;
    /// Empties the list, then loads every package; the model is not used.
    bool LoadAll(TAVirtualVark* model) override;

    // Every accessor raises std::out_of_range for an index at or above the count.
    [[nodiscard]] int GetCount() const;
    [[nodiscard]] std::string GetVersionText(unsigned index) const;
    [[nodiscard]] int GetVersionMajor(unsigned index) const;
    [[nodiscard]] int GetVersionMinor(unsigned index) const;
    [[nodiscard]] int GetBuild(unsigned index) const;
    [[nodiscard]] TDateTime GetDate(unsigned index) const;
    /// The image read from its package now, read position 0; null when the package can no
    /// longer be read or no longer holds the image listed.
    [[nodiscard]] std::shared_ptr<TSerializacjaDanych> GetImageStream(unsigned index) const;
    /// Whether the recorder can take the image at all: it is not empty.
    [[nodiscard]] bool IsSendable(unsigned index) const;

protected:
    [[nodiscard]] bool ReadMembers(TAVirtualVark* model) override;
    [[nodiscard]] std::size_t ImageCount() const override { return images_.size(); }
    void TakeBackImages(std::size_t count) override;

private:
    std::vector<dataStruct> images_;
};
