#include "entry_paths/entry_path.h"

std::vector<EntryPath> profile_paths() { return {}; }
