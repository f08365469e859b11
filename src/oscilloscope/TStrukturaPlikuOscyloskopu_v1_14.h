#pragma once

#include "TStrukturaPlikuOscyloskopu_v1_13.h"

/// First-generation recording, version 14: version 13 under another number.
class TStrukturaPlikuOscyloskopu_v1_14 : public TStrukturaPlikuOscyloskopu_v1_13 {
public:
    TStrukturaPlikuOscyloskopu_v1_14() = default;
    ~TStrukturaPlikuOscyloskopu_v1_14() override = default;
};
