// The result-code names: chosen codes against their names, the shape of the whole table and the
// hexadecimal text of codes it lacks.
#include "engine/support/directx_errors.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(DirectXErrors, KnownCodesGiveTheirNames) {
    const struct {
        // Kept unsigned so that codes with the top bit set can be written as plain hexadecimal;
        // the calls cast them to the signed type that the lookup takes, with the bits unchanged.
        std::uint32_t code;
        const char* name;
    } cases[] = {
        {0x88760005, "DDERR_ALREADYINITIALIZED"},      {0x887600B5, "DDERR_NOSTEREOHARDWARE"},
        {0x887601C2, "DDERR_SURFACELOST"},             {0x8876021C, "DDERR_WASSTILLDRAWING"},
        {0x8876025A, "DDERR_NOFOCUSWINDOW"},           {0x887602B3, "DDERR_EXPIRED"},
        {0x887602BB, "DDERR_DEVICEDOESNTOWNSURFACE"},  {0x887602BC, "D3DERR_BADMAJORVERSION"},
        {0x887602E2, "D3DERR_TEXTURE_BADSIZE"},        {0x88760307, "D3DERR_NOCURRENTVIEWPORT"},
        {0x88760800, "D3DERR_INVALIDVERTEXFORMAT"},    {0x88760826, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
        {0x88760836, "D3DERR_NOTINBEGINSTATEBLOCK"},
        {0x8878000A, "DSERR_ALLOCATED"},               {0x88780096, "DSERR_BUFFERLOST"},
        {0x887800AA, "DSERR_UNINITIALIZED"},           {0x80004001, "DDERR_UNSUPPORTED"},
        {0x80004002, "DSERR_NOINTERFACE"},             {0x80004005, "DSERR_GENERIC"},
        {0x80040110, "DSERR_NOAGGREGATION"},           {0x800401F0, "DDERR_NOTINITIALIZED"},
        {0x8007000E, "E_OUTOFMEMORY"},                 {0x80070057, "DDERR_INVALIDPARAMS"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lyra::GetDirectXErrorString(static_cast<std::int32_t>(c.code)), c.name) << std::hex << c.code;
    }
}

// A code without an entry still gives usable text: its 32 bits as an unsigned number, so
// 0xFFFFFFFF gives ffffffff and not -1, and 0 gives a single digit.
TEST(DirectXErrors, UnlistedCodesGiveLowerCaseHexWithoutPadding) {
    const struct {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {0, "0"}, {1, "1"}, {0x1F, "1f"}, {0x88760001, "88760001"}, {0x8876FFFF, "8876ffff"},
        // The same offsets in the other facility are not the same errors.
        {0x887801C2, "887801c2"}, {0x88860096, "88860096"}, {0xFFFFFFFF, "ffffffff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lyra::GetDirectXErrorString(static_cast<std::int32_t>(c.code)), c.text);
    }
}

TEST(DirectXErrors, TableHoldsEachFamilyOnceInAscendingCodeOrder) {
    const auto table = Lyra::GetDirectXErrorTable();
    // The total equals the four family counts checked at the end: 7 + 106 + 70 + 10 = 193.
    ASSERT_EQ(table.size(), 193u);

    std::set<std::uint32_t> codes;
    std::set<std::string> names;
    int general = 0, display = 0, direct3d = 0, sound = 0;
    // Order is tracked separately for two facilities, so entries of other families may stand
    // between them. Starting at 0 lets the first entry of each pass.
    std::uint32_t previousDisplay = 0, previousSound = 0;
    for (const Lyra::DirectXErrorName& entry : table) {
        // insert reports false in its second member when the value is already there, so a repeated
        // code fails at the entry that repeats it.
        EXPECT_TRUE(codes.insert(entry.mCode).second) << entry.mName;
        EXPECT_TRUE(names.insert(entry.mName).second) << entry.mName;
        // Each name finds itself, so no earlier entry shadows it.
        EXPECT_EQ(Lyra::GetDirectXErrorString(static_cast<std::int32_t>(entry.mCode)), entry.mName);
        const std::string name = entry.mName;
        // The upper 16 bits select the family: 0x887601C2 gives 0x88760000. The lower half is the
        // error number within it.
        const std::uint32_t facility = entry.mCode & 0xFFFF0000u;
        if (facility == 0x88760000u) {
            EXPECT_TRUE(name.starts_with("DDERR_") || name.starts_with("D3DERR_")) << name;
            EXPECT_GT(entry.mCode, previousDisplay) << name;
            previousDisplay = entry.mCode;
            // DDERR_ and D3DERR_ names share one facility and one ascending run of codes, so only
            // the prefix can tell them apart for the counts.
            if (name.starts_with("DDERR_")) {
                ++display;
            } else {
                ++direct3d;
            }
        } else if (facility == 0x88780000u) {
            EXPECT_TRUE(name.starts_with("DSERR_")) << name;
            EXPECT_GT(entry.mCode, previousSound) << name;
            previousSound = entry.mCode;
            ++sound;
        } else {
            // Codes from outside the two facilities, such as 0x8007000E, land here; neither their
            // prefix nor their order is checked.
            ++general;
        }
    }
    EXPECT_EQ(general, 7);
    EXPECT_EQ(display, 106);
    EXPECT_EQ(direct3d, 70);
    EXPECT_EQ(sound, 10);
}

}  // namespace
