// The generation-2 table as the model builds it: which numbers the registry holds, the class of
// every object, and the worked examples of the table as built objects (limits, resolutions,
// codes, options, set-up).

#include "ParamTableV2.h"
#include "TAVirtualVarkCommandHandler.h"
#include "TAVirtualVarkParamWithString.h"
#include "TVVCmd_templateSimple.h"
#include "TVVInstrukcjaIOS.h"
#include "TVVParCodeTable.h"
#include "TVVParConv_SekNaHHMMSS.h"
#include "TVVPar_AktywnoscWtrGazowego.h"
#include "TVVPar_CzujnikPoziomuGazu_Rodzaj.h"
#include "TVVPar_ModelSterownika.h"
#include "TVVPar_NwKorekcjaWtryskiwaczaGazowego.h"
#include "TVVPar_ObszarCzas.h"
#include "TVVPar_ObszarCzasDataZBlokadaZapisu.h"
#include "TVVPar_template1BitParam.h"
#include "TVVPar_template1BitParamWithRemoteSetValue.h"
#include "TVVPar_template1BitStringParam.h"
#include "TVVPar_template1ByteCustomStringParam.h"
#include "TVVPar_template1ByteParam.h"
#include "TVVPar_template1ByteZnakParam.h"
#include "TVVPar_template2ByteBCDParam.h"
#include "TVVPar_template2ByteParam.h"
#include "TVVPar_template4ByteParam.h"
#include "TVVPar_templateListaBledowString.h"
#include "TVVPar_templateMultiBitParam.h"
#include "TVVPar_templateMultiBitStringParam.h"
#include "TVVPar_templateMultiByteParam.h"
#include "TVVPar_templateMultiByteWithOffsetParam.h"
#include "TVVPar_templateMultiPointOffsetMapa.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtualVarkTransmissionQueue_v2.h"
#include "Vark_v2TestRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using C = TParamClassV2;

// Gives the exact C++ class expected for each class tag of the table. The map is built on the
// first call and shared afterwards. EveryObjectIsOfItsRowsClass looks tags up with at(), which
// throws std::out_of_range for a tag not listed, so a class added to the table fails that test
// until it gets an entry here.
const std::map<C, std::type_index>& ExactTypes() {
    static const std::map<C, std::type_index> types = {
        {C::TVVPar_template1ByteParam, typeid(TVVPar_template1ByteParam)},
        {C::TVVPar_template2ByteParam, typeid(TVVPar_template2ByteParam)},
        {C::TVVPar_template4ByteParam, typeid(TVVPar_template4ByteParam)},
        {C::TVVPar_template1ByteZnakParam, typeid(TVVPar_template1ByteZnakParam)},
        {C::TVVPar_templateMultiByteParam, typeid(TVVPar_templateMultiByteParam)},
        {C::TVVPar_templateMultiByteWithOffsetParam, typeid(TVVPar_templateMultiByteWithOffsetParam)},
        {C::TVVPar_template1BitParam, typeid(TVVPar_template1BitParam)},
        {C::TVVPar_templateMultiBitParam, typeid(TVVPar_templateMultiBitParam)},
        {C::TVVPar_template2ByteBCDParam, typeid(TVVPar_template2ByteBCDParam)},
        {C::TVVPar_template1ByteCustomStringParam, typeid(TVVPar_template1ByteCustomStringParam)},
        {C::TVVPar_templateMultiBitStringParam, typeid(TVVPar_templateMultiBitStringParam)},
        {C::TVVPar_template1BitParamWithRemoteSetValue, typeid(TVVPar_template1BitParamWithRemoteSetValue)},
        {C::TVVPar_ObszarCzas, typeid(TVVPar_ObszarCzas)},
        {C::TVVPar_ObszarCzasDataZBlokadaZapisu, typeid(TVVPar_ObszarCzasDataZBlokadaZapisu)},
        {C::TVVParConv_SekNaHHMMSS, typeid(TVVParConv_SekNaHHMMSS)},
        {C::TVVPar_templateListaBledowString, typeid(TVVPar_templateListaBledowString)},
        {C::TVVPar_template1BitStringParam, typeid(TVVPar_template1BitStringParam)},
        {C::TVVPar_templateMultiPointOffsetMapa, typeid(TVVPar_templateMultiPointOffsetMapa)},
        {C::TVVCmd_templateSimple, typeid(TVVCmd_templateSimple)},
        {C::TVVPar_ModelSterownika, typeid(TVVPar_ModelSterownika)},
        {C::TVVPar_NwKorekcjaWtryskiwaczaGazowego, typeid(TVVPar_NwKorekcjaWtryskiwaczaGazowego)},
        {C::TVVPar_AktywnoscWtrGazowego, typeid(TVVPar_AktywnoscWtrGazowego)},
        {C::TVVPar_CzujnikPoziomuGazu_Rodzaj, typeid(TVVPar_CzujnikPoziomuGazu_Rodzaj)},
    };
    return types;
}

