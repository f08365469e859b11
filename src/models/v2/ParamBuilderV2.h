#pragma once

#include "TableRowV2.h"

#include <functional>
#include <memory>
#include <vector>

class TVVPar_template4ByteParam;
class TVVTransmissionCombinedPacket;
class TVirtVarkLangTranslator;
class TVirtVarkParamBucket;
class TVirtualVarkInternalParam;

/// What the builder takes from the model it builds for.
struct TParamBuildContextV2 {
    /// The model's translator, borrowed by every object with texts.
    TVirtVarkLangTranslator* translator = nullptr;
    /// The request object of a row's own write request. Raises when the model has none.
    std::function<std::shared_ptr<TVVTransmissionCombinedPacket>(const TOwnRequestV2&)> requestFor;
};

/// One built row: the object, owned, under its table number.
struct TBuiltParamV2 {
    int number = 0;
    std::shared_ptr<TVirtualVarkInternalParam> object;
};

/// The generation-2 table as objects.
struct TBuiltTableV2 {
    /// In ascending number order, which is the registration order.
    std::vector<TBuiltParamV2> params;
    /// The working-time counters, in the order of the views that show them.
    std::vector<std::shared_ptr<TVVPar_template4ByteParam>> counters;
};

/// Creates the object of one row with its class's constructor: the row's construction
/// arguments in the class's order, its own write request (none for a dash) and, for a
/// class with texts, the translator. A seconds view is given counters[sourceCounter].
/// Raises `Exception` when the row lacks an argument its class needs.
[[nodiscard]] std::shared_ptr<TVirtualVarkInternalParam>
CreateParamV2(const TParamRowV2& row, const TParamBuildContextV2& context,
              const std::vector<std::shared_ptr<TVVPar_template4ByteParam>>& counters = {});

/// Creates one unregistered working-time counter.
[[nodiscard]] std::shared_ptr<TVVPar_template4ByteParam> CreateCounterV2(const TCounterRowV2& row,
                                                                         const TParamBuildContextV2& context);

/// Applies a registered row's set-up in the table's order: default value and write
/// default (and keeping the value on an unknown code), availability, forced value, codes,
/// options, initial value. Raises `Exception` when an item does not fit the object's class.
void ApplySetupV2(const TParamRowV2& row, TVirtualVarkInternalParam& object, TVirtVarkParamBucket& registry);

/// Adds a later generation's codes and options to an inherited object. Raises `Exception`
/// when the object has no code table or no option list for them.
void ApplyAdditionV2(const TParamAdditionRow& row, TVirtualVarkInternalParam& object);

/// Builds the whole table into the registry: every row in ascending number order is
/// created, registered under its number and name and set up; each counter is created
/// right before the view that shows it and never registered.
[[nodiscard]] TBuiltTableV2 BuildParamTableV2(TVirtVarkParamBucket& registry,
                                              const TParamBuildContextV2& context);
