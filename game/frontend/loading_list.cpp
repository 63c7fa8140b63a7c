// The loading task list and the runner that loads it.

#include "game/frontend/loading_list.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "sound/wave_group.h"

namespace {

using K = LoadingKind;

// The first list: bodies and parts of the tuzzles, their eyes and idles, the
// play popups, the rock creatures, coin, mystery box, miner and specials,
// combo art, the factory screen, tutorial pointers, small controls, the
// fonts, effects, timer, energy beam, award and message-box art, the factory
// guide, tubes, the vessels, the backgrounds, the sounds and songs, and the
// dialog frames.
const LoadingEntry kMainList[] = {
    {K::kBank, "sprites/tuzzle/glorp_sm_red.png", "", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_sm_green.png", "", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_sm_blue.png", "", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_sm_yellow.png", "", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_sm_orange.png", "", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_sm_white.png", "", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_sm_pink.png", "", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_sm_rainbow.png", "", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_med_red.png", "sprites/tuzzle/glorp_med_red_.gif", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_med_green.png", "sprites/tuzzle/glorp_med_green_.gif", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_med_blue.png", "sprites/tuzzle/glorp_med_blue_.gif", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_med_yellow.png", "sprites/tuzzle/glorp_med_yellow_.gif", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_med_orange.png", "sprites/tuzzle/glorp_med_orange_.gif", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_med_white.png", "sprites/tuzzle/glorp_med_white_.gif", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_med_pink.png", "sprites/tuzzle/glorp_med_pink_.gif", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_med_rainbow.png", "sprites/tuzzle/glorp_med_rainbow_.gif", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_lrg_red.png", "sprites/tuzzle/glorp_lrg_red_.gif", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_lrg_green.png", "sprites/tuzzle/glorp_lrg_green_.gif", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_lrg_blue.png", "sprites/tuzzle/glorp_lrg_blue_.gif", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_lrg_yellow.png", "sprites/tuzzle/glorp_lrg_yellow_.gif", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_lrg_orange.png", "sprites/tuzzle/glorp_lrg_orange_.gif", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_lrg_white.png", "sprites/tuzzle/glorp_lrg_white_.gif", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_lrg_pink.png", "sprites/tuzzle/glorp_lrg_pink_.gif", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_lrg_rainbow.png", "sprites/tuzzle/glorp_lrg_rainbow_.gif", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/glorp_huge_red.png", "sprites/tuzzle/glorp_huge_red_.gif", 1, 1, 1},
    {K::kBank, "sprites/tuzzle/glorp_huge_green.png", "sprites/tuzzle/glorp_huge_green_.gif", 1, 1, 1},
    {K::kBank, "sprites/tuzzle/glorp_huge_blue.png", "sprites/tuzzle/glorp_huge_blue_.gif", 1, 1, 1},
    {K::kBank, "sprites/tuzzle/glorp_huge_yellow.png", "sprites/tuzzle/glorp_huge_yellow_.gif", 1, 1, 1},
    {K::kBank, "sprites/tuzzle/glorp_huge_orange.png", "sprites/tuzzle/glorp_huge_orange_.gif", 1, 1, 1},
    {K::kBank, "sprites/tuzzle/glorp_huge_white.png", "sprites/tuzzle/glorp_huge_white_.gif", 1, 1, 1},
    {K::kBank, "sprites/tuzzle/glorp_huge_pink.png", "sprites/tuzzle/glorp_huge_pink_.gif", 1, 1, 1},
    {K::kBank, "sprites/tuzzle/glorp_huge_rainbow.png", "sprites/tuzzle/glorp_huge_rainbow_.gif", 1, 1, 1},
    {K::kBank, "sprites/tuzzle/bloaty_red.png"},
    {K::kBank, "sprites/tuzzle/bloaty_green.png"},
    {K::kBank, "sprites/tuzzle/bloaty_blue.png"},
    {K::kBank, "sprites/tuzzle/bloaty_yellow.png"},
    {K::kBank, "sprites/tuzzle/bloaty_orange.png"},
    {K::kBank, "sprites/tuzzle/bloaty_white.png"},
    {K::kBank, "sprites/tuzzle/bloaty_pink.png"},
    {K::kBank, "sprites/tuzzle/bloaty_rainbow.png"},
    {K::kBank, "sprites/tuzzle/bloaty2_red.png"},
    {K::kBank, "sprites/tuzzle/bloaty2_green.png"},
    {K::kBank, "sprites/tuzzle/bloaty2_blue.png"},
    {K::kBank, "sprites/tuzzle/bloaty2_yellow.png"},
    {K::kBank, "sprites/tuzzle/bloaty2_orange.png"},
    {K::kBank, "sprites/tuzzle/bloaty2_white.png"},
    {K::kBank, "sprites/tuzzle/bloaty2_pink.png"},
    {K::kBank, "sprites/tuzzle/bloaty2_rainbow.png"},
    {K::kBank, "sprites/tuzzle/bloaty3_red.png"},
    {K::kBank, "sprites/tuzzle/bloaty3_green.png"},
    {K::kBank, "sprites/tuzzle/bloaty3_blue.png"},
    {K::kBank, "sprites/tuzzle/bloaty3_yellow.png"},
    {K::kBank, "sprites/tuzzle/bloaty3_orange.png"},
    {K::kBank, "sprites/tuzzle/bloaty3_white.png"},
    {K::kBank, "sprites/tuzzle/bloaty3_pink.png"},
    {K::kBank, "sprites/tuzzle/bloaty3_rainbow.png"},
    {K::kBank, "sprites/tuzzle/mouseover_sm_red.png"},
    {K::kBank, "sprites/tuzzle/mouseover_med_red.png"},
    {K::kBank, "sprites/tuzzle/mouseover_lrg_red.png"},
    {K::kBank, "sprites/tuzzle/drip_red.png"},
    {K::kBank, "sprites/tuzzle/funnel_red.jp2", "", 14, 1, 14},
    {K::kBank, "sprites/tuzzle/mouth_med_red.png"},
    {K::kBank, "sprites/tuzzle/mouth_large_red.png"},
    {K::kBank, "sprites/tuzzle/mouth_huge_red.png"},
    {K::kBank, "sprites/tuzzle/mouth_huge_red.png"},
    {K::kBank, "particles/glorp/drip_red.png"},
    {K::kBank, "particles/glorp/droplet_red.png"},
    {K::kBank, "sprites/tuzzle/splits/split_red.jp2", "", 12, 1, 12},
    {K::kBank, "sprites/tuzzle/splits/splitdrip_red.jp2", "", 13, 1, 13},
    {K::kBank, "sprites/tuzzle/splits/left_pop_red.jp2", "", 8, 1, 8},
    {K::kBank, "sprites/tuzzle/splits/right_pop_red.jp2", "", 8, 1, 8},
    {K::kBank, "sprites/tuzzle/splits/left_splash_red.jp2", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/splits/right_splash_red.jp2", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/mouseover_sm_green.png"},
    {K::kBank, "sprites/tuzzle/mouseover_med_green.png"},
    {K::kBank, "sprites/tuzzle/mouseover_lrg_green.png"},
    {K::kBank, "sprites/tuzzle/drip_green.png"},
    {K::kBank, "sprites/tuzzle/funnel_green.jp2", "", 14, 1, 14},
    {K::kBank, "sprites/tuzzle/mouth_med_green.png"},
    {K::kBank, "sprites/tuzzle/mouth_large_green.png"},
    {K::kBank, "sprites/tuzzle/mouth_huge_green.png"},
    {K::kBank, "sprites/tuzzle/mouth_huge_green.png"},
    {K::kBank, "particles/glorp/drip_green.png"},
    {K::kBank, "particles/glorp/droplet_green.png"},
    {K::kBank, "sprites/tuzzle/splits/split_green.jp2", "", 12, 1, 12},
    {K::kBank, "sprites/tuzzle/splits/splitdrip_green.jp2", "", 13, 1, 13},
    {K::kBank, "sprites/tuzzle/splits/left_pop_green.jp2", "", 8, 1, 8},
    {K::kBank, "sprites/tuzzle/splits/right_pop_green.jp2", "", 8, 1, 8},
    {K::kBank, "sprites/tuzzle/splits/left_splash_green.jp2", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/splits/right_splash_green.jp2", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/mouseover_sm_blue.png"},
    {K::kBank, "sprites/tuzzle/mouseover_med_blue.png"},
    {K::kBank, "sprites/tuzzle/mouseover_lrg_blue.png"},
    {K::kBank, "sprites/tuzzle/drip_blue.png"},
    {K::kBank, "sprites/tuzzle/funnel_blue.jp2", "", 14, 1, 14},
    {K::kBank, "sprites/tuzzle/mouth_med_blue.png"},
    {K::kBank, "sprites/tuzzle/mouth_large_blue.png"},
    {K::kBank, "sprites/tuzzle/mouth_huge_blue.png"},
    {K::kBank, "sprites/tuzzle/mouth_huge_blue.png"},
    {K::kBank, "particles/glorp/drip_blue.png"},
    {K::kBank, "particles/glorp/droplet_blue.png"},
    {K::kBank, "sprites/tuzzle/splits/split_blue.jp2", "", 12, 1, 12},
    {K::kBank, "sprites/tuzzle/splits/splitdrip_blue.jp2", "", 13, 1, 13},
    {K::kBank, "sprites/tuzzle/splits/left_pop_blue.jp2", "", 8, 1, 8},
    {K::kBank, "sprites/tuzzle/splits/right_pop_blue.jp2", "", 8, 1, 8},
    {K::kBank, "sprites/tuzzle/splits/left_splash_blue.jp2", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/splits/right_splash_blue.jp2", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/mouseover_sm_yellow.png"},
    {K::kBank, "sprites/tuzzle/mouseover_med_yellow.png"},
    {K::kBank, "sprites/tuzzle/mouseover_lrg_yellow.png"},
    {K::kBank, "sprites/tuzzle/drip_yellow.png"},
    {K::kBank, "sprites/tuzzle/funnel_yellow.jp2", "", 14, 1, 14},
    {K::kBank, "sprites/tuzzle/mouth_med_yellow.png"},
    {K::kBank, "sprites/tuzzle/mouth_large_yellow.png"},
    {K::kBank, "sprites/tuzzle/mouth_huge_yellow.png"},
    {K::kBank, "sprites/tuzzle/mouth_huge_yellow.png"},
    {K::kBank, "particles/glorp/drip_yellow.png"},
    {K::kBank, "particles/glorp/droplet_yellow.png"},
    {K::kBank, "sprites/tuzzle/splits/split_yellow.jp2", "", 12, 1, 12},
    {K::kBank, "sprites/tuzzle/splits/splitdrip_yellow.jp2", "", 13, 1, 13},
    {K::kBank, "sprites/tuzzle/splits/left_pop_yellow.jp2", "", 8, 1, 8},
    {K::kBank, "sprites/tuzzle/splits/right_pop_yellow.jp2", "", 8, 1, 8},
    {K::kBank, "sprites/tuzzle/splits/left_splash_yellow.jp2", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/splits/right_splash_yellow.jp2", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/mouseover_sm_orange.png"},
    {K::kBank, "sprites/tuzzle/mouseover_med_orange.png"},
    {K::kBank, "sprites/tuzzle/mouseover_lrg_orange.png"},
    {K::kBank, "sprites/tuzzle/drip_orange.png"},
    {K::kBank, "sprites/tuzzle/funnel_orange.jp2", "", 14, 1, 14},
    {K::kBank, "sprites/tuzzle/mouth_med_orange.png"},
    {K::kBank, "sprites/tuzzle/mouth_large_orange.png"},
    {K::kBank, "sprites/tuzzle/mouth_huge_orange.png"},
    {K::kBank, "sprites/tuzzle/mouth_huge_orange.png"},
    {K::kBank, "particles/glorp/drip_orange.png"},
    {K::kBank, "particles/glorp/droplet_orange.png"},
    {K::kBank, "sprites/tuzzle/splits/split_orange.jp2", "", 12, 1, 12},
    {K::kBank, "sprites/tuzzle/splits/splitdrip_orange.jp2", "", 13, 1, 13},
    {K::kBank, "sprites/tuzzle/splits/left_pop_orange.jp2", "", 8, 1, 8},
    {K::kBank, "sprites/tuzzle/splits/right_pop_orange.jp2", "", 8, 1, 8},
    {K::kBank, "sprites/tuzzle/splits/left_splash_orange.jp2", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/splits/right_splash_orange.jp2", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/mouseover_sm_white.png"},
    {K::kBank, "sprites/tuzzle/mouseover_med_white.png"},
    {K::kBank, "sprites/tuzzle/mouseover_lrg_white.png"},
    {K::kBank, "sprites/tuzzle/drip_white.png"},
    {K::kBank, "sprites/tuzzle/funnel_white.jp2", "", 14, 1, 14},
    {K::kBank, "sprites/tuzzle/mouth_med_white.png"},
    {K::kBank, "sprites/tuzzle/mouth_large_white.png"},
    {K::kBank, "sprites/tuzzle/mouth_huge_white.png"},
    {K::kBank, "sprites/tuzzle/mouth_huge_white.png"},
    {K::kBank, "particles/glorp/drip_white.png"},
    {K::kBank, "particles/glorp/droplet_white.png"},
    {K::kBank, "sprites/tuzzle/splits/split_white.jp2", "", 12, 1, 12},
    {K::kBank, "sprites/tuzzle/splits/splitdrip_white.jp2", "", 13, 1, 13},
    {K::kBank, "sprites/tuzzle/splits/left_pop_white.jp2", "", 8, 1, 8},
    {K::kBank, "sprites/tuzzle/splits/right_pop_white.jp2", "", 8, 1, 8},
    {K::kBank, "sprites/tuzzle/splits/left_splash_white.jp2", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/splits/right_splash_white.jp2", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/mouseover_sm_pink.png"},
    {K::kBank, "sprites/tuzzle/mouseover_med_pink.png"},
    {K::kBank, "sprites/tuzzle/mouseover_lrg_pink.png"},
    {K::kBank, "sprites/tuzzle/drip_pink.png"},
    {K::kBank, "sprites/tuzzle/funnel_pink.jp2", "", 14, 1, 14},
    {K::kBank, "sprites/tuzzle/mouth_med_pink.png"},
    {K::kBank, "sprites/tuzzle/mouth_large_pink.png"},
    {K::kBank, "sprites/tuzzle/mouth_huge_pink.png"},
    {K::kBank, "sprites/tuzzle/mouth_huge_pink.png"},
    {K::kBank, "particles/glorp/drip_pink.png"},
    {K::kBank, "particles/glorp/droplet_pink.png"},
    {K::kBank, "sprites/tuzzle/splits/split_pink.jp2", "", 12, 1, 12},
    {K::kBank, "sprites/tuzzle/splits/splitdrip_pink.jp2", "", 13, 1, 13},
    {K::kBank, "sprites/tuzzle/splits/left_pop_pink.jp2", "", 8, 1, 8},
    {K::kBank, "sprites/tuzzle/splits/right_pop_pink.jp2", "", 8, 1, 8},
    {K::kBank, "sprites/tuzzle/splits/left_splash_pink.jp2", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/splits/right_splash_pink.jp2", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/mouseover_sm_rainbow.png"},
    {K::kBank, "sprites/tuzzle/mouseover_med_rainbow.png"},
    {K::kBank, "sprites/tuzzle/mouseover_lrg_rainbow.png"},
    {K::kBank, "sprites/tuzzle/drip_rainbow.png"},
    {K::kBank, "sprites/tuzzle/funnel_rainbow.jp2", "", 14, 1, 14},
    {K::kBank, "sprites/tuzzle/mouth_med_rainbow.png"},
    {K::kBank, "sprites/tuzzle/mouth_large_rainbow.png"},
    {K::kBank, "sprites/tuzzle/mouth_huge_rainbow.png"},
    {K::kBank, "sprites/tuzzle/mouth_huge_rainbow.png"},
    {K::kBank, "particles/glorp/drip_rainbow.png"},
    {K::kBank, "particles/glorp/droplet_rainbow.png"},
    {K::kBank, "sprites/tuzzle/splits/split_rainbow.jp2", "", 12, 1, 12},
    {K::kBank, "sprites/tuzzle/splits/splitdrip_rainbow.jp2", "", 13, 1, 13},
    {K::kBank, "sprites/tuzzle/splits/left_pop_rainbow.jp2", "", 8, 1, 8},
    {K::kBank, "sprites/tuzzle/splits/right_pop_rainbow.jp2", "", 8, 1, 8},
    {K::kBank, "sprites/tuzzle/splits/left_splash_rainbow.jp2", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/splits/right_splash_rainbow.jp2", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_red_idle1.png", "sprites/tuzzle/idles/glorp_sm_red_idle1_ALPHA.png", 30, 1, 30},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_red_idle2.png", "sprites/tuzzle/idles/glorp_sm_red_idle2_ALPHA.png", 55, 1, 55},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_red_idle3.png", "sprites/tuzzle/idles/glorp_sm_red_idle3_ALPHA.png", 31, 1, 31},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_green_idle1.png", "sprites/tuzzle/idles/glorp_sm_green_idle1_ALPHA.png", 54, 1, 54},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_green_idle2.png", "sprites/tuzzle/idles/glorp_sm_green_idle2_ALPHA.png", 16, 1, 16},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_green_idle21.png", "sprites/tuzzle/idles/glorp_sm_green_idle21_ALPHA.png", 11, 1, 11},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_blue_idle1.png", "sprites/tuzzle/idles/glorp_sm_blue_idle1_ALPHA.png", 14, 1, 14},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_blue_idle2.png", "sprites/tuzzle/idles/glorp_sm_blue_idle2_ALPHA.png", 64, 1, 64},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_blue_idle3.png", "sprites/tuzzle/idles/glorp_sm_blue_idle3_ALPHA.png", 29, 1, 29},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_orange_idle1.png", "sprites/tuzzle/idles/glorp_sm_orange_idle1_ALPHA.png", 90, 1, 90},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_orange_idle2.png", "sprites/tuzzle/idles/glorp_sm_orange_idle2_ALPHA.png", 30, 1, 30},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_pink_idle1.png", "sprites/tuzzle/idles/glorp_sm_pink_idle1_ALPHA.png", 45, 1, 45},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_pink_idle2.png", "sprites/tuzzle/idles/glorp_sm_pink_idle2_ALPHA.png", 27, 1, 27},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_yellow_idle1.png", "sprites/tuzzle/idles/glorp_sm_yellow_idle1_ALPHA.png", 9, 1, 9},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_yellow_idle2.png", "sprites/tuzzle/idles/glorp_sm_yellow_idle2_ALPHA.png", 50, 1, 50},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_white_idle1.png", "", 19, 1, 19},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_white_idle11.png", "", 23, 1, 23},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_white_idle12.png", "", 29, 1, 29},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_white_idle13.png", "", 46, 1, 46},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_rainbow_idle1.png", "", 9, 1, 9},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_rainbow_idle2.png", "", 15, 1, 15},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_rainbow_idle3.png", "", 22, 1, 22},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_rainbow_idle4.png", "", 22, 1, 22},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_rainbow_idle41.png", "", 4, 1, 4},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_rainbow_idle42.png", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/idles/glorp_sm_rainbow_idle4x1.png", "", 7, 1, 7},
    {K::kBank, "sprites/tuzzle/splits/splitarrows_strip.jp2", "", 15, 1, 15},
    {K::kBank, "sprites/tuzzle/eyes_sm_idle.png", "", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/eyes_med_idle.png", "", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/eyes_lrg_idle.png", "", 20, 1, 20},
    {K::kBank, "sprites/tuzzle/eyes_sm_jiggle.png", "", 28, 1, 28},
    {K::kBank, "sprites/tuzzle/eyes_sm_sleepy.png", "", 11, 1, 11},
    {K::kBank, "sprites/tuzzle/eyes_sm.png", "", 3, 3, 1},
    {K::kBank, "sprites/tuzzle/eyes_med.png", "", 3, 3, 1},
    {K::kBank, "sprites/tuzzle/eyes_lrg.png", "", 3, 3, 1},
    {K::kBank, "sprites/tuzzle/eyes_huge.png", "", 3, 3, 1},
    {K::kBank, "sprites/tuzzle/eyes_bloaty.png"},
    {K::kBank, "sprites/tuzzle/glorp_sm_shadow.png"},
    {K::kBank, "sprites/tuzzle/glorp_med_shadow.png"},
    {K::kBank, "sprites/tuzzle/glorp_lrg_shadow.png"},
    {K::kBank, "states/playing/movie/border.png"},
    {K::kBank, "states/playing/movie/skip.png"},
    {K::kBank, "states/playing/timebonus_popup.png"},
    {K::kBank, "states/playing/target/popup.png"},
    {K::kBank, "states/playing/target/star.png", "", 2, 1, 2},
    {K::kBank, "states/playing/target/arrow.png"},
    {K::kBank, "states/playing/column_bonus.png"},
    {K::kBank, "states/playing/row_bonus.png"},
    {K::kBank, "states/playing/mini_column_bonus.png"},
    {K::kBank, "states/playing/mini_row_bonus.png"},
    {K::kBank, "states/playing/column_bonus_sweeper.png"},
    {K::kBank, "states/playing/row_bonus_sweeper.png"},
    {K::kBank, "states/playing/bigmerge.png"},
    {K::kBank, "states/playing/bigmerge_points.png"},
    {K::kBank, "states/playing/chain_bonus_popup.png"},
    {K::kBank, "states/playing/chain_bonus_star.png", "", 6, 1, 6},
    {K::kBank, "states/playing/rockbonus/mega.png", "", 2, 1, 2},
    {K::kBank, "states/playing/rockbonus/super.png", "", 2, 1, 2},
    {K::kBank, "states/playing/rockbonus/rock.png", "", 2, 1, 2},
    {K::kBank, "states/playing/rockbonus/smasher.png", "", 2, 1, 2},
    {K::kBank, "states/playing/rockbonus/points500.png", "", 2, 1, 2},
    {K::kBank, "states/playing/rockbonus/points1000.png", "", 2, 1, 2},
    {K::kBank, "states/playing/rockbonus/points2000.png", "", 2, 1, 2},
    {K::kBank, "states/playing/money_popup_plus.png"},
    {K::kBank, "states/playing/money_popup_coin.png", "", 2, 1, 2},
    {K::kBank, "states/playing/super_glorp_popup.png"},
    {K::kBank, "states/playing/mega_glorp_popup.png"},
    {K::kBank, "states/playing/super_glorp_points.png"},
    {K::kBank, "states/playing/mega_glorp_points.png"},
    {K::kBank, "states/playing/super_glorp_star.png"},
    {K::kBank, "sprites/rockons/helmet.png", "", 9, 1, 9},
    {K::kBank, "sprites/rockons/metal_helmet.png", "", 4, 1, 4},
    {K::kBank, "sprites/rockons/grunt_armor.png"},
    {K::kBank, "sprites/rockons/warrior_armor.png"},
    {K::kBank, "sprites/rockons/glutton_armor.png"},
    {K::kBank, "sprites/rockons/rockongrunt.png", "", 2, 1, 2},
    {K::kBank, "sprites/rockons/warrior_bite_strip.png", "", 8, 1, 8},
    {K::kBank, "sprites/rockons/rockonglutton.png", "", 8, 1, 8},
    {K::kBank, "sprites/rockons/helmet_rubber_away_strip.png", "", 5, 1, 5},
    {K::kBank, "sprites/rockons/helmet_metal_flyaway_strip.png", "", 4, 1, 4},
    {K::kBank, "sprites/rockons/warrior_spoonfork_strip.png", "", 14, 1, 14},
    {K::kBank, "sprites/rockons/warrior_apron_strip.png", "", 9, 1, 9},
    {K::kBank, "sprites/rockons/warrior_spoonforkaway_strip.png", "", 13, 1, 13},
    {K::kBank, "sprites/rockons/glutton_grind_strip.png", "", 8, 1, 8},
    {K::kBank, "sprites/rockons/glutton_gloweyes_strip.png", "", 4, 1, 4},
    {K::kBank, "sprites/rockons/glutton_blink_strip.png", "", 2, 1, 2},
    {K::kBank, "sprites/rockons/grunt_blink_strip.png", "", 4, 1, 4},
    {K::kBank, "sprites/rockons/grunt_eyeglow_strip.png", "", 24, 1, 24},
    {K::kBank, "sprites/rockons/grunt_steamed_strip.jp2", "", 42, 1, 42},
    {K::kBank, "sprites/rockons/grunt_worried_shake_strip.png", "", 20, 1, 20},
    {K::kBank, "sprites/rockons/grunt_worried_sweat_strip.png", "", 8, 1, 8},
    {K::kBank, "sprites/rockons/warrior_blink_strip.png", "", 5, 1, 5},
    {K::kBank, "sprites/rockons/deaths/grunt_death.png", "", 3, 1, 3},
    {K::kBank, "sprites/rockons/deaths/warrior_death.png", "", 3, 1, 3},
    {K::kBank, "sprites/rockons/deaths/glutton_death.png", "", 5, 1, 5},
    {K::kBank, "sprites/rockons/stacked_shadow.png"},
    {K::kBank, "particles/armor_bits/chain_bit.png"},
    {K::kBank, "particles/armor_bits/gbody_bit.png"},
    {K::kBank, "particles/armor_bits/head_bit.png"},
    {K::kBank, "particles/armor_bits/lshoulder_bit.png"},
    {K::kBank, "particles/armor_bits/rshoulder_bit.png"},
    {K::kBank, "particles/armor_bits/sbody_bit.png"},
    {K::kBank, "sprites/rockons/grunt_beamed.png", "", 4, 1, 4},
    {K::kBank, "sprites/rockons/warrior_beamed.png", "", 4, 1, 4},
    {K::kBank, "sprites/rockons/glutton_beamed.png", "", 4, 1, 4},
    {K::kBank, "sprites/rockons/spoon_warrior_beamed.png", "", 4, 1, 4},
    {K::kBank, "sprites/rockons/spoon_warrior.png", "", 8, 1, 8},
    {K::kBank, "sprites/rockons/deaths/spoon_warrior_death.png", "", 3, 1, 3},
    {K::kBank, "sprites/rockons/big_spoon.png", "", 9, 1, 9},
    {K::kBank, "sprites/rockons/big_spoon_away.png", "", 7, 1, 7},
    {K::kBank, "sprites/special/bonus_coin.jp2", "", 54, 3, 18},
    {K::kBank, "states/playing/mystery_box/egg_light.png"},
    {K::kBank, "states/playing/mystery_box/egg_cover.png"},
    {K::kBank, "states/playing/mystery_box/theegg.png", "", 5, 1, 5},
    {K::kBank, "states/playing/mystery_box/thebox.png", "", 4, 1, 4},
    {K::kBank, "states/playing/mystery_box/box_lid.png", "", 4, 1, 4},
    {K::kBank, "states/playing/mystery_box/critters.png", "", 5, 1, 5},
    {K::kBank, "states/playing/mystery_box/hats.png", "", 5, 1, 5},
    {K::kBank, "states/playing/mystery_box/shades.png", "", 5, 1, 5},
    {K::kBank, "states/playing/mystery_box/eggbits.png", "", 8, 1, 8},
    {K::kBank, "sprites/miner/miner_rest.png"},
    {K::kBank, "sprites/miner/miner_kwipdown_strip.jp2", "", 22, 1, 22},
    {K::kBank, "sprites/miner/miner_baton_strip.png", "", 6, 1, 6},
    {K::kBank, "sprites/miner/miner_light_strip.png", "", 5, 1, 5},
    {K::kBank, "sprites/miner/miner_sway_strip.png", "", 7, 1, 7},
    {K::kBank, "sprites/miner/miner_hop_strip.png", "", 5, 1, 5},
    {K::kBank, "sprites/miner/miner_kwipup_strip.jp2", "", 10, 1, 10},
    {K::kBank, "sprites/miner/miner_smash_strip.jp2", "", 11, 1, 11},
    {K::kBank, "sprites/miner/miner_smashblast_strip.jp2", "", 5, 1, 5},
    {K::kBank, "sprites/miner/miner_popstart_strip.png", "", 3, 1, 3},
    {K::kBank, "sprites/miner/miner_armsflailing_strip.jp2", "", 15, 1, 15},
    {K::kBank, "sprites/miner/miner_hat.png"},
    {K::kBank, "sprites/miner/miner_ax.png"},
    {K::kBank, "sprites/miner/miner_poked.png", "", 9, 1, 9},
    {K::kBank, "sprites/special/sunshine_tuzzle.png", "", 5, 1, 5},
    {K::kBank, "sprites/special/sunshine_rays.png", "", 2, 1, 2},
    {K::kBank, "sprites/special/glorpmass_tuzzle.png", "", 8, 1, 8},
    {K::kBank, "sprites/special/rainbow_effect.png"},
    {K::kBank, "states/playing/combo_numbers.jpg", "states/playing/combo_numbers_ALPHA.png", 11, 1, 11},
    {K::kBank, "states/playing/combo_text.jpg", "states/playing/combo_text_ALPHA.png", 1, 1, 1},
    {K::kBank, "states/playing/combo_star.png", "", 5, 1, 5},
    {K::kBank, "states/playing/combo_points.png", "", 5, 1, 5},
    {K::kBank, "states/playing/movement_arrow.png"},
    {K::kBank, "states/playing/game_over_done.png"},
    {K::kBank, "sprites/droplet.png", "", 8, 1, 8},
    {K::kBank, "states/playing/froth.png", "", 6, 6, 1},
    {K::kBank, "states/playing/sunshineclear.png"},
    {K::kBank, "States/FACTORY_INTRO/back_dark_888.jp2"},
    {K::kBank, "States/FACTORY_INTRO/back_lit_888.jp2"},
    {K::kBank, "States/FACTORY_INTRO/power_window.jp2", "", 2, 1, 2},
    {K::kBank, "States/FACTORY_INTRO/red_window.jp2", "", 3, 1, 3},
    {K::kBank, "States/FACTORY_INTRO/green_window.jp2", "", 3, 1, 3},
    {K::kBank, "States/FACTORY_INTRO/blue_window.jp2", "", 3, 1, 3},
    {K::kBank, "States/FACTORY_INTRO/yellow_window.jp2", "", 3, 1, 3},
    {K::kBank, "States/FACTORY_INTRO/orange_window.jp2", "", 3, 1, 3},
    {K::kBank, "States/FACTORY_INTRO/white_window.jp2", "", 3, 1, 3},
    {K::kBank, "States/FACTORY_INTRO/pink_window.jp2", "", 3, 1, 3},
    {K::kBank, "States/FACTORY_INTRO/rainbow_window.jp2", "", 3, 1, 3},
    {K::kBank, "States/FACTORY_INTRO/btn_back_00.png", "", 3, 3, 1},
    {K::kBank, "States/FACTORY_INTRO/btn_back_01.png", "", 3, 3, 1},
    {K::kBank, "States/FACTORY_INTRO/btn_sunshine.png", "", 3, 3, 1},
    {K::kBank, "States/FACTORY_INTRO/btn_goal.png", "", 3, 3, 1},
    {K::kBank, "States/FACTORY_INTRO/btn_switch.png", "", 3, 3, 1},
    {K::kBank, "States/FACTORY_INTRO/left_tube.png"},
    {K::kBank, "States/FACTORY_INTRO/top_tube.png"},
    {K::kBank, "States/FACTORY_INTRO/frame_large", "", 2, 1, 2},
    {K::kBank, "States/FACTORY_INTRO/frame_small", "", 2, 1, 2},
    {K::kBank, "States/FACTORY_INTRO/frame_round", "", 2, 1, 2},
    {K::kBank, "States/FACTORY_INTRO/purple_window_frame.jp2"},
    {K::kBank, "States/FACTORY_INTRO/floor_tread.png"},
    {K::kBank, "states/playing/tutorial1.png"},
    {K::kBank, "states/playing/tutorial2.png"},
    {K::kBank, "states/playing/tutorial3.png"},
    {K::kBank, "states/playing/tutorial4.png"},
    {K::kBank, "states/playing/square_glow.png", "", 6, 2, 3},
    {K::kBank, "states/playing/interference.png", "", 6, 2, 3},
    {K::kBank, "states/playing/red_square_glow.png", "", 5, 1, 5},
    {K::kBank, "states/playing/rockon_interrupter.png"},
    {K::kBank, "UI/small_checkbox.png", "", 2, 2, 1},
    {K::kBank, "UI/small_checkbox_dlg.png", "", 2, 2, 1},
    {K::kBank, "UI/btn_close.png", "", 3, 3, 1},
    {K::kBank, "UI/radio_button.png", "", 4, 4, 1},
    {K::kBank, "UI/sunken_group_box.png"},
    {K::kBank, "UI/group_box.png"},
    {K::kBank, "font/scaly_letters/1/splatter.png", "", 7, 1, 7},
    {K::kBank, "font/scaly_letters/1/dripping.png", "", 5, 1, 5},
    {K::kBank, "UI/lock.png", "", 2, 1, 2},
    {K::kBank, "states/playing/helperarrows.png", "", 24, 8, 3},
    {K::kFont, "font\\mandingo_36_green_shadow.png", "", 1, 1, 1, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ,| ", false},
    {K::kFont, "font\\mandingo_welcome_shadow.png", "", 1, 1, 1, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ ", false},
    {K::kFont, "font\\bigpoints.png", "", 1, 1, 1, "0123456789", false},
    {K::kFont, "font\\bloatyfont.png", "", 1, 1, 1, "0123456789", false},
    {K::kFont, "font\\points.png", "", 1, 1, 1, "0123456789-", false},
    {K::kFont, "font\\points_green.png", "", 1, 1, 1, "0123456789", false},
    {K::kFont, "font\\scorefont.png", "", 1, 1, 1, "0123456789,~", false},
    {K::kFont, "font\\combo.png", "", 1, 1, 1, "01234567", false},
    {K::kFont, "font\\scrubcombo.png", "", 1, 1, 1, "01234567", false},
    {K::kFont, "font\\clock_numbers.png", "", 1, 1, 1, "0123456789", false},
    {K::kFont, "font\\bigfrenzypercent.png", "", 1, 1, 1, "0123456789%", false},
    {K::kFont, "font\\hintfont.png", "", 1, 1, 1, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ.,\"'?! ", false},
    {K::kFont, "font\\blambot_14_mono.png", "", 1, 1, 1, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!$*( )\"'?.,", true},
    {K::kFont, "font\\mandingo_18_mono.png", "", 1, 1, 1, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ\nabcdefghijklmnopqrstuvwxyz.,()*!?- '", true},
    {K::kFont, "font\\mandingo_12_mono.png", "", 1, 1, 1, "0123456789ABCDEFGHIJKLMNO\nPQRSTUVWXYZabcdefghijklmnop\nqrstuvwxyz.,()*!?- ':", true},
    {K::kFont, "font\\mandingo_14_mono.png", "", 1, 1, 1, "0123456789ABCDEFGHIJKLMNO\nPQRSTUVWXYZabcdefghijklmnop\nqrstuvwxyz.,()*!?- ':$", true},
    {K::kFont, "font\\mandingo_24_mono.png", "", 1, 1, 1, "0123456789ABCDEFGHIJKLMNO\nPQRSTUVWXYZabcdefghijklmnop\nqrstuvwxyz.,()*!?- ':/", true},
    {K::kFont, "font/cashfont.png", "", 1, 1, 1, "0123456789x", false},
    {K::kFont, "font/cashfont_small.png", "", 1, 1, 1, "0123456789x", false},
    {K::kHook, "thought balloons"},
    {K::kBank, "sprites/lightning_ball.png"},
    {K::kBank, "sprites/tractor_beam_bit.png"},
    {K::kBank, "particles/sparkles.png", "", 4, 2, 2},
    {K::kHook, "scaly letters"},
    {K::kHook, "special tuzzles"},
    {K::kBank, "particles/rock_sm.png", "", 20, 1, 20},
    {K::kBank, "particles/rock.png", "", 20, 1, 20},
    {K::kBank, "particles/flare.png"},
    {K::kBank, "particles/flash.png"},
    {K::kBank, "particles/pulse.png"},
    {K::kBank, "particles/shockwave.png"},
    {K::kBank, "particles/squarepulse.png"},
    {K::kBank, "particles/snot.png", "", 4, 2, 2},
    {K::kBank, "particles/smoke.png"},
    {K::kBank, "particles/steam.png"},
    {K::kBank, "particles/mist.png"},
    {K::kBank, "particles/explode.png", "", 4, 2, 2},
    {K::kBank, "particles/glorp/multiglorp.png", "", 8, 1, 8},
    {K::kBank, "sprites/balloons/talk_bubble.png"},
    {K::kBank, "sprites/balloons/thought_bubble.png"},
    {K::kBank, "states/playing/timer/meter_cover.png"},
    {K::kBank, "states/playing/timer/meter_cover_shadow.png"},
    {K::kBank, "states/playing/timer/meter_left_edge.png"},
    {K::kBank, "states/playing/timer/meter_guage.png"},
    {K::kBank, "states/playing/timer/timer_handle.png"},
    {K::kBank, "states/playing/timer/red_light.png"},
    {K::kBank, "states/playing/timer/frenzy_clock.png"},
    {K::kBank, "states/playing/timer/speedy_clock.png"},
    {K::kBank, "states/playing/timer/factory_clock.png"},
    {K::kBank, "states/playing/timer/frenzy_bonus.jp2"},
    {K::kBank, "states/playing/timer/bonus_ring.png"},
    {K::kBank, "states/playing/timer/ready.jp2"},
    {K::kBank, "states/playing/timer/set.jp2"},
    {K::kBank, "states/playing/timer/go.jp2"},
    {K::kBank, "states/playing/beam/beamlet_level_0.png"},
    {K::kBank, "states/playing/beam/beamlet_level_1.png"},
    {K::kBank, "states/playing/beam/beamlet_level_2.png"},
    {K::kBank, "states/playing/beam/beamlet_level_3.png"},
    {K::kBank, "states/playing/beam/beamlet_level_4.png"},
    {K::kBank, "states/playing/beam/beamlet_level_5.png"},
    {K::kBank, "states/playing/beam/splash.png"},
    {K::kBank, "states/playing/beam/small_ring.png"},
    {K::kBank, "states/playing/beam/ring.png"},
    {K::kBank, "states/playing/beam/red_ring.png"},
    {K::kBank, "states/playing/beam/heating_pin.png"},
    {K::kBank, "UI/dialogbox_art/awards/title.png"},
    {K::kBank, "UI/dialogbox_art/awards/trophies_back.png"},
    {K::kBank, "UI/dialogbox_art/awards/trophy1.png"},
    {K::kBank, "UI/dialogbox_art/awards/trophy2.png"},
    {K::kBank, "UI/dialogbox_art/awards/trophy3.png"},
    {K::kBank, "UI/dialogbox_art/awards/trophy4.png"},
    {K::kBank, "UI/dialogbox_art/awards/trophy5.png"},
    {K::kBank, "UI/dialogbox_art/awards/trophy6.png"},
    {K::kBank, "UI/dialogbox_art/awards/trophy7.png"},
    {K::kBank, "UI/dialogbox_art/awards/trophy8.png"},
    {K::kBank, "UI/dialogbox_art/awards/trophy9.png"},
    {K::kBank, "UI/dialogbox_art/awards/trophy10.png"},
    {K::kBank, "UI/dialogbox_art/awards/trophy11.png"},
    {K::kBank, "UI/dialogbox_art/awards/trophy12.png"},
    {K::kBank, "UI/dialogbox_art/awards/small_pinkoval.png"},
    {K::kBank, "UI/dialogbox_art/title_quit.png"},
    {K::kBank, "UI/dialogbox_art/mb_decor_info.png"},
    {K::kBank, "UI/dialogbox_art/mb_decor_warning.png"},
    {K::kBank, "UI/dialogbox_art/mb_decor_exclamation.png"},
    {K::kBank, "UI/dialogbox_art/yes_no/shadow.png"},
    {K::kBank, "UI/dialogbox_art/yes_no/decor_01.png"},
    {K::kBank, "UI/dialogbox_art/yes_no/decor_02.png"},
    {K::kBank, "UI/dialogbox_art/yes_no/decor_03.png"},
    {K::kBank, "States/PLAYING/factory/guide/talk_balloon.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_00.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_01.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_02.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_03.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_04.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_05.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_06.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_0400.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_0401.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_0402.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_0403.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_0404.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_0405.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_0406.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_0407.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_0408.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_0409.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_0410.png"},
    {K::kBank, "States/PLAYING/factory/guide/balloon_text_0411.png"},
    {K::kBank, "States/PLAYING/factory/guide/btn_ok.png", "", 3, 3, 1},
    {K::kBank, "States/PLAYING/factory/guide/miner.jp2", "", 3, 1, 3},
    {K::kBank, "states/playing/small_tube_drops.png", "", 8, 1, 8},
    {K::kBank, "states/playing/cauldra/tube_bottom.png"},
    {K::kBank, "states/playing/cauldra/tube_left_short.png"},
    {K::kBank, "states/playing/cauldra/tube_left_inside.png"},
    {K::kBank, "states/playing/cauldra/tube_left_outside.png"},
    {K::kBank, "states/playing/cauldra/tube_swirly_top.png"},
    {K::kBank, "states/playing/cauldra/tube_swirly_bottom.png"},
    {K::kBank, "states/playing/cauldra/base.jp2"},
    {K::kBank, "states/playing/cauldra/floor.png"},
    {K::kBank, "states/playing/cauldra/floor_front.png"},
    {K::kBank, "states/playing/cauldra/topbar_left.png"},
    {K::kBank, "states/playing/cauldra/topbar_center.png"},
    {K::kBank, "states/playing/cauldra/topbar_right.png"},
    {K::kBank, "states/playing/cauldra/scoreboard.png"},
    {K::kBank, "states/playing/cauldra/score_hilight.png"},
    {K::kBank, "states/playing/cauldra/right.jp2"},
    {K::kBank, "states/playing/cauldra/stackshadows.jp2", "", 7, 1, 7},
    {K::kBank, "states/playing/cauldra/left_top.png"},
    {K::kBank, "states/playing/cauldra/left_bottom.png"},
    {K::kBank, "states/playing/cauldra/left_top_under_hole.png"},
    {K::kBank, "states/playing/cauldra/left_bottom_under_hole.png"},
    {K::kBank, "states/playing/cauldra/karma_right.jp2"},
    {K::kBank, "states/playing/cauldra/progress/base.png"},
    {K::kBank, "states/playing/cauldra/progress/full.png"},
    {K::kBank, "states/playing/cauldra/progress/top.png", "", 9, 1, 9},
    {K::kBank, "states/playing/cauldra/progress/left_glow.png"},
    {K::kBank, "states/playing/cauldra/progress/right_glow.png"},
    {K::kBank, "states/playing/cauldra/progress/P100.png"},
    {K::kBank, "states/playing/cauldra/progress/P75.png"},
    {K::kBank, "states/playing/cauldra/progress/P50.png"},
    {K::kBank, "states/playing/cauldra/progress/P25.png"},
    {K::kBank, "states/playing/cauldra/broken/broken_floor.png"},
    {K::kBank, "states/playing/cauldra/broken/bottom_left_crack.png"},
    {K::kBank, "states/playing/cauldra/broken/bottom_right_crack.png"},
    {K::kBank, "states/playing/cauldra/broken/ripped_blue_hose.png"},
    {K::kBank, "states/playing/cauldra/broken/top_right_crack.png"},
    {K::kBank, "states/playing/cauldra/broken/top_left_crack.png"},
    {K::kBank, "states/playing/cauldra/broken/tube_glass_crack.png"},
    {K::kBank, "states/playing/cauldra/progress/bubbles.png", "", 5, 1, 5},
    {K::kBank, "states/playing/cauldra/progress/ball_1.png"},
    {K::kBank, "states/playing/cauldra/progress/ball_2.png"},
    {K::kBank, "states/playing/cauldra/progress/ball_3.png"},
    {K::kBank, "states/playing/cauldra/progress/ball_4.png"},
    {K::kBank, "states/playing/cauldra/progress/ball_5.png"},
    {K::kBank, "states/playing/cauldra/progress/ball_6.png"},
    {K::kBank, "states/playing/cauldra/progress/ball_7.png"},
    {K::kBank, "states/playing/cauldra/progress/ball_8.png"},
    {K::kBank, "states/playing/puzzle/cauldra/base.jp2"},
    {K::kBank, "states/playing/puzzle/cauldra/bellows_up.png"},
    {K::kBank, "states/playing/puzzle/cauldra/left_bottom_over.png"},
    {K::kBank, "states/playing/puzzle/cauldra/left_middle_over0.png"},
    {K::kBank, "states/playing/puzzle/cauldra/left_middle_over1.png"},
    {K::kBank, "states/playing/puzzle/cauldra/left_middle_over2.png"},
    {K::kBank, "states/playing/puzzle/cauldra/thumb_solved.png", "", 2, 2, 1},
    {K::kBank, "states/playing/puzzle/cauldra/thumb_unsolved.png", "", 2, 2, 1},
    {K::kBank, "states/playing/puzzle/cauldra/thumb_mouseover.png"},
    {K::kBank, "states/playing/puzzle/cauldra/thumb_stars.png", "", 2, 2, 1},
    {K::kBank, "states/playing/puzzle/cauldra/thumb_check.png"},
    {K::kBank, "states/playing/puzzle/cauldra/btn_arrow_right.png", "", 4, 4, 1},
    {K::kBank, "states/playing/puzzle/cauldra/btn_arrow_left.png", "", 4, 4, 1},
    {K::kBank, "states/playing/puzzle/cauldra/btn_reset.png", "", 4, 4, 1},
    {K::kBank, "states/playing/puzzle/cauldra/btn_undo.png", "", 4, 4, 1},
    {K::kBank, "states/playing/puzzle/cauldra/btn_hint.png", "", 4, 4, 1},
    {K::kBank, "states/playing/puzzle/cauldra/btnglow.png", "", 4, 4, 1},
    {K::kBank, "states/playing/factory/wires_cauldra/wires_behind_glass.png"},
    {K::kBank, "states/playing/factory/wires_cauldra/funnels_back.png"},
    {K::kBank, "states/playing/factory/wires_cauldra/funnels_front.png"},
    {K::kBank, "states/playing/factory/wires_cauldra/left_top_extension.png"},
    {K::kBank, "states/playing/factory/wires_cauldra/wires_over_glass.png"},
    {K::kBank, "states/playing/factory/wires_cauldra/sun.png"},
    {K::kBank, "states/playing/factory/wires_cauldra/left_side.jp2"},
    {K::kBank, "states/playing/factory/wires_cauldra/left_wire_entry.png"},
    {K::kBank, "states/playing/factory/wires_cauldra/left_tube_exit.png"},
    {K::kBank, "states/playing/factory/wires_cauldra/left_guage_fill.png"},
    {K::kBank, "states/playing/factory/switch_cauldra/orange_switch_back.png"},
    {K::kBank, "states/playing/factory/switch_cauldra/left_top_extension.png"},
    {K::kBank, "states/playing/factory/switch_cauldra/switch_lock.png"},
    {K::kBank, "states/playing/factory/switch_cauldra/overflow_valve.png"},
    {K::kBank, "states/playing/factory/switch_cauldra/switch.jpg", "states/playing/factory/switch_cauldra/switch_ALPHA.png", 30, 2, 15},
    {K::kBank, "states/playing/factory/switch_cauldra/left_bottom_under.png"},
    {K::kBank, "states/playing/factory/switch_cauldra/left_bottom_over.jp2"},
    {K::kBank, "states/playing/factory/switch_cauldra/left_glass.png"},
    {K::kBank, "states/playing/factory/switch_cauldra/left_top.jp2"},
    {K::kBank, "states/playing/factory/goal_cauldra/left_under_tube.png"},
    {K::kBank, "states/playing/factory/goal_cauldra/left_side.jp2"},
    {K::kBank, "states/playing/factory/goal_cauldra/left_guage_fill.png"},
    {K::kBank, "states/playing/factory/goal_cauldra/sunken_line.png", "", 2, 2, 1},
    {K::kBank, "background/arcade1_888.jp2"},
    {K::kBank, "background/speedy1_888.jp2"},
    {K::kBank, "background/arcade2_888.jp2"},
    {K::kBank, "background/speedy2_888.jp2"},
    {K::kBank, "background/arcade3_888.jp2"},
    {K::kBank, "background/speedy3_888.jp2"},
    {K::kBank, "background/arcade4_888.jp2"},
    {K::kBank, "background/speedy4_888.jp2"},
    {K::kBank, "background/arcade5_888.jp2"},
    {K::kBank, "background/speedy5_888.jp2"},
    {K::kBank, "background/arcade6_888.jp2"},
    {K::kBank, "background/speedy6_888.jp2"},
    {K::kBank, "background/puzzle_888.jp2"},
    {K::kSound, "states/intro/glorp_glob.ogg"},
    {K::kSound, "states/intro/logo_kwip.ogg"},
    {K::kSound, "states/intro/logo_kwip2.ogg"},
    {K::kSound, "states/intro/logo_glorp.ogg"},
    {K::kSound, "states/intro/logo_cauldra.ogg"},
    {K::kSound, "states/intro/tube_swoosh.ogg"},
    {K::kSound, "states/vuzivedor/buy.ogg"},
    {K::kSound, "states/vuzivedor/new_building.ogg"},
    {K::kSound, "states/vuzivedor/construction.ogg"},
    {K::kSound, "states/playing/scrub.ogg"},
    {K::kSound, "states/playing/power_down.ogg"},
    {K::kSound, "states/playing/drain.ogg"},
    {K::kSound, "states/playing/progress.ogg"},
    {K::kSound, "states/playing/factory_wires_progress.ogg"},
    {K::kSound, "states/playing/funneling.ogg"},
    {K::kSound, "states/playing/popuphint.ogg"},
    {K::kSound, "states/playing/miner/dies.ogg"},
    {K::kSound, "states/playing/miner/poked.ogg"},
    {K::kSound, "states/playing/miner/floor_clank.ogg"},
    {K::kSound, "states/playing/miner/hop.ogg"},
    {K::kSound, "states/playing/rockon/floor_clank.ogg"},
    {K::kSound, "states/playing/rockon/helmet_hit.ogg"},
    {K::kSound, "states/playing/rockon/rubber_helmet_hit.ogg"},
    {K::kSound, "states/playing/rockon/helmet_break.ogg"},
    {K::kSound, "states/playing/rockon/broken_armor.ogg"},
    {K::kSound, "states/playing/rockon/rockon_smashed_generic.ogg"},
    {K::kSound, "states/playing/rockon/rockon_smashed_byminer.ogg"},
    {K::kSound, "states/playing/rockon/rock_hit.ogg"},
    {K::kSound, "states/playing/sunshine/sunshinegotwiped.ogg"},
    {K::kSound, "states/playing/sunshine/burn.ogg"},
    {K::kSound, "states/playing/sunshine/shine.ogg"},
    {K::kSound, "states/playing/sunshine/shrink.ogg"},
    {K::kSound, "states/playing/sunshine/grow.ogg"},
    {K::kSound, "states/playing/tuzzle/rainbow.ogg"},
    {K::kSound, "states/playing/tuzzle/merge.ogg"},
    {K::kSound, "states/playing/tuzzle/merge2.ogg"},
    {K::kSound, "states/playing/tuzzle/merge3.ogg"},
    {K::kSound, "states/playing/tuzzle/merge4.ogg"},
    {K::kSound, "states/playing/tuzzle/bigmerge.ogg"},
    {K::kSound, "states/playing/tuzzle/popsmall.ogg"},
    {K::kSound, "states/playing/tuzzle/popmed.ogg"},
    {K::kSound, "states/playing/tuzzle/popbig.ogg"},
    {K::kSound, "states/playing/frenzy/ready.ogg"},
    {K::kSound, "states/playing/frenzy/set.ogg"},
    {K::kSound, "states/playing/frenzy/go.ogg"},
    {K::kSound, "states/playing/frenzy/bonus.ogg"},
    {K::kSound, "states/playing/trophy_awarded.ogg"},
    {K::kSound, "states/playing/frenzy/coin.ogg"},
    {K::kSound, "states/playing/timer/cover_open.ogg"},
    {K::kSound, "states/playing/timer/cover_close.ogg"},
    {K::kSound, "states/playing/timer/paused.ogg"},
    {K::kSound, "states/playing/timer/tick1.ogg"},
    {K::kSound, "states/playing/timer/tick2.ogg"},
    {K::kSound, "states/playing/timer/tick3.ogg"},
    {K::kSound, "states/playing/bonus/rowcolbonus.ogg"},
    {K::kSound, "states/playing/bonus/rowcolbonus.ogg"},
    {K::kSound, "states/playing/bonus/chainbonus.ogg"},
    {K::kSound, "states/playing/bonus/scrubcombo1.ogg"},
    {K::kSound, "states/playing/bonus/scrubcombo2.ogg"},
    {K::kSound, "states/playing/bonus/megaglorp.ogg"},
    {K::kSound, "states/playing/bonus/superglorp.ogg"},
    {K::kSound, "states/playing/bonus/clockbonusdone.ogg"},
    {K::kSound, "states/playing/bonus/speedy.ogg"},
    {K::kSound, "states/playing/bonus/ticktock.ogg"},
    {K::kSound, "states/playing/bonus/ticktock_broken.ogg"},
    {K::kSound, "states/playing/bonus/bonus_star.ogg"},
    {K::kSound, "states/playing/bonus/rocksmasher_bonus.ogg"},
    {K::kSound, "states/playing/bonus/mega_rocksmasher_bonus.ogg"},
    {K::kSound, "states/playing/bonus/super_rocksmasher_bonus.ogg"},
    {K::kSound, "states/playing/bonus/glorpmass_spray.ogg"},
    {K::kSound, "sfx/ball_shoots_in.ogg"},
    {K::kSound, "sfx/ball_hits_container.ogg", "", 1, 1, 1, nullptr, false, 5},
    {K::kSound, "sfx/fader_blow.ogg"},
    {K::kSound, "sfx/fader_pop.ogg"},
    {K::kSound, "sfx/splat.ogg"},
    {K::kSound, "sfx/wipe_trickle.ogg"},
    {K::kSound, "sfx/factory_explodes.ogg"},
    {K::kSound, "sfx/tractor.ogg"},
    {K::kSound, "states/playing/factory/lock_falls.ogg"},
    {K::kSound, "states/playing/factory/lock_hit.ogg"},
    {K::kSound, "states/playing/factory/lock_slam.ogg"},
    {K::kSound, "states/playing/factory/switch_open.ogg"},
    {K::kSound, "states/playing/factory/switch_throw.ogg"},
    {K::kSound, "states/playing/factory/frame_on.ogg"},
    {K::kSound, "states/playing/factory/window_on.ogg"},
    {K::kSound, "states/playing/factory/room_on.ogg"},
    {K::kSound, "states/playing/mystery_box/egg_breaks.ogg"},
    {K::kSound, "states/playing/mystery_box/next_step_revealed.ogg"},
    {K::kSound, "states/playing/mystery_box/glorpmal_appears.ogg"},
    {K::kSound, "states/playing/mystery_box/box_reappears.ogg"},
    {K::kSound, "states/playing/mystery_box/box_cracks_open.ogg"},
    {K::kSound, "states/playing/mystery_box/egg_floats.ogg"},
    {K::kSound, "UI/button_click.ogg"},
    {K::kSound, "UI/button_over.ogg"},
    {K::kMusic, "music/song_01.ogg"},
    {K::kMusic, "music/song_02.ogg"},
    {K::kMusic, "music/song_03.ogg"},
    {K::kMusic, "music/song_04.ogg"},
    {K::kMusic, "music/song_title.ogg"},
    {K::kMusic, "music/vuzivedor_song.ogg"},
    {K::kMusic, "music/song_win.ogg"},
    {K::kMusic, "music/song_win_speedy.ogg"},
    {K::kMusic, "music/song_gameover.ogg"},
    {K::kMusic, "music/movie_song_1.ogg"},
    {K::kMusic, "music/movie_song_2.ogg"},
    {K::kMusic, "music/movie_song_3.ogg"},
    {K::kFrame9, "UI/dialogbox_art/dialog.png"},
    {K::kFrame9, "UI/dialogbox_art/purple_box.png"},
    {K::kFrame9, "UI/dialogbox_art/sunken_box.png"},
    {K::kFrame9, "UI/dialogbox_art/dialog_display.png"},
    {K::kFrame3, "UI/dialogbox_art/btnholder.png"},
    {K::kHook, "factory guide background"},
};

// The second list: pictures for dialogs, the title, the town, the tutorial, the high scores and
// the puzzle screen, kept by path in LoadedArt and not in bank members. It has no kBank entry, so
// InPhase puts it all at startup, even the files under States/PLAYING/. Where a row gives numbers,
// the first is the product of the other two: little_glorps has 28 = 4 * 7. A path listed twice,
// such as solved_text.png, counts two steps but fills one slot.
const LoadingEntry kUiArtList[] = {
    {K::kArt, "UI/dialogbox_art/attachement.png"},
    {K::kArt, "UI/dialogbox_art/corner_attach_left.png"},
    {K::kArt, "UI/dialogbox_art/corner_attach_right.png"},
    {K::kArt, "UI/dialogbox_art/corner_attach_top.png"},
    {K::kArt, "UI/dialogbox_art/corner_attach_bottom.png"},
    {K::kArt, "UI/dialogbox_art/options/volume.png"},
    {K::kArt, "UI/dialogbox_art/options/volume_thumb_small.png"},
    {K::kArt, "UI/dialogbox_art/options/volume_thumb_big.png"},
    {K::kArt, "UI/dialogbox_art/btn_checkmark.png", "", 2, 2, 1},
    {K::kArt, "UI/dialogbox_art/options/decor_01.png"},
    {K::kArt, "UI/dialogbox_art/options/decor_02.png"},
    {K::kArt, "UI/dialogbox_art/options/title_options.png"},
    {K::kArt, "UI/dialogbox_art/options/title_player_options.png"},
    {K::kArt, "States/PLAYING/puzzle/solved_text.png"},
    {K::kArt, "States/PLAYING/puzzle/starholder_tube.png"},
    {K::kArt, "States/PLAYING/puzzle/starholder_tube_back.png"},
    {K::kArt, "States/PLAYING/puzzle/starholder_glass.png"},
    {K::kArt, "States/PLAYING/puzzle/starholder_glasstube.png"},
    {K::kArt, "States/PLAYING/puzzle/starholder_stars.png", "", 2, 2, 1},
    {K::kArt, "States/PLAYING/puzzle/solved_text.png"},
    {K::kArt, "States/PLAYING/puzzle/separator.png"},
    {K::kCountOnly, "puzzle result dialog fonts"},
    {K::kArt, "UI/dialogbox_art/intro/continue/title_continue.png"},
    {K::kArt, "UI/dialogbox_art/intro/continue/decor_0x1.png"},
    {K::kArt, "UI/dialogbox_art/intro/continue/decor_0x2.png"},
    {K::kArt, "UI/dialogbox_art/intro/choose_player/title_players.png"},
    {K::kArt, "UI/dialogbox_art/intro/choose_player/decor_0x1.png"},
    {K::kArt, "UI/dialogbox_art/intro/choose_player/decor_0x2.png"},
    {K::kArt, "UI/dialogbox_art/intro/choose_player/scroll_area.png"},
    {K::kArt, "UI/dialogbox_art/intro/choose_player/listbox_area.png"},
    {K::kArt, "UI/dialogbox_art/intro/choose_player/curr_line.png"},
    {K::kArt, "UI/dialogbox_art/intro/choose_player/glorp_slider.png"},
    {K::kArt, "UI/dialogbox_art/intro/new_player/title_newplayer.png"},
    {K::kArt, "UI/dialogbox_art/intro/new_player/decor_0x1.png"},
    {K::kArt, "UI/dialogbox_art/intro/new_player/decor_0x2.png"},
    {K::kArt, "UI/dialogbox_art/tips/smart_glorp.png"},
    {K::kArt, "UI/dialogbox_art/tips/tips_text.png"},
    {K::kArt, "UI/dialogbox_art/intro/credits/title_credits.png"},
    {K::kPopupPanel, "States/INTRO/popup"},
    {K::kArt, "states/vuzivedor/back.png"},
    {K::kArt, "states/vuzivedor/location_toolbar.png"},
    {K::kArt, "states/vuzivedor/money_toolbar.png"},
    {K::kArt, "states/vuzivedor/button_toolbar.png"},
    {K::kArt, "states/vuzivedor/instructions.png"},
    {K::kArt, "states/vuzivedor/coin.png"},
    {K::kArt, "states/vuzivedor/button_toolbar_shop.png"},
    {K::kArt, "states/vuzivedor/purchase_back.png"},
    {K::kArt, "states/vuzivedor/purchase_popup_back.png"},
    {K::kArt, "states/vuzivedor/location_popup_back.png"},
    {K::kArt, "states/vuzivedor/btn_toolbar.png", "", 4, 4, 1},
    {K::kArt, "states/vuzivedor/btn_toolbar_green.png", "", 4, 4, 1},
    {K::kArt, "states/vuzivedor/btn_toolbar_red.png", "", 4, 4, 1},
    {K::kArt, "states/vuzivedor/initial_instructions.png"},
    {K::kArt, "states/vuzivedor/new.png", "", 6, 2, 3},
    {K::kArt, "states/vuzivedor/little_glorps.png", "", 28, 4, 7},
    {K::kArt, "states/vuzivedor/reveal_star.png"},
    {K::kArt, "states/vuzivedor/hammer_saw.png", "", 2, 1, 2},
    {K::kArt, "states/vuzivedor/building_cloud.png"},
    {K::kArt, "states/vuzivedor/btn_play.png"},
    {K::kArt, "states/vuzivedor/highlights/THE_GATE.png"},
    {K::kArt, "states/vuzivedor/highlights/THE_TEMPLE.png"},
    {K::kArt, "states/vuzivedor/highlights/UNIVERSITY.png"},
    {K::kArt, "states/vuzivedor/highlights/POWER_STATION.png"},
    {K::kArt, "states/vuzivedor/highlights/POWER_STATION_RED.png"},
    {K::kArt, "states/vuzivedor/highlights/POWER_STATION_GREEN.png"},
    {K::kArt, "states/vuzivedor/highlights/POWER_STATION_BLUE.png"},
    {K::kArt, "states/vuzivedor/highlights/POWER_STATION_YELLOW.png"},
    {K::kArt, "states/vuzivedor/highlights/POWER_STATION_ORANGE.png"},
    {K::kArt, "states/vuzivedor/highlights/POWER_STATION_WHITE.png"},
    {K::kArt, "states/vuzivedor/highlights/POWER_STATION_PINK.png"},
    {K::kArt, "states/vuzivedor/highlights/POWER_STATION_RAINBOW.png"},
    {K::kArt, "states/vuzivedor/locations/THE_GATE.png"},
    {K::kArt, "states/vuzivedor/icons/THE_GATE.png"},
    {K::kArt, "states/vuzivedor/locations/THE_BRIDGE.png"},
    {K::kArt, "states/vuzivedor/icons/THE_BRIDGE.png"},
    {K::kArt, "states/vuzivedor/locations/BRIDGE_LIGHTS.png"},
    {K::kArt, "states/vuzivedor/icons/BRIDGE_LIGHTS.png"},
    {K::kArt, "states/vuzivedor/locations/THE_TEMPLE.png"},
    {K::kArt, "states/vuzivedor/icons/THE_TEMPLE.png"},
    {K::kArt, "states/vuzivedor/locations/TEMPLE_GROUNDS.png"},
    {K::kArt, "states/vuzivedor/icons/TEMPLE_GROUNDS.png"},
    {K::kArt, "states/vuzivedor/locations/THE_MUSEUM.png"},
    {K::kArt, "states/vuzivedor/icons/THE_MUSEUM.png"},
    {K::kArt, "states/vuzivedor/locations/THE_LIBRARY.png"},
    {K::kArt, "states/vuzivedor/icons/THE_LIBRARY.png"},
    {K::kArt, "states/vuzivedor/locations/HOUSES.png"},
    {K::kArt, "states/vuzivedor/icons/HOUSES.png"},
    {K::kArt, "states/vuzivedor/locations/TOWN_HALL.png"},
    {K::kArt, "states/vuzivedor/icons/TOWN_HALL.png"},
    {K::kArt, "states/vuzivedor/locations/THE_CLINIC.png"},
    {K::kArt, "states/vuzivedor/icons/THE_CLINIC.png"},
    {K::kArt, "states/vuzivedor/locations/THE_BANK.png"},
    {K::kArt, "states/vuzivedor/icons/THE_BANK.png"},
    {K::kArt, "states/vuzivedor/locations/THE_LAKE.png"},
    {K::kArt, "states/vuzivedor/icons/THE_LAKE.png"},
    {K::kArt, "states/vuzivedor/locations/GLORPBURGER.png"},
    {K::kArt, "states/vuzivedor/icons/GLORPBURGER.png"},
    {K::kArt, "states/vuzivedor/locations/THE_MALL.png"},
    {K::kArt, "states/vuzivedor/icons/THE_MALL.png"},
    {K::kArt, "states/vuzivedor/locations/POWER_STATION.png"},
    {K::kArt, "states/vuzivedor/icons/POWER_STATION.png"},
    {K::kArt, "states/vuzivedor/locations/RED_FACTORY.png"},
    {K::kArt, "states/vuzivedor/icons/RED_FACTORY.png"},
    {K::kArt, "states/vuzivedor/locations/GREEN_FACTORY.png"},
    {K::kArt, "states/vuzivedor/icons/GREEN_FACTORY.png"},
    {K::kArt, "states/vuzivedor/locations/BLUE_FACTORY.png"},
    {K::kArt, "states/vuzivedor/icons/BLUE_FACTORY.png"},
    {K::kArt, "states/vuzivedor/locations/YELLOW_FACTORY.png"},
    {K::kArt, "states/vuzivedor/icons/YELLOW_FACTORY.png"},
    {K::kArt, "states/vuzivedor/locations/WHITE_FACTORY.png"},
    {K::kArt, "states/vuzivedor/icons/WHITE_FACTORY.png"},
    {K::kArt, "states/vuzivedor/locations/ORANGE_FACTORY.png"},
    {K::kArt, "states/vuzivedor/icons/ORANGE_FACTORY.png"},
    {K::kArt, "states/vuzivedor/locations/PINK_FACTORY.png"},
    {K::kArt, "states/vuzivedor/icons/PINK_FACTORY.png"},
    {K::kArt, "states/vuzivedor/locations/RAINBOW_FACTORY.png"},
    {K::kArt, "states/vuzivedor/icons/RAINBOW_FACTORY.png"},
    {K::kArt, "states/vuzivedor/locations/UNIVERSITY.png"},
    {K::kArt, "states/vuzivedor/icons/UNIVERSITY.png"},
    {K::kArt, "states/vuzivedor/locations/UNIVERSITY_GROUNDS.png"},
    {K::kArt, "states/vuzivedor/icons/UNIVERSITY_GROUNDS.png"},
    {K::kArt, "states/vuzivedor/locations/STREET_SIGNS.png"},
    {K::kArt, "states/vuzivedor/icons/STREET_SIGNS.png"},
    {K::kArt, "states/vuzivedor/locations/HERO_STATUE.png"},
    {K::kArt, "states/vuzivedor/icons/HERO_STATUE.png"},
    {K::kArt, "states/vuzivedor/locations/THE_TOWER.png"},
    {K::kArt, "states/vuzivedor/icons/THE_TOWER.png"},
    {K::kArt, "states/vuzivedor/locations/MT_GLORPMORE.png"},
    {K::kArt, "states/vuzivedor/icons/MT_GLORPMORE.png"},
    {K::kArt, "states/vuzivedor/locations/THE_TEMPLE_BROKEN.png"},
    {K::kArt, "states/vuzivedor/locations/POWER_STATION_BROKEN.png"},
    {K::kArt, "states/vuzivedor/locations/UNIVERSITY_BROKEN.png"},
    {K::kArt, "states/intro/intro_888.jp2"},
    {K::kArt, "states/intro/tube_glass.png"},
    {K::kArt, "states/intro/lower_right_glass.png"},
    {K::kArt, "states/intro/elevator_pad.png"},
    {K::kArt, "states/intro/elevator_front_cover.png"},
    {K::kArt, "states/intro/mid_layer.jp2"},
    {K::kArt, "states/intro/tube_funnel.png"},
    {K::kArt, "states/intro/btn_play.png"},
    {K::kArt, "states/intro/btn_awards.png"},
    {K::kArt, "states/intro/btn_menu.png"},
    {K::kArt, "states/intro/btn_quit.png"},
    {K::kArt, "UI/dialogbox_art/awards/trophies_back.png"},
    {K::kArt, "UI/dialogbox_art/awards/title.png"},
    {K::kArt, "States/TUTORIAL/back_888.jp2"},
    {K::kArt, "States/TUTORIAL/demo.png"},
    {K::kArt, "States/TUTORIAL/btn_ok.png"},
    {K::kArt, "States/TUTORIAL/btn_dontshow.png"},
    {K::kArt, "States/HIGHSCORE/highscore_888.jpg"},
    {K::kArt, "UI/dialogbox_art/intro/highscores/curr_line.png"},
    {K::kArt, "UI/dialogbox_art/intro/highscores/line.png"},
    {K::kArt, "UI/dialogbox_art/intro/highscores/tabframe.png"},
    {K::kArt, "UI/dialogbox_art/intro/highscores/scores_title.png"},
    {K::kArt, "UI/dialogbox_art/intro/highscores/podium.png"},
    {K::kArt, "UI/dialogbox_art/intro/highscores/btn_karma.png", "", 2, 2, 1},
    {K::kArt, "UI/dialogbox_art/intro/highscores/btn_arcade.png", "", 2, 2, 1},
    {K::kArt, "UI/radio_button_dlg.png", "", 4, 4, 1},
    {K::kArt, "States/PLAYING/puzzle/hint_grid.png"},
    {K::kArt, "States/PLAYING/puzzle/hint_bonuscoin.png"},
    {K::kArt, "States/PLAYING/puzzle/hint_squareglow.png"},
    {K::kArt, "States/PLAYING/puzzle/thumb_border.png"},
    {K::kArt, "States/PLAYING/puzzle/hint_tuzzles.png", "", 48, 6, 8},
    {K::kArt, "States/PLAYING/puzzle/hint_reveal.png", "", 2, 2, 1},
    {K::kArt, "States/PLAYING/puzzle/hint_reveal_1_888.png", "", 2, 2, 1},
    {K::kArt, "States/PLAYING/puzzle/hint_reveal_2_888.png", "", 2, 2, 1},
    {K::kArt, "States/PLAYING/puzzle/hint_reveal_3_888.png", "", 2, 2, 1},
    {K::kArt, "States/PLAYING/puzzle/hint_reveal_4_888.png", "", 2, 2, 1},
};

}  // namespace

// Screen positions that Load sets on six bank members straight after it has loaded their pictures.
// The match is on the member's path in the bank, not on a file name, so renaming a member there
// without changing it here leaves that tube wherever loading put it. Cauldra.Normal.TubeBottom,
// for example, goes to 149, 560.
const TubePlacement kTubePlacements[6] = {
    {"Cauldra.Normal.TubeBottom", 149, 560},   {"Cauldra.Normal.TubeLeftShort", 3, 154},
    {"Cauldra.Normal.TubeLeftInside", 18, 261}, {"Cauldra.Normal.TubeLeftOutside", 0, 189},
    {"Cauldra.Normal.TubeSwirlyTop", 2, 0},     {"Cauldra.Normal.TubeSwirlyBottom", 3, 138},
};

// Decides whether an entry can wait for the play phase. It depends on nothing but the entry's kind
// and file, so two bank entries with the same file get the same answer, and the counting by file
// in LoadingPictureFiles and LoadingRunner relies on that. Anything not recognised here counts as
// a startup entry, so a new play-only folder has to be added to kPlayFolders before its pictures
// are put off.
bool IsPlayPicture(const LoadingEntry& entry) {
    // Only bank pictures can be deferred. Sounds, fonts, frames and hooks stay at startup wherever
    // their file lies: states/playing/scrub.ogg is under a play folder but is a kSound and gives
    // false. The null test has to come before LoadingPathKey, which builds a string from the
    // pointer.
    if (entry.kind != K::kBank || entry.file == nullptr) return false;
    // Prefixes, not only whole folders: sprites/tuzzle/funnel_ takes in each colour's funnel strip
    // and leaves the rest of sprites/tuzzle/ alone. They are compared with a LoadingPathKey
    // result, so they must be written in lower case with forward slashes. An entry spelled
    // States/FACTORY_INTRO/ would never match if the prefix used those capitals too.
    static constexpr std::string_view kPlayFolders[] = {
        "background/",           "states/playing/", "states/factory_intro/", "sprites/rockons/",
        "sprites/miner/",        "sprites/special/", "sprites/tuzzle/splits/", "sprites/tuzzle/funnel_",
        // The in-game tuzzles' idle strips and bodies beyond the small one
        // (the title's tuzzles are small and still).
        "sprites/tuzzle/idles/", "sprites/tuzzle/glorp_med_", "sprites/tuzzle/glorp_lrg_", "sprites/tuzzle/glorp_huge_",
    };
    // Pictures of those folders that the title shows too: its tube drops and
    // its miner.
    static constexpr std::string_view kTitlePictures[] = {
        "states/playing/small_tube_drops.png", "sprites/miner/miner_rest.png", "sprites/miner/miner_poked.png"};
    // The factory guide's pictures: the town shows the guide too (its
    // shopping reminder), and the guide takes them once loading ends.
    static constexpr std::string_view kTownFolders[] = {"states/playing/factory/guide/"};
    // The lists mix cases and slashes, so the tests below run on the normalised key.
    // States/PLAYING/factory/guide/miner.jp2 becomes states/playing/factory/guide/miner.jp2 and
    // can then be recognised.
    const std::string key = LoadingPathKey(entry.file);
    // Prefix test. compare looks at no more than folder.size() characters from the start of the
    // key, and a key shorter than the prefix simply compares unequal, so no length check is
    // needed.
    const auto under = [&key](std::string_view folder) { return key.compare(0, folder.size(), folder) == 0; };
    // The exceptions must be asked before kPlayFolders, since each of them also lies under one of
    // those prefixes. This one wants the whole key: miner_poked.png stays at startup while
    // miner_hat.png, in the same folder, goes to play.
    if (std::find(std::begin(kTitlePictures), std::end(kTitlePictures), key) != std::end(kTitlePictures)) return false;
    // states/playing/factory/guide/ is itself inside states/playing/, so with this test after the
    // next one the guide's pictures would be put off until play.
    if (std::any_of(std::begin(kTownFolders), std::end(kTownFolders), under)) return false;
    // sprites/tuzzle/glorp_med_red.png matches the glorp_med_ prefix and waits for play, as does
    // glorp_med_shadow.png. sprites/tuzzle/glorp_sm_red.png matches none of the prefixes and loads
    // at startup.
    return std::any_of(std::begin(kPlayFolders), std::end(kPlayFolders), under);
}

// The one test of phase, shared by the step count, the picture list and the runner so that the
// three agree on which entries a pass covers. kStartup and kPlay are exact opposites: each entry
// is in just one of them, and the two passes together cover what kAll covers.
bool InPhase(const LoadingEntry& entry, LoadingPhase phase) {
    switch (phase) {
        // Startup is defined as whatever is not a play picture, so hooks, sounds, fonts and the
        // second list land here without being named.
        case LoadingPhase::kStartup: return !IsPlayPicture(entry);
        case LoadingPhase::kPlay: return IsPlayPicture(entry);
        // kAll leaves the switch and takes the return below, which accepts the entry without
        // looking at its kind or path.
        case LoadingPhase::kAll: break;
    }
    return true;
}

// Counts the entries of a list for which a full Run calls stepDone_, so a progress display can use
// it as its total. The filter has to stay in step with Run: hooks are loaded there but report no
// step, while kCountOnly entries load nothing and do report one.
int CountedSteps(const std::vector<LoadingEntry>& list, LoadingPhase phase) {
    return static_cast<int>(std::count_if(list.begin(), list.end(), [phase](const LoadingEntry& e) {
        // Testing the kind first drops the hooks in any phase. The first list holds four of them
        // and the second none, so for kAll the two lists together give their combined length less
        // four.
        return e.kind != LoadingKind::kHook && InPhase(e, phase);
    }));
}

// The total for RunAll in the same phase. For kPlay the second term is 0, because the second list
// has no bank entries, and that fits with RunAll leaving out that list in the play phase.
int CountedSteps(LoadingPhase phase) {
    return CountedSteps(MainLoadingList(), phase) + CountedSteps(UiArtLoadingList(), phase);
}

// Gives the first list as a vector, the type that Run and CountedSteps take. The order of the
// entries is part of its meaning: fonts, sounds and dialog frames get their target slot from their
// place among entries of the same sort, so inserting one in the middle shifts those after it.
const std::vector<LoadingEntry>& MainLoadingList() {
    // Built from the array on the first call and kept until the program ends, so callers may hold
    // the reference and pointers to its entries. Initialising a function's static variable is also
    // guarded by the language if two threads make the first call together.
    static const std::vector<LoadingEntry> list(std::begin(kMainList), std::end(kMainList));
    return list;
}

// The second list, kept in the same way. Order matters less here, since its pictures are stored by
// path and not by a running slot number. It still decides when each picture is loaded and the
// order in which LoadingPictureFiles names it.
const std::vector<LoadingEntry>& UiArtLoadingList() {
    static const std::vector<LoadingEntry> list(std::begin(kUiArtList), std::end(kUiArtList));
    return list;
}

// Makes one spelling of a path for use as a map key. font\points.png and FONT/Points.png both
// become font/points.png. Running it on its own result changes nothing, so a key may be passed in
// again. It does not join doubled slashes or resolve dots, and the result is meant for comparing:
// files are opened by their original spelling.
std::string LoadingPathKey(std::string_view path) {
    std::string key(path);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127. The backslash is handled before lower-casing, so
    // each character takes just one of the two routes.
    for (char& c : key) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Names the picture files that bank and art entries of a phase load, in the runner's order and
// without loading anything. It repeats the runner's matching of entries to bank members, so a
// change in NextBankMember or in the kBank case of Load has to be made here as well. Fonts, dialog
// frames and the popup panel are not in the result, and a file can appear more than once.
std::vector<std::string> LoadingPictureFiles(LoadingPhase phase) {
    // The bank's members by file, each file's members in record order.
    std::map<std::string, std::vector<const BankMember*>, std::less<>> bank;
    // Pointers to the members are kept in the map, so BankMembers() has to return storage that
    // stays put for the length of this call.
    for (const BankMember& m : BankMembers()) {
        // Only members filled from the loading list take part. A member with source kCopy gets its
        // picture from another member and causes no file of its own to be read, so counting it
        // here would shift the matching of entries to members.
        if (m.source == BankSource::kLoadingList && !m.file.empty()) bank[LoadingPathKey(m.file)].push_back(&m);
    }
    // How many entries of each file have been met so far. operator[] starts a new key at 0, so the
    // first entry of a file gets member 0 and the second gets member 1.
    std::map<std::string, std::size_t, std::less<>> used;
    std::vector<std::string> files;
    // Puts the alpha file directly behind its colour file, and adds nothing for a picture that has
    // none. The result is therefore a flat list and not pairs: a reader cannot assume that every
    // second name is an alpha.
    const auto add = [&files](const std::string& colour, const std::string& alpha) {
        files.push_back(colour);
        if (!alpha.empty()) files.push_back(alpha);
    };
    // The first list goes before the second, as in RunAll, so the names come out in the order in
    // which the runner gets to them.
    for (const auto* list : {&MainLoadingList(), &UiArtLoadingList()}) {
        for (const LoadingEntry& entry : *list) {
            // Skipping before the counter moves does no harm to the numbering: if one entry of a
            // file is out of phase, so are the file's other bank entries, and that file's counter
            // is not used in this call.
            if (!InPhase(entry, phase)) continue;
            // An art entry carries its own file names. A bank entry does not use the alpha named
            // in its row: below, both names come from the matched member.
            if (entry.kind == K::kArt) add(entry.file, entry.alpha);
            if (entry.kind != K::kBank) continue;
            // A bank entry fills the next member its file names (a file's
            // entries are all of one phase).
            const std::string key = LoadingPathKey(entry.file);
            const auto members = bank.find(key);
            // Counts the entry even when the bank has no member for it, and returns the count from
            // before this one. mouth_huge_red.png is listed twice, so its entries get n = 0 and n
            // = 1 and ask for the first and the second member with that file.
            const std::size_t n = used[key]++;
            // An entry with no member, or more entries than members, adds no file. The runner
            // loads nothing in this case either and counts it in unmatched_.
            if (members == bank.end() || n >= members->second.size()) continue;
            const BankMember& m = *members->second[n];
            // A toggle frame is left out of the names but has already used its turn through
            // used[key], so the entries after it still meet the right members.
            if (m.kind != BankKind::kToggleFrame) add(m.file, m.alpha);
        }
    }
    return files;
}

// Looks a picture up by path in any case and with either slash, and returns null when no slot was
// made for it. It never creates one, unlike Slot, so asking for a picture that has not been loaded
// leaves the map as it was. The pointer is lent: the map keeps ownership.
KrTiledOverlay* LoadedArt::Find(std::string_view path) const {
    auto it = pictures_.find(LoadingPathKey(path));
    return it == pictures_.end() ? nullptr : it->second.get();
}

// Returns the overlay for a path and makes it on first use. The overlay comes back without a
// picture, and Load fills it afterwards. Because each one is held through a unique_ptr, its
// address stays the same as more pictures are added, so pointers from Find remain good while the
// entry exists.
KrTiledOverlay& LoadedArt::Slot(std::string_view path) {
    auto& slot = pictures_[LoadingPathKey(path)];
    // operator[] leaves a null pointer for a new key, and that marks a slot as not made yet. A
    // path listed twice finds its overlay here the second time, so it is loaded again into the
    // same object and earlier pointers to it still hold.
    if (!slot) slot = std::make_unique<KrTiledOverlay>(KrOverlay::kBackLayer);
    return *slot;
}

// Sorts the bank's members by file once, so that Load can find the target of each entry by key.
// Both callbacks may be empty: Run tests them before each call. The phase is fixed for the life of
// the runner, so loading startup and play separately takes one runner for each.
LoadingRunner::LoadingRunner(LoadingTargets& targets, std::function<bool()> stopRequested,
                             std::function<void()> stepDone, LoadingPhase phase)
    : targets_(targets), stopRequested_(std::move(stopRequested)), stepDone_(std::move(stepDone)), phase_(phase) {
    // The indexes keep the address of each member, so the table behind BankMembers() has to stay
    // in place for as long as the runner is used. Members of one file are kept in table order, and
    // that order decides which list entry fills which member.
    for (const BankMember& m : BankMembers()) {
        // Members without a file have nothing to be matched by. Without this test they would all
        // be gathered under one empty key.
        if (m.file.empty()) continue;
        // These are the members that list entries fill in turn, one for each entry with that file.
        if (m.source == BankSource::kLoadingList) bankByFile_[LoadingPathKey(m.file)].push_back(&m);
        // Copies are kept apart from the members above so that they use up no list entry. They are
        // filled as soon as a member with the same file has been loaded.
        if (m.source == BankSource::kCopy) copiesByFile_[LoadingPathKey(m.file)].push_back(&m);
    }
}

// Loads the entries of this phase in order and returns false if it was asked to stop. What was
// loaded up to then stays loaded. The slot counters and bankUsed_ only move forward in Load, so a
// runner cannot be sent through the same list again: the second time, bank entries would find
// their members used up and fonts would get slots past the first round's.
bool LoadingRunner::Run(const std::vector<LoadingEntry>& list) {
    for (const LoadingEntry& entry : list) {
        // Entries of the other phase are passed over without a stop check or a reported step,
        // which keeps the number of steps equal to CountedSteps for this phase.
        if (!InPhase(entry, phase_)) continue;
        // Hooks run at their place in the list, after the entries before them. They report no
        // step, in line with CountedSteps, and the stop request is not asked before one, so a hook
        // directly after a loaded entry still runs when a stop is already wanted.
        if (entry.kind == K::kHook) {
            // Loaders of other pieces, not counted on their own.
            Load(entry);
            continue;
        }
        // Asked before each counted entry and never during one, so a stop waits for the current
        // file to finish. The function object is tested first because calling an empty
        // std::function throws.
        if (stopRequested_ && stopRequested_()) return false;
        Load(entry);
        // Reported after the load, and also when the entry had no target or no matching member.
        // The progress total is therefore reached even if some targets are null.
        if (stepDone_) stepDone_();
    }
    return true;
}

// Runs a whole phase: the first list, the font settings, then the second list. It returns false
// when either list was stopped. A stop in the first list also skips the font settings, while a
// stop in the second comes after they were made.
bool LoadingRunner::RunAll() {
    if (!Run(MainLoadingList())) return false;
    // The play phase takes only bank pictures, all of them in the first list. It loads no fonts to
    // set up, and a pass over the second list would find nothing to do.
    if (phase_ == LoadingPhase::kPlay) return true;
    // This has to follow the first list, since the font entries are there and the settings and
    // copies need loaded fonts. It comes before the second list, so the fonts are ready even while
    // the rest of the art is still loading.
    SetUpFonts();
    return Run(UiArtLoadingList());
}

// Finds the bank member that the next entry with this file should fill, or null if the file is
// unknown or its members are used up. It only looks: the caller has to raise bankUsed_ itself, and
// without that each entry of the file would get the same member.
const BankMember* LoadingRunner::NextBankMember(const LoadingEntry& entry) const {
    const std::string key = LoadingPathKey(entry.file);
    auto it = bankByFile_.find(key);
    if (it == bankByFile_.end()) return nullptr;
    // find is used and not operator[], because this method is const and must not add a counter. A
    // file not met yet counts as 0 used.
    auto used = bankUsed_.find(key);
    const std::size_t n = used == bankUsed_.end() ? 0 : used->second;
    // With two members for a file, the counts 0 and 1 give the first and the second, and a third
    // entry has n = 2 and gets null.
    return n < it->second.size() ? it->second[n] : nullptr;
}

// Sends one entry to its target. A null target means that the entry is skipped, so a caller may
// fill in just the targets it wants. Where a target is chosen by a running number, that number
// moves even for a skipped entry, so the later ones keep their places.
void LoadingRunner::Load(const LoadingEntry& entry) {
    switch (entry.kind) {
        case K::kBank: {
            const BankMember* member = NextBankMember(entry);
            // The list names a file that the bank does not expect, or names it more often than the
            // bank has members. Nothing is loaded. The entry is only counted, and loading goes on
            // with the next one.
            if (member == nullptr) {
                ++unmatched_;
                return;
            }
            const std::string key = LoadingPathKey(entry.file);
            // Marks the member as taken, and does so before the test for a bank. A runner without
            // a bank therefore still walks through the members properly, and its unmatched_ count
            // is the same as it would be with one.
            ++bankUsed_[key];
            if (targets_.bank == nullptr) return;
            Overlays& bank = *targets_.bank;
            // The member alone says what is loaded. The alpha name and the tile numbers in the
            // list's bank rows are not passed on here, so changing them in the list has no effect
            // on the picture: the bank's own table has to be changed.
            LoadBankMember(bank, *member);
            // Members that share the picture take it without loading it again.
            auto copies = copiesByFile_.find(key);
            // Copies are made here, once the source holds its picture. This runs for each entry of
            // the file, so if a file fills two list members, its copies are made twice and end up
            // with what the second one holds.
            if (copies != copiesByFile_.end()) {
                for (const BankMember* copy : copies->second) {
                    // A tiled copy needs CopyFrom, which is reached through the tiled type.
                    // static_cast does not check the real type at run time, so the bank table must
                    // give a kTiles copy a source that is a KrTiledOverlay too.
                    if (copy->kind == BankKind::kTiles) {
                        static_cast<KrTiledOverlay*>(copy->In(bank))
                            ->CopyFrom(*static_cast<KrTiledOverlay*>(member->In(bank)));
                    } else {
                        // Other kinds of copy are handled through their common overlay type, so
                        // nothing about tiles is needed or used here.
                        copy->In(bank)->CopyAttributes(*member->In(bank));
                    }
                }
            }
            // Placing comes after loading and after the copies, so the position set here is the
            // last word for the member, and the copies were taken before it. For a member that is
            // not one of the six, the loop finds no match and changes nothing.
            for (const TubePlacement& tube : kTubePlacements) {
                if (member->path == tube.member) member->In(bank)->SetPos(tube.x, tube.y);
            }
            return;
        }
        case K::kFont: {
            // The slot is the font's place among the font entries, starting at 0, and it moves on
            // even if that target is null. The numbers in SetUpFonts rest on this order, so a font
            // added before the end of the list means changing them too.
            const int slot = fontsLoaded_++;
            KrFont* font = slot < kLoadingFonts ? targets_.fonts[static_cast<std::size_t>(slot)] : nullptr;
            // A font entry beyond the slots is counted as unmatched and not loaded. A null pointer
            // within the range is not counted, since the caller simply did not ask for that font.
            if (slot >= kLoadingFonts) ++unmatched_;
            if (font == nullptr) return;
            // A mono entry needs a matching object in its slot: SetUpFonts later casts the slots
            // it colours to KrMonoFont and passes over any that are of another type. The
            // characters are given in the order in which the entry lists them.
            if (entry.mono) {
                font->LoadMonoFont(entry.chars, entry.file);
            } else {
                font->LoadFont(entry.chars, entry.file);
            }
            return;
        }
        case K::kSound:
        case K::kMusic: {
            // Sounds and songs share one counter, so a song's slot follows on from the sounds
            // listed before it. The first sound, glorp_glob.ogg, takes slot 0 and the seventh,
            // buy.ogg, takes slot 6. A file listed twice, such as rowcolbonus.ogg, takes two
            // slots.
            const int slot = soundsLoaded_++;
            // A slot past the end matters only when the caller gave an array for the handles. The
            // entry is counted as unmatched but still goes on to its group below: only the storing
            // of the handle is skipped.
            if (slot >= targets_.soundSlots && targets_.sounds != nullptr) ++unmatched_;
            const bool music = entry.kind == K::kMusic;
            // The two groups have their own types, so both are cast to the shared base to give the
            // conditional one result type.
            KrWaveGroup* group = music ? static_cast<KrWaveGroup*>(targets_.musicGroup)
                                       : static_cast<KrWaveGroup*>(targets_.soundGroup);
            // With no group there is nothing to add to, and the handle slot is left as the caller
            // had it. The counter has already moved, so leaving out the sound group, for instance,
            // does not renumber the songs.
            if (group == nullptr) return;
            // The number of voices comes from the entry. ball_hits_container.ogg asks for 5, and
            // the other sounds leave the field at its default.
            SoundHandle* handle = group->AddSound(entry.file, music, static_cast<std::uint32_t>(entry.voices));
            // Both tests are needed: the array may be absent, and the slot may lie past its end,
            // which the count above noted without stopping the entry.
            if (targets_.sounds != nullptr && slot < targets_.soundSlots) targets_.sounds[slot] = handle;
            return;
        }
        case K::kFrame9: {
            // Dialog frames are matched by order alone: dialog.png gets slot 0, purple_box.png 1,
            // sunken_box.png 2 and dialog_display.png 3. Swapping two rows of the list would swap
            // the art of two frames.
            const int slot = framesLoaded_++;
            // The list has four of these entries, as many as the slots allowed here. A fifth would
            // be passed over, and unlike an extra font it would not show up in unmatched_.
            SlicedFrame9* frame = slot < 4 ? targets_.dialogFrames[static_cast<std::size_t>(slot)] : nullptr;
            if (frame != nullptr) frame->Load(entry.file);
            return;
        }
        // There is one target for this kind and no counter, so a second such entry would load over
        // the first. LoadHorizontal is used here where the dialog frames use Load.
        case K::kFrame3:
            if (targets_.buttonHolder != nullptr) targets_.buttonHolder->LoadHorizontal(entry.file);
            return;
        // Art has no table to be matched against: the path itself makes the slot, so these entries
        // can never be unmatched. A new picture needs only a row in the list and a Find with the
        // same path.
        case K::kArt: {
            if (targets_.art == nullptr) return;
            KrTiledOverlay& picture = targets_.art->Slot(entry.file);
            // For this kind the row's own alpha name and tile numbers are used, unlike for a bank
            // entry. They have to agree with the picture file, since nothing here checks them
            // against it.
            picture.LoadTiles(entry.file, entry.alpha, entry.columns, entry.rows, entry.tiles);
            return;
        }
        // The file field is only a name here: States/INTRO/popup is not read from disk, and the
        // overlay makes its frame itself at the given height. It is found later like any other
        // art, by that path.
        case K::kPopupPanel:
            if (targets_.art != nullptr) targets_.art->Slot(entry.file).MakePopupFrame(kPopupPanelHeight);
            return;
        // Does no work, but Run reports a step for it afterwards. CountedSteps counts it as well,
        // so removing the entry lowers the total and the reported steps together.
        case K::kCountOnly:
            return;
        // The file field holds the hook's name and not a path. It is compared exactly as written,
        // so case matters here, in contrast to the path lookups.
        case K::kHook: {
            const std::string name = entry.file;
            // A name that is none of the first three falls through to factoryGuideBackground. A
            // new hook therefore needs its own branch here, or its entry would run the guide's
            // loader a second time. The result is a pointer to the chosen target, so the function
            // object is not copied.
            const std::function<void()>* hook = name == "thought balloons" ? &targets_.thoughtBalloons
                                                : name == "scaly letters"  ? &targets_.scalyLetters
                                                : name == "special tuzzles" ? &targets_.specialTuzzles
                                                                           : &targets_.factoryGuideBackground;
            // A hook the caller did not set is empty, and calling it would throw, so it is
            // skipped. It is not counted as unmatched.
            if (*hook) (*hook)();
            return;
        }
    }
}

// Gives the loaded fonts their colours and spacing and makes two extra fonts from them in other
// colours. Each font is optional: a null slot, or one of an unexpected type, is passed over. It
// must run after the font entries are loaded, and RunAll takes care of that.
void LoadingRunner::SetUpFonts() {
    // Fonts by their place in the first list.
    const auto font = [this](int i) { return targets_.fonts[static_cast<std::size_t>(i)]; };
    // A dynamic_cast of a null pointer gives null, as does one of a font that is not a KrMonoFont,
    // so the single test at each use below covers both a missing slot and a wrong type.
    const auto mono = [&](int i) { return dynamic_cast<KrMonoFont*>(font(i)); };
    // These count the font entries of the first list from 0: mandingo_welcome_shadow is the
    // second, so 1, and blambot_14_mono is the thirteenth, so 12, followed by the 18, 12, 14 and
    // 24 sizes. Note that 18 comes before 12 and 14 there. Nothing ties the numbers to the list,
    // so the two must be changed together.
    constexpr int kWelcome = 1, kBlambot = 12, kMono18 = 13, kMono12 = 14, kMono14 = 15, kMono24 = 16;
    // These three sizes share white and a spacing of 2. Size 12 has the same spacing but its own
    // colour, so it is handled on its own below.
    for (int i : {kMono18, kMono14, kMono24}) {
        if (KrMonoFont* f = mono(i)) {
            f->SetColour(0xFFFFFF);
            f->SetSpacing(2);
        }
    }
    // 0xC8FFC8 is a pale green: the middle byte is 255 and the outer two are 200, so it reads the
    // same whichever end holds red.
    if (KrMonoFont* f = mono(kMono12)) {
        f->SetColour(0xC8FFC8);
        f->SetSpacing(2);
    }
    // The only mono font of the list that is black from the start and has no extra spacing.
    if (KrMonoFont* f = mono(kBlambot)) {
        f->SetColour(0x000000);
        f->SetSpacing(0);
    }
    // Makes a black version of the 18 size for dialogs, beside the white one. Both are needed: the
    // source must have been loaded and the caller must have given a font to fill. The semicolon
    // form keeps the source within this if and tests it before it is dereferenced.
    if (KrMonoFont* source = mono(kMono18); source != nullptr && targets_.dialogFontBlack != nullptr) {
        targets_.dialogFontBlack->TakeFont(*source);
        // The colour is set after TakeFont, so black holds whatever colour TakeFont leaves behind.
        // Spacing is not set here: it is whatever the font has after TakeFont.
        targets_.dialogFontBlack->SetColour(0x000000);
    }
    // The same for the 24 size, in a very dark grey: 0x19 is 25 of 255 in each channel. The source
    // keeps the white it was given above, because the colour is set on the second font only.
    if (KrMonoFont* source = mono(kMono24); source != nullptr && targets_.mono24Dark != nullptr) {
        targets_.mono24Dark->TakeFont(*source);
        targets_.mono24Dark->SetColour(0x191919);
    }
    // This font is not a mono entry in the list, so it is reached as a plain KrFont and gets a
    // spacing but no colour. The value is negative, in contrast to the 2 and 0 used above, and a
    // null slot is skipped as before.
    if (KrFont* f = font(kWelcome)) f->SetSpacing(-4);
}
