#pragma once

// The records of the project files, the registers and the users file. Every record keeps the
// bytes it was read from in `raw`; encoding writes the fields over them, so bytes no field owns
// travel unchanged. Texts are UTF-8 in memory and Windows-1252 with a length byte on disk.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "model/RecordCodec.h"

namespace vesklar {

struct GeneralRecord {
    static constexpr std::size_t Size = 293;
    static constexpr std::int16_t CurrentFileVersion = 2;

    std::int16_t FileVersion = 0;
    std::string PlantName1;
    std::string PlantName2;
    std::string Signature;
    std::string CreatedDate;
    std::string RevisedDate;
    std::string TerminalValveDefault;
    std::string IndexCircuitText;
    std::int16_t IndexCircuitSection = 0;
    std::int16_t BasicThrottling = 0;
    std::int16_t MinFlow = 0;
    std::int16_t PrintTextSize = 0;
    std::int16_t PrintRowPitch = 0;
    float SupplyTemp = 0;
    float ReturnTemp = 0;
    float EndPressure = 0;
    float Density = 0;
    float Viscosity = 0;
    float HeatCapacity = 0;
    float NetworkVolume = 0;
    std::uint8_t ResultsValid = 0;
    std::uint8_t UnitWatt = 0;
    std::uint8_t UnitLitrePerHour = 0;
    std::uint8_t UnitLitrePerSecond = 0;
    std::uint8_t OwnWaterData = 0;

    std::array<std::uint8_t, Size> raw{};

    template <class Self, class V> static void fields(Self& r, V&& v) {
        v.i16(0, r.FileVersion);
        v.text(2, 60, r.PlantName1);
        v.text(63, 60, r.PlantName2);
        v.text(124, 30, r.Signature);
        v.text(155, 10, r.CreatedDate);
        v.text(166, 10, r.RevisedDate);
        v.text(177, 8, r.TerminalValveDefault);
        v.text(186, 23, r.IndexCircuitText);
        v.i16(234, r.IndexCircuitSection);
        v.i16(236, r.BasicThrottling);
        v.i16(238, r.MinFlow);
        v.i16(240, r.PrintTextSize);
        v.i16(242, r.PrintRowPitch);
        v.f32(244, r.SupplyTemp);
        v.f32(248, r.ReturnTemp);
        v.f32(252, r.EndPressure);
        v.f32(256, r.Density);
        v.f32(260, r.Viscosity);
        v.f32(264, r.HeatCapacity);
        v.f32(268, r.NetworkVolume);
        v.u8(288, r.ResultsValid);
        v.u8(289, r.UnitWatt);
        v.u8(290, r.UnitLitrePerHour);
        v.u8(291, r.UnitLitrePerSecond);
        v.u8(292, r.OwnWaterData);
    }
};

// A section's numbers, the same in the stored record and in the calculation's values. The
// calculation's passes sweep these for every section, so they come first and together. From
// FixedDimension on they lie as the record stores them from offset 66 to 191, so that a record's
// numbers are read and written as one block.
struct SectionNumbers {
    static constexpr std::size_t BlockOffset = 66;
    static constexpr std::size_t BlockSize = 126;

    std::uint8_t TerminalFlag = 0;
    std::uint8_t BasicThrottlingFlag = 0;
    std::int16_t FixedDimension = 0;
    std::int16_t PipeDimension = 0;
    std::int16_t ValveSizeOffset = 0;
    std::int16_t ThrottleValveDimension = 0;
    std::int16_t ShutOffValveDimension = 0;
    std::int16_t TransitionCode = 0;
    std::int16_t ExtraVolume = 0;
    std::int16_t ControlValveDimension = 0;
    std::int16_t Authority = 0;
    float Length = 0;
    float Flow = 0;
    float ExtraPressureDrop = 0;
    float ZetaSum = 0;
    float ThrottleKvMin = 0;
    float ThrottleKvMax = 0;
    float ThrottleKvSetting = 0;
    float ThrottleKvDrop = 0;
    float DiffPressureMax = 0; // stored before Min, unlike the register
    float DiffPressureMin = 0;
    float ThrottleKvFixed = 0;
    float ShutOffKv = 0;
    float ShutOffKvFixed = 0;
    float Bends = 0;
    float InnerDiameter = 0;
    float ValvePressureDrop = 0;
    float Velocity = 0;
    float SingleResistanceDrop = 0;
    float FrictionGradient = 0;
    float FrictionDrop = 0;
    float RequiredPressure = 0;
    float ThrottlePressure = 0;
    float SectionPressureDrop = 0;
    float CalcFlow = 0;
    float FlowFactor = 0;
    float ControlValveKvs = 0;
    float ControlValveKvsWanted = 0;

