#pragma once
// The process-wide list of open wave files: each entry pairs the file a WAV
// reader reads through with the reader that owns it.  Built before the
// program's entry point (after the foundation's start-up objects) and kept
// until exit; every use holds the list's section.

#include <list>

#include "foundation/files/file_object.h"
#include "foundation/threads/locks.h"

struct HMMIO_FILE {
    FileHandle file;
    const void* mmio = nullptr;  // the reader that owns the entry
};

LOCKED<std::list<HMMIO_FILE>>& MultimediaFiles();
