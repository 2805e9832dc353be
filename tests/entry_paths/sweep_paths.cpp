#include "entry_paths/entry_path.h"

std::vector<EntryPath> sweep_paths() { return {}; }
