/*
 * Collects firmware images that share one tagged object format and answers questions about them by
 * list index. A derived reader's ReadMembers calls ReadTaggedMembers with its tag; each member is
 * extracted and decoded, and Accept decides whether it is kept and fills in its model and hardware
 * text. The base class's LoadAll drives this for each package and then calls RemoveDuplicates and
 * SortImages, so an index is only good until the next load.
 */
#include "TCzytnikObrazowFirmware.h"

#include "TFirmwareObject.h"

#include <algorithm>

void TCzytnikObrazowFirmware::SortImages() {
    std::stable_sort(images_.begin(), images_.end(), [](const TObraz& a, const TObraz& b) {
        // Joins the version into one number, for minors below 1000: 2.15 gives 2015 and precedes
        // 1.40 with 1040. Equal versions are ordered by date, the newer first.
        const int keyA = a.major * 1000 + a.minor;
        const int keyB = b.major * 1000 + b.minor;
        return keyA != keyB ? keyA > keyB : a.date > b.date;
    });
}

void TCzytnikObrazowFirmware::RemoveDuplicates() {
    KeepFirstOfEqual(images_, [](const TObraz& a, const TObraz& b) {
        // The image bytes are compared last, so the long comparison runs only when all the short
        // fields agree. Two builds with the same labels but different bytes both stay.
        return a.hardwareText == b.hardwareText && a.date == b.date && a.major == b.major &&
               a.minor == b.minor && a.image == b.image;
    });
}

bool TCzytnikObrazowFirmware::LoadAll(TAVirtualVark* model) {
    // Old images must go first, because the base load only appends and would list them again.
    images_.clear();
    return TCzytnikAktualizacjiZDysku::LoadAll(model);
}

void TCzytnikObrazowFirmware::TakeBackImages(std::size_t count) {
    // Only ever shortens the list; the images of the archive being given up are the ones at its
    // end.
    images_.resize(std::min(count, images_.size()));
}

bool TCzytnikObrazowFirmware::ReadTaggedMembers(const std::string& tag) {
    for (std::uint64_t member = 0; member < GetMemberCount(); ++member) {
        // The archive's index tells the size: a member too large to carry an image the device
        // can take is passed over before anything of it is decrypted or unpacked.
        if (MemberSize(member) > kLargestMember) {
            Log(Where(member) + ": larger than any firmware image; passed over unread");
            continue;
        }
        if (!ExtractMember(member)) {
            return false;
        }
        TFirmwareObject object;
        // A member of another kind costs only itself, while GiveUp ends the walk and makes
        // ReadArchive take back what this archive added. The continue acts on the for loop, the
        // break only leaves the switch.
        switch (ReadFirmwareObject(Member(), tag, object)) {
        case EFirmwareObjectRead::OtherKind:
            continue;
        case EFirmwareObjectRead::GiveUp:
            return false;
        case EFirmwareObjectRead::Read:
            break;
        }
        // Checked before Accept, so the dereference of the date further down always has a value.
        if (!object.date) {
            Log(Where(member) + ": the build date and time do not exist; the image is passed over");
            continue;
        }
        TObraz image;
        if (!Accept(object, image.model, image.hardwareText)) {
            continue;
        }
        image.date = *object.date;
        image.major = object.major;
        image.minor = object.minor;
        // Moved to avoid copying the firmware bytes; object is not used after this.
        image.image = std::move(object.image);
        images_.push_back(std::move(image));
    }
    return true;
}

unsigned TCzytnikObrazowFirmware::GetCount() const {
    return static_cast<unsigned>(images_.size());
}

int TCzytnikObrazowFirmware::GetModel(unsigned index) const {
    // As in the other accessors, at raises std::out_of_range for an index not below GetCount.
    return images_.at(index).model;
}

std::string TCzytnikObrazowFirmware::GetHardwareText(unsigned index) const {
    return images_.at(index).hardwareText;
}

TDateTime TCzytnikObrazowFirmware::GetDate(unsigned index) const {
    return images_.at(index).date;
}

std::string TCzytnikObrazowFirmware::GetVersionText(unsigned index) const {
    const TObraz& image = images_.at(index);
    return std::to_string(image.major) + "." + std::to_string(image.minor);
}

int TCzytnikObrazowFirmware::GetVersionMajor(unsigned index) const {
    return images_.at(index).major;
}

int TCzytnikObrazowFirmware::GetVersionMinor(unsigned index) const {
    return images_.at(index).minor;
}

std::vector<std::uint8_t> TCzytnikObrazowFirmware::GetImage(unsigned index) const {
    // Returns a copy, so the caller's bytes stay valid when the list is reloaded or sorted.
    return images_.at(index).image;
}

bool TCzytnikObrazowFirmware::IsSendable(unsigned index) const {
    const std::size_t length = images_.at(index).image.size();
    // The image must fill whole upload segments: 544 bytes make exactly two of 272 and pass, 600
    // leave 56 over and do not. Zero is tested apart because its remainder is also 0.
    return length > 0 && length % kSegmentLength == 0;
}
