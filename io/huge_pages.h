// Large blocks backed by huge pages where the system offers them: a fault per 4 KiB page costs more than filling it.
#pragma once

#include <cstddef>

namespace tolvane {

// Asks the system to back the whole pages of the block at `data` by huge
// pages, when it is large enough for that to pay. Only a hint: the content
// is the same whether or not it is taken.
void adviseHugePages(const void* data, std::size_t size);

}  // namespace tolvane
