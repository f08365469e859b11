#pragma once

#include "TVirtualVarkTimeCounter.h"

/// The same one-shot counter under the name some windows use.
class TTimeCounter : public TVirtualVarkTimeCounter {
public:
    using TVirtualVarkTimeCounter::TVirtualVarkTimeCounter;
};
