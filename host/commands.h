// The host's commands; each answers the process exit status.
#pragma once

#include <ostream>
#include <string>

#include "host_context.h"

namespace plughost {

int listPlugins(HostContext& host, std::ostream& out);
int showAbout(HostContext& host, const std::string& name, std::ostream& out);
int describeFile(HostContext& host, const std::string& path, std::ostream& out);
int convertFile(HostContext& host, const std::string& input, const std::string& output, std::ostream& out);

}  // namespace plughost
