#pragma once

#include "TOpiekunWykresuOBD.h"

/// The keeper of a UVO II signal: an OBD keeper of a class of its own, so that the search
/// window can tell the two kinds apart.
class TOpiekunWykresuUVO2 : public TOpiekunWykresuOBD {};
