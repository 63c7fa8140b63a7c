#include "sound/multimedia_files.h"

namespace {

// After the foundation's start-up objects (priority 101), before ordinary ones.
__attribute__((init_priority(102))) LOCKED<std::list<HMMIO_FILE>> g_multimedia_files;

}  // namespace

LOCKED<std::list<HMMIO_FILE>>& MultimediaFiles() { return g_multimedia_files; }
