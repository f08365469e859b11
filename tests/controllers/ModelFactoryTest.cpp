// The model factory of the version initialiser: the generations it builds, the offline and
// oscilloscope models, the identification from a settings answer, the update-only versions
// and the supported versions.

#include "RecognitionRig.h"
#include "TAVirtualVarkScalarParam.h"
#include "TInicjalizatorWersji.h"
#include "TKontrolerVark_v10.h"
#include "TKontrolerVark_v2.h"
#include "TKontrolerVark_v3.h"
#include "TKontrolerVark_v4.h"
#include "TKontrolerVark_v5.h"
#include "TKontrolerVark_v6.h"
#include "TKontrolerVark_v7.h"
#include "TKontrolerVark_v8.h"
#include "TKontrolerVark_v9.h"
#include "TModelFactoryTable.h"
#include "TVark_v10.h"
#include "TVark_v2.h"
#include "TVark_v3.h"
#include "TVark_v4.h"
#include "TVark_v5.h"
#include "TVark_v6.h"
#include "TVark_v7.h"
#include "TVark_v8.h"
#include "TVark_v9.h"
#include "TrackedKontrolerVark_v2.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace recognition;

// Each test calls the version initialiser directly, with no recognition run, and judges it by the
// models and records it hands back. Creating from a version record picks a generation by its major
// number and passes the hardware codes on to the model's logic; identifying goes the other way and
// fills such a record from the bytes of a settings answer. The tracked logic creator lets the
// tests see which identity a logic was given. The last test stands outside the fixture because it
// needs the real logic creators.
class ModelFactory : public testing::Test {
protected:
    FakeClock clock;
    TrackedLogicCreator logics;
    // Built from the clock above, so the clock has to stay declared first: members are constructed
    // in that order and destroyed in reverse.
    TInicjalizatorWersji initialiser{std::make_shared<FakePump>(clock)};
};

TEST_F(ModelFactory, ANewInitialiserSupportsVersionsUpToTenAndHasNoModelYet) {
    EXPECT_EQ(initialiser.GetHighestVersion(), 10u);
    // Supported does not mean buildable: versions 0 and 1 pass here, yet CreateModel returns null
    // for them.
    for (std::uint32_t version = 0; version <= 10; ++version) {
        EXPECT_TRUE(initialiser.IsVersionSupported(version)) << version;
    }
    EXPECT_FALSE(initialiser.IsVersionSupported(11));
    EXPECT_EQ(initialiser.GetModel(), nullptr);
    EXPECT_EQ(initialiser.GetResultCode(), 0);
    for (const bool flag :
         {initialiser.IsRecognising(), initialiser.IsAbortRequested(), initialiser.IsOffline(),
          initialiser.IsRecognised(), initialiser.IsBootloaderFound(), initialiser.IsVersionTooNew(),
          initialiser.IsUnsupportedProtocol(), initialiser.IsUnknownAnswer()}) {
        EXPECT_FALSE(flag);
    }
}

TEST_F(ModelFactory, TheUpdateOnlyTableHoldsEightZeroAndOneAndTenTwoUpwards) {
    const std::vector<TVersionIdentityRecord>& versions = initialiser.GetUpdateOnlyVersions();
    // Two entries for 8.0 and 8.1 plus 254 for 10.2 to 10.255 make 256.
    ASSERT_EQ(versions.size(), 256u);
    EXPECT_EQ(versions[0], (TVersionIdentityRecord{8, 0}));
    EXPECT_EQ(versions[1], (TVersionIdentityRecord{8, 1}));
    EXPECT_EQ(versions[2], (TVersionIdentityRecord{10, 2}));
    EXPECT_EQ(versions.back(), (TVersionIdentityRecord{10, 255}));
    // The last record carries hardware codes that the table entry 10.2 lacks, and a record like it
    // must still match: the codes do not take a version out of the table.
    for (const TVersionIdentityRecord& in : {TVersionIdentityRecord{8, 1}, TVersionIdentityRecord{10, 2},
                                             TVersionIdentityRecord{10, 200, 3, 1, 1}}) {
        EXPECT_TRUE(initialiser.IsUpdateOnlyVersion(in))
            << in.majorFirmwareVersion << "." << in.minorFirmwareVersion;
    }
    // The near misses on both edges: 10.0 and 10.1 lie just below the upper range, 8.2 just above
    // the lower one.
    for (const TVersionIdentityRecord& out :
         {TVersionIdentityRecord{10, 0}, TVersionIdentityRecord{10, 1}, TVersionIdentityRecord{9, 3},
          TVersionIdentityRecord{8, 2}, TVersionIdentityRecord{2, 5}}) {
        EXPECT_FALSE(initialiser.IsUpdateOnlyVersion(out))
            << out.majorFirmwareVersion << "." << out.minorFirmwareVersion;
    }
}

