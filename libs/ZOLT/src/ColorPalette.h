#pragma once
// The named colours of the family, each a float colour made from the byte values that define it.
// Colour maps build their key lists from these; renderers and the framework use them as default colours.

#include "ZOLT/src/Color.h"

namespace zolt {

// Constant-initialised, so every unit holds its own equal copy before any of its other constants use it.
constexpr Color3f COLOR_BLACK{Color3b{0, 0, 0}};
constexpr Color3f COLOR_GRAY_10{Color3b{26, 26, 26}};
constexpr Color3f COLOR_GRAY_20{Color3b{51, 51, 51}};
constexpr Color3f COLOR_GRAY_30{Color3b{77, 77, 77}};
constexpr Color3f COLOR_GRAY_40{Color3b{102, 102, 102}};
constexpr Color3f COLOR_GRAY_50{Color3b{128, 128, 128}};
constexpr Color3f COLOR_GRAY{Color3b{128, 128, 128}};
constexpr Color3f COLOR_GRAY_60{Color3b{153, 153, 153}};
constexpr Color3f COLOR_GRAY_70{Color3b{179, 179, 179}};
constexpr Color3f COLOR_GRAY_80{Color3b{204, 204, 204}};
constexpr Color3f COLOR_GRAY_90{Color3b{230, 230, 230}};
constexpr Color3f COLOR_WHITE{Color3b{255, 255, 255}};
constexpr Color3f COLOR_RED{Color3b{255, 0, 0}};
constexpr Color3f COLOR_GREEN{Color3b{0, 255, 0}};
constexpr Color3f COLOR_BLUE{Color3b{0, 0, 255}};
constexpr Color3f COLOR_CRIMSON{Color3b{214, 44, 54}};
constexpr Color3f COLOR_RASPBERRY{Color3b{211, 19, 90}};
constexpr Color3f COLOR_SALMON{Color3b{250, 128, 114}};
constexpr Color3f COLOR_PINK{Color3b{242, 131, 166}};
constexpr Color3f COLOR_PLUM{Color3b{148, 14, 112}};
constexpr Color3f COLOR_ORANGE{Color3b{255, 150, 73}};
constexpr Color3f COLOR_AMBER{Color3b{242, 172, 41}};
constexpr Color3f COLOR_GOLD{Color3b{255, 215, 0}};
constexpr Color3f COLOR_YELLOW{Color3b{252, 223, 78}};
constexpr Color3f COLOR_CREAM{Color3b{255, 252, 209}};
constexpr Color3f COLOR_HONEYDEW{Color3b{243, 255, 226}};
constexpr Color3f COLOR_LIME{Color3b{83, 252, 20}};
constexpr Color3f COLOR_LIGHT_GREEN{Color3b{80, 220, 100}};
constexpr Color3f COLOR_DARK_GREEN{Color3b{31, 140, 69}};
constexpr Color3f COLOR_TEAL{Color3b{23, 150, 164}};
constexpr Color3f COLOR_AQUAMARINE{Color3b{85, 203, 199}};
constexpr Color3f COLOR_TURQUOISE{Color3b{0, 245, 255}};
constexpr Color3f COLOR_SKY_BLUE{Color3b{5, 157, 255}};
constexpr Color3f COLOR_STEEL_BLUE{Color3b{34, 83, 120}};
constexpr Color3f COLOR_NAVY{Color3b{4, 59, 106}};

}  // namespace zolt