    // The bytes from FixedDimension to the end, as the record stores them.
    std::uint8_t* block() {
        return reinterpret_cast<std::uint8_t*>(this) + offsetof(SectionNumbers, FixedDimension);
    }
    const std::uint8_t* block() const {
        return reinterpret_cast<const std::uint8_t*>(this) + offsetof(SectionNumbers, FixedDimension);
    }

    // Every field up to the information text, in record order, for the record and the
    // calculation's values alike (the texts are the derived type's).
    template <class Self, class V> static void fieldsButInfoText(Self& r, V&& v) {
        v.text(0, 10, r.StartNode);
        v.text(11, 10, r.EndNode);
        v.text(22, 10, r.ThrottleValve);
        v.text(33, 10, r.PipeMaterial);
        v.text(44, 10, r.ShutOffValve);
        v.text(55, 10, r.ThrottleValveKind);
        // Visitors that take the numbers as one block do so; the others field by field.
        if constexpr (requires { v.numbers(r); }) {
            v.numbers(r);
        } else {
            v.i16(66, r.FixedDimension);
            v.i16(68, r.PipeDimension);
            v.i16(70, r.ValveSizeOffset);
            v.i16(72, r.ThrottleValveDimension);
            v.i16(74, r.ShutOffValveDimension);
            v.i16(76, r.TransitionCode);
            v.i16(78, r.ExtraVolume);
            v.i16(80, r.ControlValveDimension);
            v.i16(82, r.Authority);
            v.f32(84, r.Length);
            v.f32(88, r.Flow);
            v.f32(92, r.ExtraPressureDrop);
            v.f32(96, r.ZetaSum);
            v.f32(100, r.ThrottleKvMin);
            v.f32(104, r.ThrottleKvMax);
            v.f32(108, r.ThrottleKvSetting);
            v.f32(112, r.ThrottleKvDrop);
            v.f32(116, r.DiffPressureMax);
            v.f32(120, r.DiffPressureMin);
            v.f32(124, r.ThrottleKvFixed);
            v.f32(128, r.ShutOffKv);
            v.f32(132, r.ShutOffKvFixed);
            v.f32(136, r.Bends);
            v.f32(140, r.InnerDiameter);
            v.f32(144, r.ValvePressureDrop);
            v.f32(148, r.Velocity);
            v.f32(152, r.SingleResistanceDrop);
            v.f32(156, r.FrictionGradient);
            v.f32(160, r.FrictionDrop);
            v.f32(164, r.RequiredPressure);
            v.f32(168, r.ThrottlePressure);
            v.f32(172, r.SectionPressureDrop);
            v.f32(176, r.CalcFlow);
            v.f32(180, r.FlowFactor);
            v.f32(184, r.ControlValveKvs);
            v.f32(188, r.ControlValveKvsWanted);
        }
        v.text(192, 14, r.ValveStatus);
        v.text(207, 14, r.FlowStatus);
        v.u8(222, r.TerminalFlag);
        v.u8(223, r.BasicThrottlingFlag);
        v.text(224, 15, r.ControlValve);
    }
};

static_assert(offsetof(SectionNumbers, FixedDimension) == 2 && offsetof(SectionNumbers, Length) == 20 &&
              offsetof(SectionNumbers, ControlValveKvsWanted) == 2 + SectionNumbers::BlockSize - 4 &&
              sizeof(SectionNumbers) == 2 + SectionNumbers::BlockSize);

// The most sections a project holds: the section page adds none beyond it, the calculation and
// the multi-section copy refuse a project that would pass it.
inline constexpr int MaxSections = 1000;

struct SectionRecord : SectionNumbers {
    static constexpr std::size_t Size = 291;

    std::string StartNode;
    std::string EndNode;
    std::string ThrottleValve;
    std::string PipeMaterial;
    std::string ShutOffValve;
    std::string ThrottleValveKind;
    std::string ValveStatus;
    std::string FlowStatus;
    std::string ControlValve;
    std::string InfoText;

    std::array<std::uint8_t, Size> raw{};

    template <class Self, class V> static void fields(Self& r, V&& v) {
        fieldsButInfoText(r, v);
        v.text(240, 50, r.InfoText);
    }

    // The record a new section starts with: empty texts, zeros, flow factor 1, basic throttling on.
    static SectionRecord blank(const std::string& pipeMaterial, std::int16_t authority) {
        SectionRecord r;
        r.PipeMaterial = pipeMaterial;
        r.Authority = authority;
        r.FlowFactor = 1.0f;
        r.BasicThrottlingFlag = 1;
        return r;
    }
};

// A section's values, as the calculation works on them: it writes them back over the bytes it
// read, so it keeps no copy of them per section. Its texts are kept as stored, in place, and the
// information text, which no pass reads or writes, stays in the stored bytes alone: a network of
// 100 000 sections is swept a dozen times, and each sweep waits on memory for what it cannot
// skip. Four cache lines a section: the numbers in the first two, the texts in the others.
struct alignas(64) SectionValues : SectionNumbers {
    // Register names are stored with 10 characters; in memory they may hold a control valve's 15.
    ShortText<15> ThrottleValve;
    ShortText<15> PipeMaterial;
    ShortText<15> ShutOffValve;
    ShortText<10> ThrottleValveKind;
    ShortText<15> ControlValve;
    ShortText<14> ValveStatus;
    ShortText<14> FlowStatus;
    ShortText<10> StartNode;
    ShortText<10> EndNode;