// The name an object reports: its class's own, except for the classes that combine texts with
// a converter, and the write-locked time area, which report the class they build on.
std::string ReportedName(C cls) {
    switch (cls) {
    case C::TVVPar_template1ByteCustomStringParam:
        return "TVVPar_template1ByteCustomParam";
    case C::TVVPar_templateMultiBitStringParam:
    case C::TVVPar_CzujnikPoziomuGazu_Rodzaj:
        return "TVVPar_templateMultiBitParam";
    case C::TVVPar_template1BitStringParam:
        return "TVVPar_template1BitParam";
    case C::TVVPar_templateListaBledowString:
        return "TVVPar_templateListaBledow";
    case C::TVVPar_ObszarCzasDataZBlokadaZapisu:
        return "TVVPar_ObszarCzas";
    default:
        return ParamClassNameV2(cls);
    }
}

// GoogleTest constructs a new fixture for each test, so every test starts with a freshly built
// model without a port, and no bytes or queued requests carry over from another test.
class V2Table : public testing::Test {
protected:
    // Lets writes through the gate; the offline queue then confirms them without traffic.
    void AllowWriting() { model.GetMainQueue().SetRefuseResult(); }
    // Compares request objects by identity: the model looks up the object belonging to the key,
    // and the queue is asked for that same object. A key is the command byte plus an optional
    // second byte, as in {0x2A, 0x02}.
    [[nodiscard]] bool Queued(const TOwnRequestV2& request) const {
        return model.GetMainQueue().Contains(model.GetRequest(request).get());
    }

    TVark_v2 model{nullptr, ""};
};

// Collects the numbers twice, from the table rows and from the registry slots, and compares the
// two sets, so a row without a registration and a registration without a row both fail.
TEST_F(V2Table, RegistryHoldsExactlyTheTableNumbersWithTheirNames) {
    std::set<int> expected;
    for (const TParamRowV2& row : ParamTableV2()) {
        expected.insert(row.number);
        TAVirtualVarkParamHandler* handler = nullptr;
        // Starts as Free so that a lookup that leaves its outputs alone cannot pass for a
        // registered number.
        EParamBucketInfo state = EParamBucketInfo::Free;
        std::string name;
        bool requested = false;
        (void)model.GetParamInfo(row.number, handler, state, name, requested);
        EXPECT_EQ(state, EParamBucketInfo::Registered) << row.number;
        EXPECT_EQ(name, row.name) << row.number;
    }
    std::set<int> registered;
    const auto all = model.GetRegistry().GetAllParams();
    // A slot's index is the parameter number, and an empty slot holds null.
    for (std::size_t number = 0; number < all.size(); ++number) {
        if (all[number] != nullptr) {
            registered.insert(static_cast<int>(number));
            EXPECT_EQ(all[number], model.GetParamObject(static_cast<int>(number))) << number;
        }
    }
    // The count is fixed on its own: a row dropped from the table could vanish from both sets, and
    // their comparison alone would still succeed.
    EXPECT_EQ(registered.size(), 189u);
    EXPECT_EQ(registered, expected);

    // Having an object and being present are separate answers: for these numbers the object is
    // there but HasParam denies it, so a pointer that is not null does not prove a parameter
    // available.
    for (const int unavailable : {163, 164, 176}) {
        EXPECT_FALSE(model.HasParam(unavailable)) << unavailable;
        EXPECT_NE(model.GetParamObject(unavailable), nullptr) << unavailable;
    }
    // The edges are tried from outside: 0 and -1 lie below the present number 1, and 1529 lies
    // just above the present 1528; the others are gaps in between.
    for (const int absent : {0, 14, 1009, 1512, 1529, -1}) {
        EXPECT_FALSE(model.HasParam(absent)) << absent;
    }
    EXPECT_TRUE(model.HasParam(1));
    EXPECT_TRUE(model.HasParam(1528));
}

