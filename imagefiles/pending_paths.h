// The temporary files the interrupt handler removes; changed with the
// interrupting signals held.
#pragma once

#include <string>

namespace imagefiles {

void registerPendingPath(const std::string& path);
// Does nothing for a path not registered.
void forgetPendingPath(const std::string& path);

}  // namespace imagefiles
