#pragma once

#include "TColorHls.h"
#include "TInstrukcja_v2.h"

#include <string>

/// Shows two texts with their colours on the panel's lines; done after one checked tick.
class TIKUstawInfoOrazStatus : public TInstrukcja_v2 {
public:
    TIKUstawInfoOrazStatus(TColor statusColour, std::string statusKey, TColor infoColour,
                           std::string infoKey);

    void Start() override;
    void Execute() override;
    void Finish() override;

private:
    TColor StatusColour;
    std::string StatusKey;
    TColor InfoColour;
    std::string InfoKey;
};