    // Not zeroed first: the calculation decodes every field over it.
    SectionValues() {} // NOLINT(modernize-use-equals-default)
    // The values a record holds in memory, as they would be decoded after it was stored.
    SectionValues(const SectionRecord& record) // NOLINT: a record stands for its values
        : SectionNumbers(record), ThrottleValve(record.ThrottleValve), PipeMaterial(record.PipeMaterial),
          ShutOffValve(record.ShutOffValve), ThrottleValveKind(record.ThrottleValveKind),
          ControlValve(record.ControlValve), ValveStatus(record.ValveStatus), FlowStatus(record.FlowStatus),
          StartNode(record.StartNode), EndNode(record.EndNode) {}

    template <class Self, class V> static void fields(Self& r, V&& v) {
        fieldsButInfoText(r, v);
        v.keptText(240, 50);
    }
};
static_assert(sizeof(SectionValues) == 256);

struct ErrorRecord {
    static constexpr std::size_t Size = 66;

    std::uint8_t Kind = 0; // 1 = error of the input or order check, 0 = warning
    std::int16_t SectionNumber = 0;
    std::string StartNode;
    std::string EndNode;
    std::string Message;

    std::array<std::uint8_t, Size> raw{};

    template <class Self, class V> static void fields(Self& r, V&& v) {
        v.u8(0, r.Kind);
        v.i16(1, r.SectionNumber);
        v.text(3, 10, r.StartNode);
        v.text(14, 10, r.EndNode);
        v.text(25, 40, r.Message);
    }
};

struct MaterialQuantityRecord {
    static constexpr std::size_t Size = 24;

    std::string Name;
    std::int16_t Dimension = 0;
    float Kv = 0;
    float Quantity = 0;
    std::string UnitText;

    std::array<std::uint8_t, Size> raw{};

    template <class Self, class V> static void fields(Self& r, V&& v) {
        v.text(0, 10, r.Name);
        v.i16(11, r.Dimension);
        v.f32(13, r.Kv);
        v.f32(17, r.Quantity);
        v.text(21, 2, r.UnitText);
    }
};

struct RegisterRecord {
    static constexpr std::size_t Size = 241;

    std::int16_t Dimension = 0;
    float InnerDiameter = 0;
    float Kvs = 0;
    float KvMin = 0;
    float KvMax = 0;
    float KvDrop = 0;
    float FlowMin = 0;
    float FlowMax = 0;
    float DiffPressureMin = 0; // stored before Max, unlike the section record
    float DiffPressureMax = 0;
    float KvFixed = 0;
    float MaxGradient = 0;
    float Roughness = 0;
    float BendZeta = 0;
    std::string InfoLine1;
    std::string InfoLine2;
    std::string ValveKind;

    std::array<std::uint8_t, Size> raw{};

    template <class Self, class V> static void fields(Self& r, V&& v) {
        v.i16(2, r.Dimension);
        v.f32(4, r.InnerDiameter);
        v.f32(8, r.Kvs);
        v.f32(12, r.KvMin);
        v.f32(16, r.KvMax);
        v.f32(20, r.KvDrop);
        v.f32(24, r.FlowMin);
        v.f32(28, r.FlowMax);
        v.f32(32, r.DiffPressureMin);
        v.f32(36, r.DiffPressureMax);
        v.f32(40, r.KvFixed);
        v.f32(56, r.MaxGradient);
        v.f32(60, r.Roughness);
        v.f32(64, r.BendZeta);
        v.text(68, 80, r.InfoLine1);
        v.text(149, 80, r.InfoLine2);
        v.text(230, 10, r.ValveKind);
    }
};

struct UserRecord {
    static constexpr std::size_t Size = 277;

    std::string UserName;
    std::string LastFolder;

    std::array<std::uint8_t, Size> raw{};

    template <class Self, class V> static void fields(Self& r, V&& v) {
        v.text(0, 20, r.UserName);
        v.text(21, 255, r.LastFolder);
    }
};

template <class R> R decodeRecord(std::span<const std::uint8_t> bytes) {
    return codec::decode<R>(bytes);
}

template <class R> std::array<std::uint8_t, R::Size> encodeRecord(const R& record) {
    return codec::encode(record);
}

} // namespace vesklar