TEST_F(ModelFactory, OnlyBuiltGenerationsGetAModelWithTheRecordsHardwareCodes) {
    const auto port = std::make_shared<ProbePort>();
    // The record reads major, minor, controller model, controller type, board version. The values
    // differ from one another, so two swapped fields would show in the checks below.
    const std::unique_ptr<TVark_v2> model = initialiser.CreateModel({2, 7, 5, 1, 3}, port);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetPort(), port);
    ASSERT_NE(TrackedLogicOf(*model), nullptr);
    const TrackedKontrolerVark_v2& logic = *TrackedLogicOf(*model);
    EXPECT_EQ(logic.model, model.get());
    EXPECT_EQ(logic.lastIdentity.controllerModel, 5);
    EXPECT_EQ(logic.lastIdentity.controllerType, 1);
    EXPECT_EQ(logic.lastIdentity.boardVersion, 3);
    // These two are not taken over from the record: its minor version is 7, and the logic still
    // gets 0.
    EXPECT_EQ(logic.lastIdentity.cylinderCapability, 0);
    EXPECT_EQ(logic.lastIdentity.firmwareMinorVersion, 0);

    // Generations 3 to 10 get their own models; a generation without a model gets none,
    // never the model of another generation.
    const std::unique_ptr<TVark_v2> third = initialiser.CreateModel({3, 1, 5, 1, 3}, port);
    ASSERT_NE(dynamic_cast<TVark_v3*>(third.get()), nullptr);
    EXPECT_DOUBLE_EQ(Value(*third, 1), 3.0);
    ASSERT_NE(TrackedLogicOf(*third), nullptr);
    EXPECT_EQ(TrackedLogicOf(*third)->lastIdentity.controllerModel, 5);
    const std::unique_ptr<TVark_v2> fourth = initialiser.CreateModel({4, 1, 5, 1, 3}, port);
    ASSERT_NE(dynamic_cast<TVark_v4*>(fourth.get()), nullptr);
    EXPECT_DOUBLE_EQ(Value(*fourth, 1), 4.0);
    for (const std::int32_t generation : {5, 6, 7, 8, 9, 10}) {
        const std::unique_ptr<TVark_v2> later = initialiser.CreateModel({generation, 1, 5, 1, 3}, port);
        // The cast only proves descent from generation 4, which all of these share; the value of
        // parameter 1 below tells them apart.
        ASSERT_NE(dynamic_cast<TVark_v4*>(later.get()), nullptr) << generation;
        EXPECT_DOUBLE_EQ(Value(*later, 1), generation);
    }
    for (const std::int32_t major : {0, 1, 11, 17}) {
        EXPECT_EQ(initialiser.CreateModel({major, 0, 3, 0, 1}, port), nullptr) << major;
    }
}

TEST_F(ModelFactory, TheOfflineModelIsTheNewestGenerationBuiltWithFactoryDefaultsAndItsVersion) {
    const std::unique_ptr<TVark_v2> model = initialiser.CreateOfflineModel();
    ASSERT_NE(model, nullptr);
    EXPECT_NE(dynamic_cast<TVark_v10*>(model.get()), nullptr);
    ExpectOfflineModel(*model);
}

TEST_F(ModelFactory, TheOscilloscopeModelIsControllerModelSevenWithEightCylinders) {
    const std::unique_ptr<TVark_v2> model = initialiser.CreateOscilloscopeModel();
    ASSERT_NE(model, nullptr);
    EXPECT_NE(dynamic_cast<TVark_v10*>(model.get()), nullptr);
    EXPECT_EQ(model->GetPort(), nullptr);
    const TrackedKontrolerVark_v2& logic = *TrackedLogicOf(*model);
    EXPECT_EQ(logic.lastIdentity.controllerModel, 7);
    EXPECT_EQ(logic.lastIdentity.controllerType, 0);
    EXPECT_EQ(logic.lastIdentity.boardVersion, 0);
    EXPECT_EQ(logic.lastIdentity.cylinderCapability, 8);
    // The oscilloscope model gets its identity without the factory defaults being applied to its
    // logic.
    EXPECT_EQ(logic.Count("ApplyFactoryDefaults"), 0);
}

TEST_F(ModelFactory, TheNewestRowOfAnotherTableGivesTheOfflineModel) {
    // The row below captures this counter by reference, so it is declared before the initialiser
    // that is given the row.
    int built8 = 0;
    TInicjalizatorWersji withStandIn{
        std::make_shared<FakePump>(clock),
        {{8,
          [&built8](std::shared_ptr<TVirtualVarkCommPort> port, const std::string& file) {
              ++built8;
              return std::make_unique<TVark_v2>(std::move(port), file);
          }},
         ModelFactoryTable().front()}};
    const std::unique_ptr<TVark_v2> model = withStandIn.CreateOfflineModel();
    // The row for 8 stands first in the table, so taking simply the last row would leave the
    // counter at 0.
    EXPECT_EQ(built8, 1);
    // The row builds a plain TVark_v2, so the 8 has to come from the row's version number and not
    // from the model class.
    EXPECT_DOUBLE_EQ(Value(*model, 41), 8.0);
    // An empty table is refused at construction, which leaves no initialiser without a newest row.
    EXPECT_THROW(TInicjalizatorWersji(std::make_shared<FakePump>(clock), {}), std::invalid_argument);
}

