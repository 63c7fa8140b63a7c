#pragma once
// The folder of the level-data fixture files, as a root folder (with a
// separator at its end): config\rockon_data.ini, Config\factory_data.ini,
// puzzles 01, 02 and 04 with hints 1, 2 and 4 of puzzle 01, patterns 01
// and 02, and damaged files under damaged/.

#include <string>

namespace playing_testing {

inline std::string LevelFixtureRoot() { return std::string(KR_SOURCE_DIR) + "/game/playing/testing/levels/"; }

}  // namespace playing_testing
