#pragma once

#include <string>
#include <vector>

/// One mounted volume as the recorder search sees it.
struct TRecorderVolume {
    std::string root;   ///< where it is mounted, without a trailing separator
    std::string label;  ///< the volume label, "" when it has none
    std::string device; ///< the block device behind it, "" when unknown
};

/// The mounted volumes. The program asks the system; tests hand out temp folders.
class TRecorderVolumes {
public:
    TRecorderVolumes() = default;
    TRecorderVolumes(const TRecorderVolumes&) = delete;
    TRecorderVolumes& operator=(const TRecorderVolumes&) = delete;
    virtual ~TRecorderVolumes() = default;

    /// The volumes mounted now, in a stable order.
    [[nodiscard]] virtual std::vector<TRecorderVolume> List() const = 0;
};

/// The volumes the system has mounted and ready.
class TSystemRecorderVolumes final : public TRecorderVolumes {
public:
    [[nodiscard]] std::vector<TRecorderVolume> List() const override;
};