TEST_F(V2Table, EveryObjectIsOfItsRowsClass) {
    for (const TParamRowV2& row : ParamTableV2()) {
        TVirtualVarkInternalParam* object = model.GetParamObject(row.number);
        ASSERT_NE(object, nullptr) << row.number;
        // typeid of the dereferenced pointer gives the dynamic class, so an object of a derived
        // class is refused where a dynamic_cast would accept it.
        EXPECT_EQ(std::type_index(typeid(*object)), ExactTypes().at(row.cls)) << row.number;
        EXPECT_EQ(object->GetClassName(), ReportedName(row.cls)) << row.number;
    }
}

TEST_F(V2Table, CountersFeedTheirViewsWithoutBeingRegistered) {
    const auto all = model.GetRegistry().GetAllParams();
    for (int i = 0; i < 5; ++i) {
        TVVPar_template4ByteParam* counter = model.GetCounter(i);
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(std::find(all.begin(), all.end(), counter), all.end());
        EXPECT_EQ(counter->GetMin(), 0.0);
        // 4294967296 is 2 to the power 32, one above the largest number four bytes can hold.
        EXPECT_EQ(counter->GetMax(), 4294967296.0);
        EXPECT_EQ(counter->GetPacket(), model.GetInfoAreaInstruction().get());
    }
    EXPECT_EQ(model.GetCounter(5), nullptr);

    // 3600 half seconds: the petrol working time of 1800 s shows as 0 h 30 min 0 s.
    TVVPar_template4ByteParam& petrol = *model.GetCounter(0);
    // The low byte comes first: 0x10 + 0x0E * 256 = 3600, and at half a second per unit that is
    // 1800 s.
    for (unsigned i = 0; i < 4; ++i) {
        petrol.SetByte(i, std::vector<std::uint8_t>{0x10, 0x0E, 0x00, 0x00}[i]);
    }
    model.Process();
    EXPECT_DOUBLE_EQ(petrol.GetValue(), 1800.0);
    // Element 0 of the view is the whole time in seconds, and elements 1 to 3 are hours, minutes
    // and seconds: 1800 s is less than one hour and exactly 30 minutes.
    const TAVirtualVarkScalarParam& view = Scalar(model, 600);
    EXPECT_DOUBLE_EQ(view.GetValueAt(0), 1800.0);
    EXPECT_DOUBLE_EQ(view.GetValueAt(1), 0.0);
    EXPECT_DOUBLE_EQ(view.GetValueAt(2), 30.0);
    EXPECT_DOUBLE_EQ(view.GetValueAt(3), 0.0);
    EXPECT_DOUBLE_EQ(Scalar(model, 601).GetValueAt(0), 0.0);
}

TEST_F(V2Table, IdentityRows) {
    // The generation, set right after registration, before any answer.
    EXPECT_EQ(Scalar(model, 1).GetValue(), 2.0);
    EXPECT_EQ(Hard(model, 1).GetByte(0), 2);

    // Every received model code is its own number.
    Hard(model, 30).SetByte(0, 200);
    model.Process();
    EXPECT_EQ(Scalar(model, 30).GetValue(), 200.0);

    // The bootloader's build minute starts at 1, the firmware's at 0.
    EXPECT_EQ(Scalar(model, 39).GetMin(), 0.0);
    EXPECT_EQ(Scalar(model, 54).GetMin(), 1.0);
    EXPECT_EQ(Scalar(model, 35).GetMax(), 5000.0);

    std::vector<double> values;
    std::vector<std::string> texts;
    Object<TAVirtualVarkParamWithString>(model, 80).GetOptions(values, texts);
    ASSERT_EQ(values.size(), 21u);
    EXPECT_EQ(values.front(), 1.0);
    EXPECT_EQ(values.back(), 108.0);
    EXPECT_EQ(texts.back(), "Par80_V108 -Err in transl.");
}