TEST_F(ModelFactory, IdentifyingReadsVersionAndHardwareCodesFromASettingsAnswer) {
    Sim sim;
    // Image bytes 0 and 1 hold the major and minor version, bytes 9 to 11 the controller model,
    // controller type and board version.
    sim.SetImageBytes(0, {9, 3});
    sim.SetImageBytes(9, {5, 2, 4});
    TVersionIdentityRecord record;
    EXPECT_TRUE(initialiser.IdentifyFromData(Sim::AnswerFrame(0xF0, 0x0C, sim.Image()), record));
    EXPECT_EQ(record, (TVersionIdentityRecord{9, 3, 5, 2, 4}));
    EXPECT_FALSE(initialiser.IsVersionTooNew());

    sim.SetImageBytes(0, {11, 0});
    EXPECT_FALSE(initialiser.IdentifyFromData(Sim::AnswerFrame(0xF0, 0x0C, sim.Image()), record));
    // The record is filled even though the call returns false, so a caller must go by the result
    // and not by a changed record. The codes 5, 2, 4 are still in the image from the first step.
    EXPECT_EQ(record, (TVersionIdentityRecord{11, 0, 5, 2, 4}));
    EXPECT_TRUE(initialiser.IsVersionTooNew());

    // Not a settings answer: the record stays, the outcome flags clear.
    for (const TBytes& data : {TBytes{0xF0, 0x00, 0x05}, Sim::AnswerFrame(0xF0, 0x08, TBytes(15, 1)),
                               Sim::AnswerFrame(0xAA, 0x0C, sim.Image())}) {
        // The three inputs are a frame of three bytes, one with command 0x08 instead of 0x0C, and
        // one starting with 0xAA instead of 0xF0. The too-new flag is still set from the step
        // before, so the first pass shows that it is cleared.
        EXPECT_FALSE(initialiser.IdentifyFromData(data, record));
        EXPECT_EQ(record, (TVersionIdentityRecord{11, 0, 5, 2, 4}));
        EXPECT_FALSE(initialiser.IsVersionTooNew());
    }
}

TEST_F(ModelFactory, AShortSettingsAnswerIsDecodedWithItsSumAndZerosAfterThePayload) {
    // Payload {4}: the image begins with 4, then the frame's sum byte, then zeros.
    const TBytes frame = Sim::AnswerFrame(0xF0, 0x0C, {4});
    // Starts with ones, so the zeros expected below prove that the codes were overwritten and not
    // just left alone.
    TVersionIdentityRecord record{1, 1, 1, 1, 1};
    EXPECT_TRUE(initialiser.IdentifyFromData(frame, record));
    // The minor version is the frame's sum byte, because the sum is not cut off before decoding
    // and lands at image byte 1. Bytes 9 to 11 lie beyond the frame and read as zero.
    EXPECT_EQ(record, (TVersionIdentityRecord{4, frame.back(), 0, 0, 0}));
}

TEST(LogicCreators, EveryGenerationBuiltCreatesTheLogicOfItsOwnGeneration) {
    InstallLogicCreators();
    for (const TModelFactoryRow& row : ModelFactoryTable()) {
        SCOPED_TRACE(row.majorVersion);
        const std::unique_ptr<TVark_v2> model = row.construct(nullptr, "");
        model->Initialize(nullptr);
        TAKontrolerVark_v2* logic = model->GetControllerLogic();
        ASSERT_NE(dynamic_cast<TKontrolerVark_v2*>(logic), nullptr);
        // The logic classes form a chain of descent, so the highest cast that succeeds names the
        // generation. For row 5 the casts to v3, v4 and v5 must succeed and those from v6 upwards
        // must fail; a logic one generation off breaks exactly one of these lines.
        EXPECT_EQ(dynamic_cast<TKontrolerVark_v3*>(logic) != nullptr, row.majorVersion >= 3);
        EXPECT_EQ(dynamic_cast<TKontrolerVark_v4*>(logic) != nullptr, row.majorVersion >= 4);
        EXPECT_EQ(dynamic_cast<TKontrolerVark_v5*>(logic) != nullptr, row.majorVersion >= 5);
        EXPECT_EQ(dynamic_cast<TKontrolerVark_v6*>(logic) != nullptr, row.majorVersion >= 6);
        EXPECT_EQ(dynamic_cast<TKontrolerVark_v7*>(logic) != nullptr, row.majorVersion >= 7);
        EXPECT_EQ(dynamic_cast<TKontrolerVark_v8*>(logic) != nullptr, row.majorVersion >= 8);
        EXPECT_EQ(dynamic_cast<TKontrolerVark_v9*>(logic) != nullptr, row.majorVersion >= 9);
        EXPECT_EQ(dynamic_cast<TKontrolerVark_v10*>(logic) != nullptr, row.majorVersion >= 10);
    }
    // The creators are shared state that outlives the models built here, so they are taken out
    // again before other tests install their own.
    UninstallLogicCreators();
}

} // namespace
