#pragma once

// The long recordings that opening a recording is measured and its decoding tested with: version-14 files of 200,000
// varied records (37,000,527 bytes), written by the live recording's own writer. Three kinds:
// small whole numbers, which every column keeps in its narrowest form, with the OBD active in
// every other record ("long"); numbers of tenths and quarters as a car's values are, which
// widen the columns as they go, the OBD active in most records ("long-fractions"); and small
// whole numbers with the OBD never active, so that no adaptation data is shown
// ("long-without-obd").

#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v14.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace longrecording {

using T = TStrukturaPlikuOscyloskopu_VarkOscV2_v14;

constexpr std::size_t kRecords = 200000;
constexpr std::int64_t kFileSize = 37000527;
constexpr std::int64_t kRecordBytes = 185;
constexpr std::int64_t kHeaderBytes = kFileSize - static_cast<std::int64_t>(kRecords) * kRecordBytes;

// Every channel of the version-14 record, in record order.
constexpr std::vector<double> T::*kValueChannels[] = {
    &T::PracaNaGazie, &T::RPM,           &T::CisnGazu,          &T::CisnMAP,
    &T::Lambda1,      &T::Zasilanie,     &T::CzasBenz1,         &T::CzasBenz2,
    &T::CzasBenz3,    &T::CzasBenz4,     &T::CzasBenz5,         &T::CzasBenz6,
    &T::CzasBenz7,    &T::CzasBenz8,     &T::CzasGaz1,          &T::CzasGaz2,
    &T::CzasGaz3,     &T::CzasGaz4,      &T::CzasGaz5,          &T::CzasGaz6,
    &T::CzasGaz7,     &T::CzasGaz8,      &T::TempGazu,          &T::TempReduktora,
    &T::Lambda2,      &T::PodgrzewanieWlaczone, &T::Obciazenie, &T::OBD_IloscBledow,
    &T::OBD_STFT_B1,  &T::OBD_LTFT_B1,   &T::OBD_Obroty,        &T::STFT_B1,
    &T::LTFT_B1,      &T::OBD_STFT_B2,   &T::OBD_LTFT_B2,       &T::STFT_B2,
    &T::LTFT_B2,      &T::OBD_PetlaZamknieta, &T::OBD_KorekcjaWypadkowa_B1,
    &T::OBD_KorekcjaWypadkowa_B2, &T::UVO2_STFT, &T::UVO2_Odchylka,
};
constexpr std::vector<std::uint8_t> T::*kByteChannels[] = {
    &T::OBD_Aktywnosc,          &T::Par_Mapa_Adaptacja3dWlaczona,  &T::OproznianieWlaczone,
    &T::UVO2_WymuszonaPracaNaBenzynie, &T::UVO2_OdchylkaPoprawna, &T::UVO2_wTrybieOpenLoop,
    &T::UVO2_OczekiwanieNaRozgrzanieSilnika,
};

static_assert(std::size(kValueChannels) + std::size(kByteChannels) == 49);

enum class TKind : std::uint8_t { SmallWholeNumbers, Fractions, WithoutObd };

/// The kind a name stands for ("long", "long-fractions", "long-without-obd"); false for any
/// other name.
inline bool KindNamed(const std::string& name, TKind& kind) {
    const std::pair<const char*, TKind> kinds[] = {{"long", TKind::SmallWholeNumbers},
                                                   {"long-fractions", TKind::Fractions},
                                                   {"long-without-obd", TKind::WithoutObd}};
    for (const auto& [named, which] : kinds) {
        if (name == named) {
            kind = which;
            return true;
        }
    }
    return false;
}

/// The value of channel c in record i.
inline double ValueOf(TKind kind, std::size_t c, std::size_t i) {
    if (kind != TKind::Fractions) {
        // Small enough for the narrowest field (one byte, or one signed byte).
        return static_cast<double>((i + 3 * c) % 100);
    }
    // Tenths up to 600 in the first channels, which a field of a byte or of two keeps, and in
    // the OBD's doubles quarters, which a float holds, or tenths, which only a double does.
    const double steps = static_cast<double>((7 * i + 13 * c) % 6000);
    return c % 3 == 0 ? steps * 0.25 : steps * 0.1;
}

/// The byte of byte channel c in record i: the OBD active in most records but for the kind
/// without it, the other flags changing at their own pace.
inline std::uint8_t ByteOf(TKind kind, std::size_t c, std::size_t i) {
    if (c == 0) {
        switch (kind) {
        case TKind::SmallWholeNumbers:
            return static_cast<std::uint8_t>(i & 1U);
        case TKind::Fractions:
            return i % 8 == 0 ? 0 : 1;
        case TKind::WithoutObd:
            return 0;
        }
    }
    return static_cast<std::uint8_t>((i >> c) & 1U);
}

/// The file, written by the recording's writer into the folder given (beside the other
/// temporary files when none is) and removed with this object. Every record differs from the
/// one before in every field, within the range each field stores. Tests write shorter ones.
class LongRecording {
public:
    explicit LongRecording(const std::filesystem::path& folder = std::filesystem::temp_directory_path(),
                           TKind kind = TKind::SmallWholeNumbers, std::size_t records = kRecords)
        : path_((folder / ("zemo-recording-bench-" + std::to_string(::getpid()) + "-" +
                           std::to_string(static_cast<int>(kind)) + "-" + std::to_string(records) + ".osc"))
                    .string()) {
        T layout;
        layout.BeginRecording();
        for (std::size_t i = 0; i < records; ++i) {
            for (std::size_t c = 0; c < std::size(kValueChannels); ++c) {
                (layout.*kValueChannels[c]).push_back(ValueOf(kind, c, i));
            }
            for (std::size_t c = 0; c < std::size(kByteChannels); ++c) {
                (layout.*kByteChannels[c]).push_back(ByteOf(kind, c, i));
            }
            layout.AppendSample();
        }
        const auto size = kHeaderBytes + static_cast<std::int64_t>(records) * kRecordBytes;
        if (!layout.SaveToFile(path_) || static_cast<std::int64_t>(std::filesystem::file_size(path_)) != size) {
            throw std::runtime_error("the long recording was not written whole");
        }
    }
    ~LongRecording() { std::remove(path_.c_str()); }
    LongRecording(const LongRecording&) = delete;
    LongRecording& operator=(const LongRecording&) = delete;

    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace longrecording
