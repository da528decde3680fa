#pragma once
// Numbers of the game state in their scrambled digit form, and the rows of
// digit pictures (number labels) that show numbers on screen.
#include <cstdint>
#include <optional>
#include <string>

#include "state/number_label.h"
#include "state/records.h"

class SysFigure {
public:
    // Writing: least significant digit first, padded to 8 digit codes, one
    // sign mark in front of a negative value. Values outside 32 bits are
    // saturated first, so what is written always reads back unchanged.
    static ScrambledNumber NumEncrypt(std::int64_t n);
    // Reading is tolerant: the second set of one-character codes and the
    // second sign form are accepted, a sign mark inside counts as 0 and any
    // other element repeats the digit before it. Saturates to 32 bits.
    static std::int32_t ArrToNum(const ScrambledNumber& arr);
    // A new number holding the value of brr plus n (saturated to 32 bits).
    static ScrambledNumber ChangeNum(const ScrambledNumber& brr, std::int64_t n);

    // ---- Number labels on explicit objects ----
    // Makes the label's layer on `stage` with `len` places (empty: 4).
    static NumberLabelPtr buildLabel(const LabelContext& ctx, plat::Container& stage, const std::string& name,
                                     double x = 0, const LabelY& y = LabelY{}, std::optional<int> len = {},
                                     double n = 0, const std::string& RE = "c");
    // Shows a value: `len` empty is the 4-place abbreviating mode.
    static void pointLabel(const LabelValue& getpoint, const LabelContext& ctx, NumberLabel& label,
                           std::optional<int> len = {}, double ffff = 0, const std::string& type = "c");
    // Disposes of the glyphs and takes the layer off its parent.
    static void removeLabel(NumberLabel& label);

    // ---- The same through the registry's maps (SpArr, Sysinfo, Img) ----
    // The label's layer is entered in SpArr and Img under its name.
    template <class SpArrT, class SysT, class ImgT>
    static void Buildnum(SpArrT& sparr, const SysT& sys, ImgT& img, const std::string& name, const std::string& stage,
                         double x = 0, const LabelY& y = LabelY{}, std::optional<int> len = {}, double n = 0,
                         const std::string& RE = "c") {
        auto parent = sparr.get(stage);
        if (!parent) return;
        auto label = buildLabel(LabelContext::of(sys), *parent, name, x, y, len, n, RE);
        sparr.set(name, label);
        img.set(name, label);
    }

    template <class ImgT, class SysT>
    static void point(const LabelValue& getpoint, ImgT& img, const SysT& sys, const std::string& name,
                      std::optional<int> len = {}, double ffff = 0, const std::string& type = "c") {
        auto label = img.template get<NumberLabel>(name);
        if (label) pointLabel(getpoint, LabelContext::of(sys), *label, len, ffff, type);
    }

    // Nothing happens when `name` holds no label.
    template <class SpArrT, class SysT, class ImgT>
    static void REnum(SpArrT& sparr, const SysT&, ImgT& img, const std::string& name, const std::string& name2) {
        auto label = img.template get<NumberLabel>(name);
        if (!label) return;
        auto parent = sparr.get(name2);
        if (parent && label->parent() == parent.get()) parent->removeChild(label);
        removeLabel(*label);
        img.erase(name);
        sparr.layers.erase(name);
    }
};

// The codes themselves: fixed for the life of the program, since saved games use them.
namespace kvr::scramble {
extern const char* const digitcodes[10];
extern const char* const readcodes[10]; // one character each, accepted on reading
extern const char* const signmark;      // written
extern const char* const signmarkAlt;   // also accepted on reading
} // namespace kvr::scramble