TEST_F(V2Table, SettingsExamplesAsBuiltObjects) {
    AllowWriting();
    TAVirtualVarkScalarParam& speed = Scalar(model, 103);
    EXPECT_EQ(speed.GetMin(), 0.0);
    EXPECT_EQ(speed.GetMax(), 7000.0);
    // 7500 is above the maximum, so 7000 is what gets written: byte 1 holds 70 and 70 * 100 =
    // 7000, with byte 0 at 0. The bytes change at once, before any Process call.
    speed.SetValue(7500);
    EXPECT_TRUE(Queued({0x40, std::nullopt}));
    EXPECT_EQ(Hard(model, 103).GetByte(1), 70);
    EXPECT_EQ(Hard(model, 103).GetByte(0), 0);

    TAVirtualVarkScalarParam& pressure = Scalar(model, 107);
    EXPECT_DOUBLE_EQ(pressure.GetMin(), 0.3);
    EXPECT_DOUBLE_EQ(pressure.GetMax(), 2.55);
    // One step is 0.01, so the maximum 2.55 is 255 steps, a full byte. 0.1 is below the minimum
    // and is raised to 0.3, which is 30 steps.
    pressure.SetValue(0.1);
    EXPECT_EQ(Hard(model, 107).GetByte(0), 30);
    EXPECT_TRUE(Queued({0x1E, std::nullopt}));

    // The checks above look at the raw bytes straight after the write; the ones below look at the
    // values the model shows, after two cycles in which the queued writes can be confirmed.
    model.Process();
    model.Process();
    EXPECT_DOUBLE_EQ(speed.GetValue(), 7000.0);
    EXPECT_DOUBLE_EQ(pressure.GetValue(), 0.3);

    // Literal texts, translated keys, and an option list in the order 1, 0.
    auto& injector = Object<TAVirtualVarkParamWithString>(model, 112);
    EXPECT_EQ(injector.GetTextForValue(11), "MagicJet");
    EXPECT_EQ(injector.GetTextForValue(0), "> 15 [Ohm]");
    std::vector<double> values;
    std::vector<std::string> texts;
    Object<TAVirtualVarkParamWithString>(model, 173).GetOptions(values, texts);
    EXPECT_EQ(values, (std::vector<double>{1, 0}));
    EXPECT_EQ(texts.front(), "Par173_V1 -Err in transl.");
    EXPECT_EQ(Object<TAVirtualVarkParamWithString>(model, 161).GetTextForValue(6), "ZAVOLI ZETA");
}

TEST_F(V2Table, MapLockIsUnavailableAndForcedToZero) {
    AllowWriting();
    EXPECT_FALSE(model.HasParam(176));
    TAVirtualVarkScalarParam& lock = Scalar(model, 176);
    // The object takes the write although HasParam denies the parameter. The 1 is replaced by 0
    // before the bit is stored, and the request is still queued, so what goes out is the zero.
    lock.SetValue(1.0);
    EXPECT_EQ(Hard(model, 176).GetBit(0), 0);
    EXPECT_TRUE(Queued({0x29, std::nullopt}));
    model.Process();
    model.Process();
    EXPECT_EQ(lock.GetValue(), 0.0);
}

