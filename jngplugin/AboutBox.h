// The About box: the plug-in's name, its makers and the ancillary chunks it
// does not support, closed by a click or by Enter or Escape.
#pragma once

void ShowAboutBox();

extern const char kAboutText[];
