#include "entry_paths/entry_path.h"

std::vector<EntryPath> gsm_paths() { return {}; }