TEST_F(V2Table, CorrectionMapsAndCommands) {
    TAVirtualVarkScalarParam& rpmMap = Scalar(model, 1210);
    EXPECT_EQ(rpmMap.GetCount(), 338);
    EXPECT_EQ(rpmMap.GetMin(), -100.0);
    EXPECT_EQ(rpmMap.GetMax(), 100.0);
    TAVirtualVarkScalarParam& temperatureMap = Scalar(model, 1211);
    EXPECT_EQ(temperatureMap.GetCount(), 26);
    EXPECT_EQ(Scalar(model, 1215).GetCount(), 5);
    EXPECT_EQ(Scalar(model, 1215).GetMin(), -128.0);

    // Both maps turn a raw byte into a signed value by means of an offset: byte 128 comes out
    // close to zero in 1210, while byte 0 in 1211 gives the offset itself, -128.
    Hard(model, 1210).SetByte(0, 128);
    Hard(model, 1211).SetByte(0, 0);
    model.Process();
    EXPECT_NEAR(rpmMap.GetValueAt(0), 0.045, 1e-9);
    EXPECT_EQ(temperatureMap.GetValueAt(0), -128.0); // below its minimum: limits act on writes only

    // 189 sends the calibration results: 0x02 and five bytes, whatever changed.
    TAVirtualVarkCommandHandler* end = nullptr;
    ASSERT_TRUE(model.GetCommandHandler(189, end));
    end->Execute();
    EXPECT_TRUE(Queued({0x02, std::nullopt}));
    // Two bytes of header and command, five of data and one checksum make 8.
    EXPECT_EQ(model.GetRequest({0x02, std::nullopt})->GetRequest().size(), 2u + 5u + 1u);

    // The two map-clear commands have request objects of their own.
    TAVirtualVarkCommandHandler* clearGas = nullptr;
    ASSERT_TRUE(model.GetCommandHandler(1205, clearGas));
    clearGas->Execute();
    // The second byte is part of the key: both requests share command 0x2A, and this command must
    // queue the one with 0x02 and leave the one with 0x01 alone.
    EXPECT_TRUE(Queued({0x2A, 0x02}));
    EXPECT_FALSE(Queued({0x2A, 0x01}));
}

TEST_F(V2Table, ErrorFlagsAreInvertedWithOneTextEach) {
    // The mask picks one bit of the byte. 0xFE & 0x01 is 0, which inverted reads as an error, 1;
    // 0xFF & 0x80 is set, which reads as 0.
    Hard(model, 1500).SetBitFromByte(0, 0xFE, 0x01);
    Hard(model, 1528).SetBitFromByte(0, 0xFF, 0x80);
    model.Process();
    EXPECT_EQ(Scalar(model, 1500).GetValue(), 1.0);
    EXPECT_EQ(Scalar(model, 1528).GetValue(), 0.0);
    auto& flag = Object<TAVirtualVarkParamWithString>(model, 1503);
    std::vector<double> values;
    std::vector<std::string> texts;
    flag.GetOptions(values, texts);
    EXPECT_EQ(values, std::vector<double>{1.0});
    EXPECT_EQ(texts, std::vector<std::string>{"Par1503_V1 -Err in transl."});
    EXPECT_EQ(Hard(model, 1511).GetPacket(), model.GetRequest({0x10, 0x00}).get());
    EXPECT_EQ(Hard(model, 1521).GetPacket(), model.GetRequest({0x10, 0x00}).get());
}

