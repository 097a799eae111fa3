// The plug-in's one loader/saver, registered while the library loads. Its
// construction touches nothing outside the registry's list.
#include "ResourceLoader/Image/JngLoader.h"
#include "ovk/Utils/ImageLoaderRegistry.h"

namespace {

ovk::JngLoader jngLoader;
ovk::ImageLoaderRegistry::Entry jngLoaderEntry(jngLoader);

}  // namespace
