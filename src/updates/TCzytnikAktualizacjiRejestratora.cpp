/*
 * Builds the list of recorder images from the package archives and reads a chosen image back on
 * demand. The base class's LoadAll opens each package and calls ReadMembers, which judges a member
 * by its size and header before reading it whole, and appends an entry holding only the version,
 * date and place of the image. GetImageStream later uses that place to open the package again, so
 * the list holds no firmware bytes.
 */
#include "TCzytnikAktualizacjiRejestratora.h"

#include "TFirmwareObject.h"
#include "TPackageKey.h"
#include "TSerializacjaDanych.h"

#include <algorithm>
#include <tuple>

void TCzytnikAktualizacjiRejestratora::SortImages() {
    // The operands are compared with greater-than, so 2.3.7 comes before 2.3.5 and that before
    // 1.9.9.
    std::stable_sort(images_.begin(), images_.end(), [](const dataStruct& a, const dataStruct& b) {
        return std::tie(a.major, a.minor, a.build) > std::tie(b.major, b.minor, b.build);
    });
}

namespace {

bool SameVersion(const TCzytnikAktualizacjiRejestratora::dataStruct& a,
                 const TCzytnikAktualizacjiRejestratora::dataStruct& b) {
    return a.major == b.major && a.minor == b.minor && a.build == b.build;
}

} // namespace

void TCzytnikAktualizacjiRejestratora::RemoveDuplicates() {
    // LoadAll calls this before SortImages, while the list is still in load order, so the first of
    // equals is the first loaded.
    KeepFirstOfEqual(images_, SameVersion);
}

bool TCzytnikAktualizacjiRejestratora::LoadAll(TAVirtualVark* model) {
    // Must come before the base load, which appends to the list and counts each package's images
    // from its current length.
    images_.clear();
    return TCzytnikAktualizacjiZDysku::LoadAll(model);
}

void TCzytnikAktualizacjiRejestratora::TakeBackImages(std::size_t count) {
    // The min keeps this a pure cut: resize with a larger count would add blank entries.
    images_.resize(std::min(count, images_.size()));
}

bool TCzytnikAktualizacjiRejestratora::ReadMembers(TAVirtualVark* /*model*/) {
    for (std::uint64_t index = 0; index < GetMemberCount(); ++index) {
        const std::int64_t size = MemberSize(index);
        if (size > kLargestImage) {
            Log(Where(index) + ": larger than any recorder image; passed over unread");
            continue;
        }
        // The header is enough to recognise, reject or spot a repeat, so most decisions cost 41
        // bytes, not a whole member.
        if (!ExtractMemberHead(index, kHeaderLength)) {
            return false;
        }
        TSerializacjaDanychZPlikuZip& member = Member();
        member.SetPosition(0);
        if (member.GetSize() < 1) {
            continue;
        }
        // One byte before the name is skipped; 1 + 30 bytes then leave the read position at 31,
        // the format byte.
        member.Skip(1);
        std::string name = member.ReadFixedString(30);
        // The field is padded to 30 bytes, so the name is cut at its first zero; without one, find
        // returns npos and the whole field is kept.
        name = name.substr(0, name.find('\0'));
        if (name != kObjectName) {
            continue;
        }
        if (size < kHeaderLength) {
            // A recorder member of another format is passed over whatever its length; one of
            // ours that ends inside its header was cut short, and its package is damaged.
            if (size > kFormatAt && member.ReadByte() > 1) {
                continue;
            }
            Log(Where(index) + ": a recorder image that ends inside its header");
            return false;
        }
        if (member.ReadByte() > 1) {
            continue;
        }
        if (size == kHeaderLength) {
            Log(Where(index) + ": a recorder image without firmware; passed over");
            continue;
        }
        dataStruct image;
        const int version = member.ReadByte();
        // One byte carries both numbers as decimal digits: 23 gives major 2, minor 3, and with
        // build 7 the text is "2.3.7".
        image.major = version / 10;
        image.minor = version % 10;
        image.build = member.ReadByte();
        image.date = TStoredDateTime::Read(member).Encode().value_or(0.0);
        image.versionText = std::to_string(image.major) + "." + std::to_string(image.minor) + "." +
                            std::to_string(image.build);
        // The first loaded of equal versions is the one kept: a repeat is not copied at all.
        if (std::any_of(images_.begin(), images_.end(),
                        [&image](const dataStruct& kept) { return SameVersion(kept, image); })) {
            CountRepeat();
            continue;
        }
        // Only a whole read checks the member's checksum: a damaged copy must not be listed,
        // or it would hide a good copy of the same version in a package read later.
        if (!ExtractMember(index) || Member().GetSize() != size) {
            return false;
        }
        image.archive = member.GetArchiveFileName();
        image.member = index;
        image.size = size;
        images_.push_back(std::move(image));
    }
    return true;
}

int TCzytnikAktualizacjiRejestratora::GetCount() const {
    return static_cast<int>(images_.size());
}

std::string TCzytnikAktualizacjiRejestratora::GetVersionText(unsigned index) const {
    return images_.at(index).versionText;
}

int TCzytnikAktualizacjiRejestratora::GetVersionMajor(unsigned index) const {
    return images_.at(index).major;
}

int TCzytnikAktualizacjiRejestratora::GetVersionMinor(unsigned index) const {
    return images_.at(index).minor;
}

int TCzytnikAktualizacjiRejestratora::GetBuild(unsigned index) const {
    return images_.at(index).build;
}

TDateTime TCzytnikAktualizacjiRejestratora::GetDate(unsigned index) const {
    return images_.at(index).date;
}

std::shared_ptr<TSerializacjaDanych> TCzytnikAktualizacjiRejestratora::GetImageStream(unsigned index) const {
    const dataStruct& listed = images_.at(index);
    std::string reason;
    const std::optional<std::string> password = BuildArchivePassword(GetPackageKeyFiles(), reason);
    if (!password) {
        return nullptr;
    }
    // A local archive object is used, so fetching an image leaves the reader's own current archive
    // and member alone.
    TSerializacjaDanychZPlikuZip member;
    member.SetArchive(listed.archive, *password);
    if (!member.LoadFromIndex(listed.member) || member.GetSize() != listed.size) {
        return nullptr;
    }
    // A package replaced since the listing may hold another image at that place.
    member.SetPosition(kVersionAt);
    const int version = member.ReadByte();
    const int build = member.ReadByte();
    // Rebuilds the stored version byte from its two digits, 2 * 10 + 3 = 23, to compare it with
    // the one just read.
    if (version != listed.major * 10 + listed.minor || build != listed.build) {
        return nullptr;
    }
    auto image = std::make_shared<TSerializacjaDanych>();
    // Copies the whole member, header included, into a stream that outlives the local archive
    // object; the position is then set back for the caller.
    image->Append(member);
    image->SetPosition(0);
    return image;
}

bool TCzytnikAktualizacjiRejestratora::IsSendable(unsigned index) const {
    return images_.at(index).size > kHeaderLength;
}