// An unknown code must never make the program rewrite a controller setting on its own, nor
// show a value the controller does not hold.
TEST_F(V2Table, UnknownSensorCodeShowsAsUnknownAndWritesNothing) {
    struct TCase {
        int number;
        std::uint8_t known;
        TOwnRequestV2 request;
    };
    // 163 and 164 run through the same steps though HasParam denies them, because their objects
    // decode bytes all the same. Each case carries a code its parameter knows and the request that
    // would write that parameter.
    for (const TCase& c : {TCase{161, 5, {0x13, std::nullopt}}, TCase{162, 5, {0x18, std::nullopt}},
                           TCase{163, 4, {0x12, std::nullopt}}, TCase{164, 4, {0x27, std::nullopt}}}) {
        SCOPED_TRACE(c.number);
        Hard(model, c.number).SetByte(0, c.known);
        model.Process();
        // A known code has to be shown first; otherwise the unknown value below could be just the
        // state from before the first answer.
        ASSERT_EQ(Scalar(model, c.number).GetValue(), c.known);
        Hard(model, c.number).SetByte(0, 200);
        model.Process();
        EXPECT_EQ(Scalar(model, c.number).GetValue(), TVVParCodeTable::kUnknownValue);
        EXPECT_EQ(Object<TAVirtualVarkParamWithString>(model, c.number).GetValueText(), "200 ?");
        EXPECT_FALSE(Queued(c.request));
        EXPECT_TRUE(model.GetMainQueue().IsListEmpty());
    }

    // The heater switch starts without codes: whatever the controller reports is unknown.
    Hard(model, 224).SetBitFromByte(0, 0x08, 0x08);
    model.Process();
    EXPECT_EQ(Scalar(model, 224).GetValue(), TVVParCodeTable::kUnknownValue);
    EXPECT_EQ(Object<TAVirtualVarkParamWithString>(model, 224).GetValueText(), "1 ?");
    EXPECT_FALSE(Queued({0x45, std::nullopt}));
    EXPECT_FALSE(Scalar(model, 224).IsTransferRequested());

    // So does the cylinder count: writing 4 cylinders into a controller whose count the PC
    // does not know would be a fault, and so would showing 3.
    Hard(model, 102).SetByte(0, 2);
    model.Process();
    ASSERT_EQ(Scalar(model, 102).GetValue(), 3.0);
    Hard(model, 102).SetByte(0, 7);
    model.Process();
    EXPECT_EQ(Scalar(model, 102).GetValue(), TVVParCodeTable::kUnknownValue);
    EXPECT_EQ(Object<TAVirtualVarkParamWithString>(model, 102).GetValueText(), "7 ?");
    EXPECT_FALSE(Queued({0x1B, std::nullopt}));
    // The raw byte stays as received: showing an unknown code as the unknown value must not write
    // anything back into the bytes.
    EXPECT_EQ(Hard(model, 102).GetByte(0), 7);
}

TEST_F(V2Table, RequestsCarryTheirCommandAndData) {
    const auto frame = [&](const TOwnRequestV2& request) { return model.GetRequest(request)->GetRequest(); };
    EXPECT_EQ(frame({0x0C, 0x00}), (TBytes{0xF0, 0x0C, 0x00, 0xFC}));
    EXPECT_EQ(frame({0x26, std::nullopt}), (TBytes{0xF0, 0x26, 0x16}));
    EXPECT_EQ(frame({0x08, 0x08}), (TBytes{0xF0, 0x08, 0x08, 0x00}));
    EXPECT_EQ(frame({0x05, 0x00}), (TBytes{0xF0, 0x05, 0x00, 0xF5}));
    EXPECT_EQ(frame({0x2A, 0x01}), (TBytes{0xF0, 0x2A, 0x01, 0x1B}));
    EXPECT_EQ(frame({0x2A, 0x02}), (TBytes{0xF0, 0x2A, 0x02, 0x1C}));
    EXPECT_EQ(model.GetLiveDataPacket()->GetRequest(), (TBytes{0xF0, 0x01, 0x01, 0xF2}));
    EXPECT_EQ(frame({0x1A, std::nullopt}).size(), 685u);
    EXPECT_EQ(model.GetInfoAreaInstruction()->GetRequest().size(), 258u);
    EXPECT_EQ(model.GetInfoAreaInstruction()->GetAnswerLength(), 260);
    EXPECT_EQ(model.GetSettingsReadPacket()->GetAnswerLength(), 1026);

    // Each parameter's own write request is the request of its command.
    for (const TParamRowV2& row : ParamTableV2()) {
        // A row without a request must be left out before the optional is dereferenced below;
        // command and time-conversion rows are not compared either.
        if (!row.ownRequest || row.cls == C::TVVCmd_templateSimple || row.cls == C::TVVParConv_SekNaHHMMSS) {
            continue;
        }
        // Compares pointers, so the parameter must hold the model's own request object and not
        // another one with equal bytes.
        EXPECT_EQ(Hard(model, row.number).GetPacket(), model.GetRequest(*row.ownRequest).get()) << row.number;
    }
    for (const int none : {1, 174, 222, 631, 1010}) {
        EXPECT_EQ(Hard(model, none).GetPacket(), nullptr) << none;
    }
}

} // namespace
